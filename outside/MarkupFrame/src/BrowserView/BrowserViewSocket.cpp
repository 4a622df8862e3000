/*
 * Carries the outgoing side and the end of a WebSocket session, with free functions that let the
 * server's state reach a session it knows only by a forward declaration. Send queues a message and
 * SendSnapshot overwrites the waiting one; both then call Flush, which returns at once while a
 * write is under way.
 */
#include "BrowserViewSocketSession.h"

namespace MarkupFrame {
namespace Detail {

SocketSession::SocketSession(BrowserViewServer::State& server, beast::tcp_stream stream)
    : server_(server), socket_(std::move(stream)), proofTimer_(socket_.get_executor()) {}

void SocketSession::Send(std::shared_ptr<const std::string> message) {
    queue_.push_back(std::move(message));
    Flush();
}

void SocketSession::SendSnapshot(std::shared_ptr<const std::string> message) {
    snapshot_ = std::move(message);
    Flush();
}

// Closing the connection makes a pending read fail, and that read's handler then takes the session
// out of the state's list.
void SocketSession::Close() {
    proofTimer_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(socket_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(socket_).close();
}

void AcceptSocket(BrowserViewServer::State& server, beast::tcp_stream stream,
                  http::request<http::string_body> request) {
    std::make_shared<SocketSession>(server, std::move(stream))->Accept(std::move(request));
}

void Send(SocketSession& socket, std::shared_ptr<const std::string> message) { socket.Send(std::move(message)); }

void SendSnapshot(SocketSession& socket, std::shared_ptr<const std::string> message) {
    socket.SendSnapshot(std::move(message));
}

void CloseSocket(SocketSession& socket) { socket.Close(); }

Unproven& AsUnproven(SocketSession& socket) { return socket; }

}  // namespace Detail
}  // namespace MarkupFrame
