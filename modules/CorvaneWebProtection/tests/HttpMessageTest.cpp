// The module's view of a proxy message, over the HTTP proxy stand-in's own message table and through the proxy.

#include "Error.h"
#include "HttpMessage.h"
#include "HttpProxyTestSupport.h"
#include "Message.h"
#include "RecordingLogger.h"

#include "CorvaneTestSupport/SoapTestServer.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/LoggerHolder.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <mutex>
#include <string>

using CorvaneTestSupport::SoapTestServer;
using CorvaneWebProtection::HttpMessage;
using namespace HttpProxyTest;

namespace {

struct UrlCase {
    const char* name;
    const char* target;
    const char* hostHeader;  // name
    const char* host;
    const wchar_t* url;
};

class HttpMessageUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(HttpMessageUrl, IsBuiltFromTheHostAndTheTarget) {
    const UrlCase& param = GetParam();
    HttpProxy::Message message;
    message.method = "GET";
    message.target = param.target;
    message.headers = {{"Accept", "*/*"}, {param.hostHeader, param.host}};
    const _BdpMessageInterface table = HttpProxy::MessageTable();
    EXPECT_EQ(param.url, HttpMessage(table, &message).Url());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpMessageUrl,
    ::testing::Values(UrlCase{"LowerCaseHostHeader", "/index.html", "host", "example", L"example/index.html"},
                      UrlCase{"AbsoluteUri", "http://example.com/a/b?c=1", "Host", "ignored", L"example.com/a/b?c=1"},
                      UrlCase{"OtherSchemeWithHttpFurtherOn", "ftp://files/http://x/y", "Host", "files",
                              L"ftp://files/x/y"},
                      UrlCase{"EmptyTarget", "", "Host", "example", L""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpMessageError, CheckErrorNamesTheStatus) {
    EXPECT_NO_THROW(CorvaneWebProtection::Error::CheckError(0));
    try {
        CorvaneWebProtection::Error::CheckError(4);
        ADD_FAILURE() << "no exception";
    } catch (const ExceptionHelper::Exception& error) {
        EXPECT_STREQ("BDP_INVALID_REQUEST", error.what());
    }
    try {
        CorvaneWebProtection::Error::CheckError(12);
        ADD_FAILURE() << "no exception";
    } catch (const ExceptionHelper::Exception& error) {
        EXPECT_STREQ("Unknown status", error.what());
    }
    EXPECT_EQ("BDP_NOT_SUPPORTED", CorvaneWebProtection::Error::BdpStatusToString(1));
    EXPECT_EQ("BDP_INVALID_PARAMETER", CorvaneWebProtection::Error::BdpStatusToString(7));
    EXPECT_THROW(CorvaneWebProtection::Error::BdpStatusToString(0), ExceptionHelper::Exception);
}

TEST(HttpMessageThroughTheProxy, ReadsRequestAndResponseAndTheFirstOfTwoHeaders) {
    SoapTestServer site;
    SoapTestServer::Answer answer;
    answer.status = 404;
    answer.body = "<p>missing</p>";
    answer.contentType = "text/html";
    site.Enqueue("/page", answer);
    std::mutex mutex;
    std::vector<std::wstring> urls;
    std::string twice, type, body;
    int32_t status = -1;
    RunningProxy proxy({site.Port()}, [&](const _BdpMessageInterface& table, _BdpMessage handle) {
        HttpMessage message(table, handle);
        std::lock_guard<std::mutex> lock(mutex);
        if (!message.IsResponse()) {
            urls.push_back(message.Url());
            message.Header("x-twice", twice);
            return;
        }
        urls.push_back(message.Request().Url());
        status = message.StatusCode();
        type = message.ContentType();
        const _BdpBody& content = message.Body();
        if (content.kind == BDP_BODY_MEMORY) body.assign(static_cast<const char*>(content.data), content.size);
    });
    const auto response = Parse(Get(proxy.Port(), site.Url("/page"), "X-Twice: first\r\nx-twice: second\r\n"));
    EXPECT_EQ(404, response.status);
    std::lock_guard<std::mutex> lock(mutex);
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(site.Port()) + L"/page";
    EXPECT_EQ((std::vector<std::wstring>{address, address}), urls);
    EXPECT_EQ("first", twice);
    EXPECT_EQ(404, status);
    EXPECT_EQ("text/html", type);
    EXPECT_EQ("<p>missing</p>", body);
}

TEST(HttpMessageThroughTheProxy, ABlockPageWrittenAsTheModuleDoesReachesTheClientAlone) {
    SoapTestServer site;
    RunningProxy proxy({site.Port()}, [](const _BdpMessageInterface& table, _BdpMessage handle) {
        HttpMessage request(table, handle);
        if (request.IsResponse()) return;
        const int32_t on = 1;
        CorvaneWebProtection::Error::CheckError(table.set_attribute(handle, "auto_response", &on));
        HttpMessage page = request.AutoResponse();
        page.SetVersion();
        page.SetStatusCode();
        page.SetStatusReason("OK");
        CorvaneWebProtection::Error::CheckError(table.remove_headers(page.Handle(), nullptr));
        page.SetContentType("text/html; charset=UTF-8");
        const std::string html = "<html>blocked</html>";
        _BdpBody body{BDP_BODY_MEMORY, 0, html.size(), const_cast<char*>(html.data())};
        CorvaneWebProtection::Error::CheckError(table.set_body(page.Handle(), &body));
    });
    EXPECT_EQ(
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: 20\r\nConnection: "
        "keep-alive\r\n\r\n<html>blocked</html>",
        Get(proxy.Port(), site.Url("/infected")));
    EXPECT_EQ(0u, site.Connections());
}

TEST(HttpMessageThroughTheProxy, LogHeadersHidesCredentialsCookiesTokensAndQueries) {
    auto logger = boost::make_shared<LoggerTests::RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger);
    SoapTestServer site;
    SoapTestServer::Answer answer;
    answer.headers = {{"Set-Cookie", "session=s3cret"}};
    answer.body = "hello";
    site.Enqueue("/private", answer);
    RunningProxy proxy({site.Port()}, [](const _BdpMessageInterface& table, _BdpMessage handle) {
        HttpMessage(table, handle).LogHeaders();
    });
    const std::string url = "http://user:pa55word@127.0.0.1:" + std::to_string(site.Port()) +
                            "/private?token=s3cret&password=s3cret";
    Exchange(proxy.Port(), "GET " + url +
                               " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: id=s3cret\r\nAuthorization: Basic s3cret\r\n"
                               "Proxy-Authorization: Basic s3cret\r\nX-Api-Key: s3cret\r\nX-Auth-Token: s3cret\r\n"
                               "X-Client-Secret: s3cret\r\nX-Password-Hint: s3cret\r\n"
                               "Referer: http://u:s3cret@a.example/p?sid=s3cret\r\nX-Plain: visible\r\n\r\n");
    Logger::LoggerHolder::Instance().Set(nullptr);
    std::wstring all;
    for (const auto& line : logger->Lines()) all += line.message + L"\n";
    EXPECT_EQ(std::wstring::npos, all.find(L"s3cret")) << all;
    EXPECT_EQ(std::wstring::npos, all.find(L"pa55word")) << all;
    EXPECT_NE(std::wstring::npos, all.find(L"Cookie : <hidden>")) << all;
    EXPECT_NE(std::wstring::npos, all.find(L"Set-Cookie : <hidden>")) << all;
    EXPECT_NE(std::wstring::npos, all.find(L"X-Plain : visible")) << all;
    EXPECT_NE(std::wstring::npos, all.find(L"X-Api-Key : <hidden>")) << all;
    EXPECT_NE(std::wstring::npos, all.find(L"X-Auth-Token : <hidden>")) << all;
    EXPECT_NE(std::wstring::npos, all.find(L"Referer : http://a.example/p\n")) << all;
    EXPECT_NE(std::wstring::npos, all.find(L"/private URL = ")) << all;
    EXPECT_NE(std::wstring::npos, all.find(L"REQUEST - GET http://127.0.0.1:")) << all;
    EXPECT_NE(std::wstring::npos, all.find(L"RESPONSE - 200 OK URL = 127.0.0.1:")) << all;
    EXPECT_NE(std::wstring::npos, all.find(L"BodySize = 5. Process = /")) << all;
}

}  // namespace
