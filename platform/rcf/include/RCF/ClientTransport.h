#pragma once

#include "CorvaneCommon/Visibility.h"

#include <memory>

namespace RCF {

namespace Detail {
class Connection;
}

// One connected stream socket, owned. A client stub holds one; a server hands one over, taken out of an
// accepted connection, when a client turns that connection into its callback connection. Whoever holds the
// transport decides when the connection closes: destroying it closes the socket.
class CORVANE_VISIBLE ClientTransport {
  public:
    explicit ClientTransport(std::unique_ptr<Detail::Connection> connection);
    ~ClientTransport();
    ClientTransport(const ClientTransport&) = delete;
    ClientTransport& operator=(const ClientTransport&) = delete;

    // False once the socket was closed here or the peer was seen to hang up.
    bool isConnected() const;
    void close();

    // The framework's access to the socket.
    Detail::Connection& getConnection() { return *connection_; }

  private:
    std::unique_ptr<Detail::Connection> connection_;
};

// The system hands a client transport over by owning pointer; whoever receives it owns it from then on.
using ClientTransportAutoPtr = std::unique_ptr<ClientTransport>;

}  // namespace RCF
