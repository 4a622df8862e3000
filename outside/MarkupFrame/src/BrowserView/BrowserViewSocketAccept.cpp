/*
 * Turns an upgrade request into a WebSocket session: it sets limits and time-outs, counts the
 * session as unproven, starts the proof timer, and reads once the handshake succeeds.
 */
#include "BrowserViewSocketSession.h"
#include "Logger/Log.h"

namespace MarkupFrame {
namespace Detail {

void SocketSession::Accept(http::request<http::string_body> request) {
    // A deadline left on the stream would still cut the socket off; the WebSocket time-outs set
    // below take its place.
    beast::get_lowest_layer(socket_).expires_never();
    websocket::stream_base::timeout timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeout.idle_timeout = std::chrono::seconds(60);
    timeout.keep_alive_pings = true;
    socket_.set_option(timeout);
    socket_.read_message_max(BrowserViewServer::maximumMessageBytes);
    socket_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "Corvane"); }));
    server_.Unproved(shared_from_this());
    proofTimer_.expires_after(unprovenTime);
    // The weak pointer keeps the timer from holding a finished session alive.
    proofTimer_.async_wait([weak = weak_from_this()](beast::error_code error) {
        const std::shared_ptr<SocketSession> self = weak.lock();
        if (error || !self || self->proved_) return;
        ServerLog(Logger::LevelWarning, "The browser view closed a socket that sent no token in time");
        self->Close();
    });
    socket_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
        if (error) {
            self->Close();
            return;
        }
        self->Read();
    });
}

}  // namespace Detail
}  // namespace MarkupFrame
