#pragma once

#include "VendorSdk/HttpProxy.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace HttpProxyTest {

// The proxy of a test, started through its entry points on an ephemeral loopback port, with a message callback
// that runs the test's handler. Cleaned up by the destructor.
class RunningProxy {
  public:
    using Handler = std::function<void(const _BdpMessageInterface& table, _BdpMessage message)>;

    RunningProxy(std::vector<uint16_t> ports, Handler handler);
    ~RunningProxy();

    _BdpStatus Status() const { return status_; }
    unsigned short Port() const { return port_; }
    int Callbacks() const { return callbacks_; }
    const _BdpMessageInterface& Table() const { return table_; }

  private:
    static int32_t OnMessage(void* context, _BdpMessage message);

    Handler handler_;
    _BdpMessageInterface table_{};
    _BdpStatus status_ = BDP_UNKNOWN_ERROR;
    unsigned short port_ = 0;
    std::atomic<int> callbacks_{0};
};

// Sends the bytes to the port on 127.0.0.1 and reads until the peer closes or `responses` HTTP responses have come
// whole; returns everything read. `closed` tells whether the peer closed the connection.
std::string Exchange(unsigned short port, const std::string& bytes, int responses = 1, bool* closed = nullptr,
                     std::chrono::milliseconds deadline = std::chrono::seconds(20));

// The same with a server at another address than 127.0.0.1.
std::string ExchangeAt(const std::string& address, unsigned short port, const std::string& bytes, int responses = 1,
                       bool* closed = nullptr, std::chrono::milliseconds deadline = std::chrono::seconds(20));

// A response split up: status, headers (lower-case names) and the body, decoded from chunks.
struct Response {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string Header(const std::string& lowerName) const;
};
// Parses the first response of the bytes; status 0 when there is none.
Response Parse(const std::string& bytes);

// A GET through the explicit proxy, with the given extra header lines (each ending "\r\n").
std::string Get(unsigned short proxyPort, const std::string& url, const std::string& extra = {});

}  // namespace HttpProxyTest
