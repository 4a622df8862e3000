#pragma once

#include "CorvaneTestSupport/Pop3TestServer.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "VendorSdk/Pop3Proxy.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Pop3ProxyTest {

// The library, loaded by path and bound by name as the e-mail protection module does.
struct Library {
    Library();
    ~Library();
    void* handle = nullptr;
    BdpProxyInitFunction init = nullptr;
    BdpProxySetOptionFunction setOption = nullptr;
    BdpProxyCleanupFunction cleanup = nullptr;
};

// One offered message as the callback saw it.
struct Offered {
    std::uint32_t type = 0;
    std::string content;
};

// A callback that records every body it is offered and then runs the test's handler, if any.
class RecordingCallbacks : public BdpICallbacks {
  public:
    _BdpScanResult ScanMessage(BdpIMessage* message) override;

    std::function<void(BdpIMessage*, const Offered&)> handler;
    // What the callback answers for the message with this content; 1 (deliver) for any other.
    std::function<_BdpScanResult(const Offered&)> answer;
    std::vector<Offered> Seen();

  private:
    std::mutex mutex_;
    std::vector<Offered> seen_;
};

// A blocking POP3 client for the tests.
class Client {
  public:
    // `receiveBuffer` above 0 makes the connection's receive buffer that small, so the proxy meets a full socket.
    explicit Client(std::uint16_t port, const char* address = "127.0.0.1", int receiveBuffer = 0);
    ~Client();
    bool Connected() const { return descriptor_ >= 0; }
    void Send(const std::string& text);
    // One line, with its CR LF; empty when the connection closed first or nothing came within `timeoutMs`.
    std::string Line(int timeoutMs = 10000);
    // Everything up to and including the terminating line; `closed` tells whether the connection closed first.
    std::string MultiLine(bool* closed = nullptr, int timeoutMs = 10000);
    // Whatever arrives within the time.
    std::string Raw(std::size_t atLeast, int timeoutMs = 10000);
    // Whether the connection is closed (read gives end of file) within the time.
    bool ClosedWithin(int timeoutMs);
    // Whether the connection ends (reset, or closed with nothing left unread) within the time, read or not: what
    // a client that stopped reading can tell.
    bool EndedUnreadWithin(int timeoutMs);
    // Shuts both directions down, which also ends a Send blocked on another thread.
    void ShutDown();

  private:
    bool Fill(int timeoutMs);
    int descriptor_ = -1;
    std::string buffer_;
};

// The proxy in fixed-upstream mode in front of a test server, with its log in the run's folder.
class ProxyFixture {
  public:
    explicit ProxyFixture(CorvaneTestSupport::Pop3TestServer::Options options,
                          std::vector<std::pair<std::string, std::string>> settings = {});
    ~ProxyFixture();

    bool Started() const { return status_ == BDP_SUCCESS; }
    std::uint16_t Port() const { return port_; }
    std::string LogText() const;
    Library library;
    RecordingCallbacks callbacks;
    std::unique_ptr<CorvaneTestSupport::Pop3TestServer> server;

  private:
    std::vector<std::unique_ptr<CorvaneTestSupport::ScopedEnvironment>> environment_;
    std::string logFile_;
    _BdpStatus status_ = BDP_UNKNOWN_ERROR;
    std::uint16_t port_ = 0;
};

// The run's spill root: the files the proxy keeps there now.
std::vector<std::string> SpillFiles();
// A message of `size` bytes made of CR LF lines.
std::string MessageOfSize(std::size_t size);
std::string ReadFile(const std::string& path);

}  // namespace Pop3ProxyTest
