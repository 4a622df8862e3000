#include "HttpMessage.h"

#include "Error.h"
#include "Log.h"

#include "StringHelper/LoggedUrl.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <locale>
#include <utility>
#include <vector>

namespace CorvaneWebProtection {

namespace {

std::string Upper(const std::string& text) {
    const std::locale global;
    std::string upper = text;
    for (char& c : upper) c = std::toupper(c, global);
    return upper;
}

// Values that must never reach the log, which the feedback upload sends away: credentials, cookies, and whatever
// a site names a token, a key, a secret or a password.
bool Secret(const std::string& name) {
    const std::string upper = Upper(name);
    if (upper == "AUTHORIZATION" || upper == "PROXY-AUTHORIZATION" || upper == "COOKIE" || upper == "SET-COOKIE")
        return true;
    for (const char* word : {"TOKEN", "KEY", "SECRET", "PASSWORD"})
        if (upper.find(word) != std::string::npos) return true;
    return false;
}

// Values that are addresses, logged as addresses are: without user info, query or fragment.
bool Address(const std::string& name) {
    const std::string upper = Upper(name);
    return upper == "REFERER" || upper == "LOCATION" || upper == "CONTENT-LOCATION" || upper == "ORIGIN";
}

}  // namespace

std::string WithoutUserInfo(const std::string& address) {
    const std::size_t scheme = address.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = std::min(address.find_first_of("/?#", start), address.size());
    const std::size_t at = address.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < start || at >= end) return address;
    return address.substr(0, start) + address.substr(at + 1);
}

std::wstring WithoutUserInfo(const std::wstring& address) {
    return StringHelper::ToWide(WithoutUserInfo(StringHelper::ToNarrow(address)));
}

HttpMessage::HttpMessage(const _BdpMessageInterface& table, _BdpMessage message)
    : kind_(table.get_kind(message)), message_(message), interface_(table) {}

HttpMessage HttpMessage::Request() const {
    if (kind_ == BDP_MESSAGE_RESPONSE) return HttpMessage(interface_, interface_.get_request(message_));
    return *this;
}

void HttpMessage::Header(const std::string& name, std::string& value) const {
    const std::string wanted = Upper(name);
    std::array<char, 128> headerName{};
    uint64_t iterator = 0;
    for (const char* text = interface_.first_header(message_, headerName.data(), &iterator); text;
         text = interface_.next_header(message_, headerName.data(), &iterator)) {
        if (Upper(headerName.data()) == wanted) {
            value += text;
            return;
        }
    }
}

std::wstring HttpMessage::Host() const {
    std::string host;
    Header("Host", host);
    return StringHelper::ToWide(host);
}

std::wstring HttpMessage::Url() const {
    std::string host;
    Header("Host", host);
    const char* target = nullptr;
    Error::CheckError(interface_.get_attribute(message_, "url", &target));
    const std::string path = target ? target : "";
    if (path.empty()) return {};
    if (path.front() == '/') return StringHelper::ToWide(host + path);
    std::string address = path;
    const std::size_t scheme = address.find("http://");
    if (scheme != std::string::npos) address.erase(scheme, 7);
    return StringHelper::ToWide(address);
}

std::string HttpMessage::ContentType() const {
    std::string type;
    Header("Content-Type", type);
    return type;
}

int32_t HttpMessage::StatusCode() const {
    int32_t status = 0;
    Error::CheckError(interface_.get_attribute(message_, "status_code", &status));
    return status;
}

std::string HttpMessage::Summary() const {
    std::array<char, 64> summary{};
    Error::CheckError(interface_.get_summary(message_, summary.data()));
    return std::string(summary.data(), ::strnlen(summary.data(), summary.size()));
}

const _BdpBody& HttpMessage::Body() {
    if (!body_) {
        _BdpBody body{};
        Error::CheckError(interface_.get_body(message_, &body));
        body_ = body;
    }
    return *body_;
}

void HttpMessage::SetVersion() {
    const int32_t version = 1;
    Error::CheckError(interface_.set_attribute(message_, "version", &version));
}

void HttpMessage::SetStatusCode() {
    const int32_t status = 200;
    Error::CheckError(interface_.set_attribute(message_, "status_code", &status));
}

void HttpMessage::SetStatusReason(const std::string& reason) {
    Error::CheckError(interface_.set_attribute(message_, "status_reason", reason.c_str()));
}

void HttpMessage::SetContentType(const std::string& type) {
    Error::CheckError(interface_.set_header(message_, "Content-Type", type.c_str(), 0));
}

HttpMessage HttpMessage::AutoResponse() const {
    _BdpMessage answer = nullptr;
    Error::CheckError(interface_.get_attribute(message_, "auto_response", &answer));
    return HttpMessage(interface_, answer);
}

void HttpMessage::LogHeaders() {
    const bool response = kind_ == BDP_MESSAGE_RESPONSE;
    const std::string summary = Summary();
    const std::wstring url = response ? Request().Url() : Url();
    std::vector<std::pair<std::string, std::string>> headers;
    std::array<char, 128> name{};
    uint64_t iterator = 0;
    for (const char* value = interface_.first_header(message_, name.data(), &iterator); value;
         value = interface_.next_header(message_, name.data(), &iterator))
        headers.emplace_back(name.data(), value);
    const uint64_t bodySize = Body().size;
    const _BdpConnection* connection = interface_.get_connection(message_);
    const std::wstring process = connection ? StringHelper::FromUtf16(connection->program) : std::wstring();

    // The summary carries the request target, which may hold a user name and password, or tokens in its query.
    const std::size_t space = summary.find(' ');
    const std::string shownSummary =
        space == std::string::npos ? summary
                                   : summary.substr(0, space + 1) + StringHelper::LoggedUrl(summary.substr(space + 1));
    CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::HttpMessage::LogHeaders", Logger::LevelDebug,
                               (response ? L"RESPONSE - " : L"REQUEST - ")
                                   << StringHelper::ToWide(shownSummary) << L" URL = " << StringHelper::LoggedUrl(url));
    for (const auto& [header, value] : headers) {
        const std::wstring shown = Secret(header)    ? std::wstring(L"<hidden>")
                                   : Address(header) ? StringHelper::ToWide(StringHelper::LoggedUrl(value))
                                                     : StringHelper::ToWide(value);
        CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::HttpMessage::LogHeaders", Logger::LevelDebug,
                                   StringHelper::ToWide(header) << L" : " << shown);
    }
    CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::HttpMessage::LogHeaders", Logger::LevelDebug,
                               L"BodySize = " << bodySize << L". Process = " << process);
}

}  // namespace CorvaneWebProtection
