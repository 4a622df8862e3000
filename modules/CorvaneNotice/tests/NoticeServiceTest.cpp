// The notice service client: the request it puts on the wire and what each answer gives the module.
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "KeeperTestSupport.h"
#include "Logger/LoggerHolder.h"
#include "NoticeServiceWrapper.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include <sys/stat.h>

namespace {

using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::SoapTestServer;
using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::WriteFile;
using KeeperTests::Element;

const std::string Path = "/notices.asmx";

// Builds a server answer from a fixture file. The status is separate because a fault needs 500
// with a body.
SoapTestServer::Answer Answer(const std::string& fixture, int status = 200) {
    SoapTestServer::Answer answer;
    answer.status = status;
    answer.body = SoapTestServer::Fixture(std::string(CORVANE_NOTICE_FIXTURES "/") + fixture);
    return answer;
}

// Calls the client directly, with no director. GetNotice returns only when the exchange is over,
// so requests and log lines can be read at once, without waiting.
class NoticeServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Logger::LoggerHolder::Instance().Set(logger_);
        WriteFile(settings_, "{\"notices\": {\"endpoint\": \"" + server_.Url(Path) + "\"}}");
        ::chmod(settings_.c_str(), 0600);
    }
    // The logger holder outlives the test, so the recording logger is taken out again and does not
    // collect lines of later tests.
    void TearDown() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    // Declared in order of use: the settings path needs the folder, and the environment variable
    // needs the path.
    TemporaryFolder folder_;
    boost::filesystem::path settings_ = folder_.Path() / "WebServices.json";
    ScopedEnvironment environment_{"CORVANE_WEB_SERVICES", settings_.string()};
    SoapTestServer server_;
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

TEST_F(NoticeServiceTest, TheRequestOnTheWire) {
    server_.Enqueue(Path, Answer("notice-soap12.xml"));
    ASSERT_TRUE(NoticeService::Wrapper::GetNotice(2, L"de", L"11.12.945.9202"));
    const auto requests = server_.Requests(Path);
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    // The service namespace and the operation name joined. The same action is expected in two
    // headers below.
    const std::string action = std::string(CORVANE_NOTICE_SERVICE_NAMESPACE) + "GetNotice";
    EXPECT_EQ(request.requestLine, "POST /notices.asmx HTTP/1.1");
    // SOAP 1.2 carries the action as a parameter of the content type; the separate soapaction
    // header is the SOAP 1.1 way, and the client sends both.
    EXPECT_EQ(request.headers.at("content-type"), "application/soap+xml; charset=utf-8; action=\"" + action + "\"");
    EXPECT_EQ(request.headers.at("soapaction"), "\"" + action + "\"");
    EXPECT_EQ(request.headers.at("content-length"), std::to_string(request.body.size()));
    EXPECT_NE(request.body.find("<SOAP-ENV:Envelope"), std::string::npos);
    // This namespace is what marks the envelope as SOAP 1.2.
    EXPECT_NE(request.body.find("xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos);
    // These two expect npos: neither a SOAP header nor type attributes may appear in the request.
    EXPECT_EQ(request.body.find("SOAP-ENV:Header"), std::string::npos);
    EXPECT_EQ(request.body.find("xsi:type"), std::string::npos);
    // Matched as one piece, so the order of the elements counts too: Version, Language, Type,
    // Product. Code 2 shows up as CorvaneHome.
    EXPECT_NE(request.body.find("<ns:GetNotice><ns:request><ns:Version>11.12.945.9202</ns:Version><ns:Language>de"
                                "</ns:Language><ns:Type>Default</ns:Type><ns:Product>CorvaneHome</ns:Product>"
                                "</ns:request></ns:GetNotice>"),
              std::string::npos)
        << request.body;
}

TEST_F(NoticeServiceTest, EditionCodesAndTextsOnTheWire) {
    struct Case {
        int product;
        const wchar_t* language;
        const char* expectedProduct;
        const char* expectedLanguage;
    };
    // Only 2, 3 and 4 have an edition of their own; 0, 1, 5 and -1 all fall back to CorvaneLite.
    // The accented letter U+00E9 becomes the two UTF-8 bytes C3 A9. An empty language is still
    // sent, as an empty element: Element would return "(absent)" if it were left out.
    const Case cases[] = {
        {2, L"de", "CorvaneHome", "de"},  {3, L"en-US", "CorvanePlus", "en-US"},       {4, L"fr", "CorvaneMax", "fr"},
        {0, L"", "CorvaneLite", ""},      {1, L"\u00e9s", "CorvaneLite", "\xc3\xa9s"}, {5, L"it", "CorvaneLite", "it"},
        {-1, L"nl", "CorvaneLite", "nl"},
    };
    for (const Case& c : cases) {
        server_.Enqueue(Path, Answer("notice-soap12.xml"));
        // The result is not looked at, as this test is about the request alone.
        NoticeService::Wrapper::GetNotice(c.product, c.language, L"11.12.945.9202");
    }
    const auto requests = server_.Requests(Path);
    ASSERT_EQ(requests.size(), std::size(cases));
    // The calls run one after another, so request i belongs to case i.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Element(requests[i].body, "Product"), cases[i].expectedProduct) << cases[i].product;
        EXPECT_EQ(Element(requests[i].body, "Language"), cases[i].expectedLanguage) << cases[i].product;
        EXPECT_EQ(Element(requests[i].body, "Type"), "Default");
    }
}

TEST_F(NoticeServiceTest, WhatEachAnswerGivesTheModule) {
    struct Case {
        const char* name;
        SoapTestServer::Answer answer;
        bool notice;
        std::wstring error;  // a 4000 line that must be there; empty: no 4000 line
    };
    SoapTestServer::Answer soap11 = Answer("notice-soap11.xml");
    // SOAP 1.1 answers come as text/xml, where 1.2 uses application/soap+xml. The client is
    // expected to read both.
    soap11.contentType = "text/xml; charset=utf-8";
    // Two kinds of "no notice" meet here. In the cases with an empty error text the exchange
    // worked and the completeness rule refused the content, which is no error. An empty response,
    // a fault or a bare HTTP 500 leaves an error line.
    const Case cases[] = {
        {"SOAP 1.2 notice", Answer("notice-soap12.xml"), true, L""},
        {"SOAP 1.1 notice with an identifier of any form", soap11, true, L""},
        {"no DetailUrl", Answer("notice-no-url.xml"), false, L""},
        {"a DetailUrl that is no web address", Answer("notice-javascript-url.xml"), false, L""},
        {"nil Short, extras and repeats", Answer("notice-nil-and-extra.xml"), false, L""},
        {"empty response", Answer("notice-empty.xml"), false, L"response.GetNoticeResult is invalid"},
        {"fault", Answer("notice-fault12.xml", 500), false, L"Notice store unavailable"},
        {"HTTP 500 without body", SoapTestServer::Answer{500, {}, "text/plain", ""}, false, L"couldn't get notice"},
    };
    for (const Case& c : cases) {
        // Without this the lines of earlier cases would be counted again.
        logger_->Clear();
        server_.Enqueue(Path, c.answer);
        const auto notice = NoticeService::Wrapper::GetNotice(2, L"de", L"11.12.945.9202");
        EXPECT_EQ(static_cast<bool>(notice), c.notice) << c.name;
        // An empty search text matches any line at that level, so a size of 0 means no error line
        // at all.
        if (c.error.empty())
            EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 0u) << c.name;
        else
            EXPECT_EQ(logger_->Count(Logger::LevelError, c.error), 1u) << c.name;
    }
}

TEST_F(NoticeServiceTest, EveryFieldIsFilledByItsName) {
    server_.Enqueue(Path, Answer("notice-soap12.xml"));
    const auto notice = NoticeService::Wrapper::GetNotice(3, L"de", L"11.12.945.9202");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Id, L"3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    EXPECT_EQ(notice->Title, L"Was ist neu");
    EXPECT_EQ(notice->Short, L"Neue Funktionen im Schutz");
    // The ampersand has to be escaped in the XML text; the caller gets it back as a plain
    // character.
    EXPECT_EQ(notice->DetailUrl, L"https://www.corvane.example/neu?x=1&y=2");
    EXPECT_EQ(logger_->Count(Logger::LevelDebug, L"notice id=3f2504e0-4f89-11d3-9a0c-0305e82c3301. success=0"), 1u);
}

TEST_F(NoticeServiceTest, TheBuildsDefaultEndpointSendsNothingAndLogsNoError) {
    // Overwrites the settings from SetUp with an endpoint under .invalid, a top-level domain
    // reserved never to resolve. The client takes it as not configured: an empty result and a line
    // at info level, not an error.
    WriteFile(settings_, "{\"notices\": {\"endpoint\": \"https://notices.corvane.invalid/notices.asmx\"}}");
    EXPECT_FALSE(NoticeService::Wrapper::GetNotice(2, L"de", L"11.12.945.9202"));
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 0u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"not configured"), 1u);
    EXPECT_EQ(server_.Connections(), 0u);
}

// Needs no server or logger, because IsComplete judges four texts and nothing else. The cases sit
// on both sides of the limits: an Id of 64 characters passes and 65 fails, a Short of 1,024 passes
// and 1,025 fails, a URL of 2,048 passes and 2,049 fails.
TEST(NoticeCompleteness, LimitsOnWhatReachesThePrograms) {
    struct Case {
        const char* name;
        std::wstring id, title, shortText, url;
        bool complete;
    };
    // The URL cases subtract 18 because the scheme, host and slash in front take 18 characters: 18
    // + 2030 gives 2,048. Only http and https addresses with a host and without white space are
    // accepted in these cases.
    const Case cases[] = {
        {"all present", L"1", L"T", L"S", L"https://a.example/x", true},
        {"plain http", L"1", L"T", L"S", L"http://a.example", true},
        {"empty Id", L"", L"T", L"S", L"https://a.example/x", false},
        {"Id of 64", std::wstring(64, L'i'), L"T", L"S", L"https://a.example/x", true},
        {"Id of 65", std::wstring(65, L'i'), L"T", L"S", L"https://a.example/x", false},
        {"Title of 1,025", L"1", std::wstring(1025, L't'), L"S", L"https://a.example/x", false},
        {"Short of 1,024", L"1", L"T", std::wstring(1024, L's'), L"https://a.example/x", true},
        {"Short of 1,025", L"1", L"T", std::wstring(1025, L's'), L"https://a.example/x", false},
        {"file URL", L"1", L"T", L"S", L"file:///etc/passwd", false},
        {"URL with a space", L"1", L"T", L"S", L"https://a.example/x y", false},
        {"URL with a line break", L"1", L"T", L"S", L"https://a.example/x\ny", false},
        {"URL without host", L"1", L"T", L"S", L"https:///x", false},
        {"URL of 2,048", L"1", L"T", L"S", L"https://a.example/" + std::wstring(2048 - 18, L'x'), true},
        {"URL of 2,049", L"1", L"T", L"S", L"https://a.example/" + std::wstring(2049 - 18, L'x'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoticeService::Wrapper::IsComplete(c.id, c.title, c.shortText, c.url), c.complete) << c.name;
}

}  // namespace
