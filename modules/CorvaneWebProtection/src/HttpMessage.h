#pragma once

#include "VendorSdk/HttpProxy.h"

#include <cstdint>
#include <optional>
#include <string>

namespace CorvaneWebProtection {

// The module's view of one message the HTTP proxy hands to the message callback: a copy of the proxy's message
// table and the message handle. Cheap to copy, made per call on the proxy's thread and used by one thread at a
// time; it owns nothing of the proxy's. Every operation that gets a status from the proxy passes it to
// Error::CheckError, so a failing proxy call throws.
class HttpMessage {
  public:
    HttpMessage(const _BdpMessageInterface& table, _BdpMessage message);

    // For a response, a new view over the request it answers; for a request, a copy of this view.
    HttpMessage Request() const;
    bool IsResponse() const { return kind_ == BDP_MESSAGE_RESPONSE; }

    // Appends the value of the first header of that name (letter case ignored) to `value`; nothing when none.
    void Header(const std::string& name, std::string& value) const;
    std::wstring Host() const;
    // The page's address: the Host header followed by the request target, or the absolute target without its
    // first "http://"; empty when the target is.
    std::wstring Url() const;
    std::string ContentType() const;
    int32_t StatusCode() const;
    std::string Summary() const;
    // The body, read once and then kept for the life of the view.
    const _BdpBody& Body();

    void SetVersion();
    void SetStatusCode();
    void SetStatusReason(const std::string& reason);
    void SetContentType(const std::string& type);
    // The answer the proxy holds for this request once "auto_response" is set.
    HttpMessage AutoResponse() const;

    // Logs the message at debug level: its summary and address, its headers (credentials and cookies hidden) and
    // its body size and client program. The headers, body and connection are read whether the level is on or not.
    void LogHeaders();

    const _BdpMessageInterface& Interface() const { return interface_; }
    _BdpMessage Handle() const { return message_; }

  private:
    std::optional<_BdpBody> body_;
    int32_t kind_ = BDP_MESSAGE_REQUEST;
    _BdpMessage message_ = nullptr;
    _BdpMessageInterface interface_{};
};

// The address without a user-info part ("user:password@"), for log lines.
std::string WithoutUserInfo(const std::string& address);
std::wstring WithoutUserInfo(const std::wstring& address);

}  // namespace CorvaneWebProtection
