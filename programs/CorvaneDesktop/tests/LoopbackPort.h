#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace CorvaneDesktopTests {

// A port of the loopback interface: one that listens while the object lives, or (not listening) one that was let
// go at once, so nothing answers there.
class LoopbackPort {
  public:
    explicit LoopbackPort(bool listening) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            (listening && ::listen(socket_, 4) != 0)) {
            Close();
            throw std::runtime_error("no loopback port");
        }
        port_ = ntohs(address.sin_port);
        if (!listening) Close();
    }
    ~LoopbackPort() { Close(); }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    // "127.0.0.1:<port>".
    std::wstring HostAndPort() const { return L"127.0.0.1:" + std::to_wstring(port_); }

  private:
    void Close() {
        if (socket_ >= 0) ::close(socket_);
        socket_ = -1;
    }

    int socket_;
    int port_ = 0;
};

}  // namespace CorvaneDesktopTests
