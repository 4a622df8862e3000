#pragma once

#include "BrowserViewServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The browser view server's inner parts, shared by its three sources: BrowserViewServer.cpp (the state, the
// messages), BrowserViewSocket.cpp (the WebSocket sessions) and BrowserViewHttp.cpp (the HTTP sessions). Three
// sources only to keep each compile step short: the WebSocket stream and the HTTP parser take long to instantiate.
namespace MarkupFrame {
namespace Detail {

namespace beast = boost::beast;
namespace http = boost::beast::http;
using boost::asio::ip::tcp;

// Named outside a file-local namespace: the server's state, which has linkage, holds them.
class HttpSession;
class SocketSession;

// A connection that has not shown the token (see maximumUnproven in BrowserViewServer.cpp).
class Unproven {
  public:
    virtual ~Unproven() = default;
    virtual void Drop() = 0;
};

// The connections and what they share. Handlers and sessions hold it by a plain pointer: they run only while the
// context runs, and the context, destroyed last, destroys them without running them.
struct BrowserViewServer::State {
    State(const boost::asio::ip::address& address, std::uint16_t port, Handlers handlers);

    void Accept();
    void Close();
    // Counts a connection that showed no token yet, dropping the oldest when there are too many.
    void Unproved(const std::shared_ptr<Unproven>& connection);
    // The socket showed the token: false when it may not stay.
    bool Proved(const std::shared_ptr<SocketSession>& socket);
    void Added(const std::shared_ptr<SocketSession>& socket);
    void Removed(SocketSession* socket);
    void Broadcast(const std::shared_ptr<const std::string>& message);
    void OnMessage(const std::string& text);

    // First, so that it goes last: it destroys the sessions its pending work holds.
    boost::asio::io_context context{1};
    tcp::acceptor acceptor{context};
    boost::asio::steady_timer retry{context};
    const Handlers handlers;
    const std::string token;
    std::string host;
    std::string origin;

    // Server's thread only from here on.
    bool closed = false;
    std::deque<std::weak_ptr<Unproven>> unproven;
    std::vector<std::weak_ptr<SocketSession>> sockets;
    std::shared_ptr<const std::string> snapshot;
    std::shared_ptr<BrowserViewDialog> dialog;
};

// How long a connection that showed no token may wait for its next request, or a socket for its token.
constexpr std::chrono::seconds unprovenTime(5);

// A line of the page model's log from the server.
void ServerLog(std::uint32_t level, const std::string& text);

// An HTTP connection just taken: it counts as unproven and reads its first request (BrowserViewHttp.cpp).
void ServeHttp(BrowserViewServer::State& server, tcp::socket socket);
// An HTTP connection's upgrade request, checked: the connection becomes a WebSocket (BrowserViewSocket.cpp).
void AcceptSocket(BrowserViewServer::State& server, beast::tcp_stream stream, http::request<http::string_body> request);
// What the state does with a socket that showed the token (BrowserViewSocket.cpp): a message queued after those
// before it, the latest snapshot in place of one not yet sent, and the socket shut.
void Send(SocketSession& socket, std::shared_ptr<const std::string> message);
void SendSnapshot(SocketSession& socket, std::shared_ptr<const std::string> message);
void CloseSocket(SocketSession& socket);
// The socket as one of the connections that showed no token yet.
Unproven& AsUnproven(SocketSession& socket);

}  // namespace Detail
}  // namespace MarkupFrame
