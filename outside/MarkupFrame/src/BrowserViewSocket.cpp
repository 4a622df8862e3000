/*
 * Carries one browser connection from its upgrade request to its last read. AcceptSocket creates
 * the session, Accept completes the handshake, and Read then handles one message at a time: the
 * first must prove the token, and later text goes to the server state. Outgoing messages pass
 * through Flush, which keeps a single write running. The pending handlers hold shared pointers to
 * the session, so it stays alive while a read or write is outstanding.
 */
#include "BrowserViewServerState.h"
#include "Logger/Log.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace MarkupFrame {
namespace Detail {

namespace websocket = boost::beast::websocket;

namespace {

// Takes as long for every wrong guess of the same length.
bool SameToken(const std::string& given, const std::string& token) {
    if (given.size() != token.size()) return false;
    unsigned char difference = 0;
    // Differing bits gather in the result without leaving the loop: "abc" against "abd" gives 0x63
    // ^ 0x64 = 0x07, which later equal characters can't clear.
    for (std::size_t index = 0; index < token.size(); ++index)
        difference |= static_cast<unsigned char>(given[index] ^ token[index]);
    return difference == 0;
}

}  // namespace

// One WebSocket connection: the snapshots and dialogs go out, actions and answers come in. Server's thread.
// Its first message must carry the run's token, within unprovenTime: until then it gets nothing and what it sends
// is not read as an action.
class SocketSession : public Unproven, public std::enable_shared_from_this<SocketSession> {
  public:
    SocketSession(BrowserViewServer::State& server, beast::tcp_stream stream)
        : server_(server), socket_(std::move(stream)), proofTimer_(socket_.get_executor()) {}

    void Drop() override { Close(); }

    void Accept(http::request<http::string_body> request) {
        // The websocket stream runs its own timeouts, so a deadline left on the TCP stream must
        // not fire beside them.
        beast::get_lowest_layer(socket_).expires_never();
        websocket::stream_base::timeout timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeout.idle_timeout = std::chrono::seconds(60);
        // A quiet but living peer is pinged before the idle time ends, and its answer keeps the
        // connection open.
        timeout.keep_alive_pings = true;
        socket_.set_option(timeout);
        socket_.read_message_max(BrowserViewServer::maximumMessageBytes);
        socket_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& response) { response.set(http::field::server, "Corvane"); }));
        server_.Unproved(shared_from_this());
        proofTimer_.expires_after(unprovenTime);
        // The weak pointer keeps the timer from prolonging the session's life.
        proofTimer_.async_wait([weak = weak_from_this()](beast::error_code error) {
            const std::shared_ptr<SocketSession> self = weak.lock();
            // Cancelling gives an error here, but a handler already queued when the token arrives
            // still runs without one, hence the check of proved_.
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

    void Send(std::shared_ptr<const std::string> message) {
        queue_.push_back(std::move(message));
        Flush();
    }

    // Replaces a snapshot still waiting: if three arrive during one write, only the third is sent.
    // Queued messages are all kept in order.
    void SendSnapshot(std::shared_ptr<const std::string> message) {
        snapshot_ = std::move(message);
        Flush();
    }

    // Sends no WebSocket close frame. A pending read ends with an error, and its handler then
    // reports the removal to the server.
    void Close() {
        proofTimer_.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(socket_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(socket_).close();
    }

  private:
    // The first message: {"type": "hello", "token": "<token>"}.
    bool Proves(const std::string& text) const {
        // With exceptions off, malformed text gives a discarded value, which is not an object and
        // so fails the next check.
        const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
        if (!message.is_object()) return false;
        const auto type = message.find("type");
        const auto token = message.find("token");
        // The order matters: each iterator is compared with end() before it is read, and get would
        // throw on a token that isn't a string.
        return type != message.end() && *type == "hello" && token != message.end() && token->is_string() &&
               SameToken(token->get<std::string>(), server_.token);
    }

    void Read() {
        socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) {
                if (error == websocket::error::message_too_big)
                    ServerLog(Logger::LevelWarning, "The browser view closed a socket that sent too large a message");
                self->server_.Removed(self.get());
                return;
            }
            const std::string text = beast::buffers_to_string(self->buffer_.data());
            // async_read appends to the buffer, so without this the next message would begin with
            // the old one.
            self->buffer_.consume(self->buffer_.size());
            if (!self->proved_) {
                if (!self->socket_.got_text() || !self->Proves(text)) {
                    ServerLog(Logger::LevelWarning,
                              "The browser view closed a socket whose first message held no token");
                    self->Close();
                    return;
                }
                self->proved_ = true;
                self->proofTimer_.cancel();
                // The server can still refuse a session with the right token; false closes it.
                if (!self->server_.Proved(self)) {
                    self->Close();
                    return;
                }
            } else if (self->socket_.got_text()) {
                // Binary messages after the proof are dropped without closing the connection.
                self->server_.OnMessage(text);
            }
            self->Read();
        });
    }

    void Flush() {
        // A stream allows one write at a time; the running write's handler calls Flush again for
        // whatever waits.
        if (writing_) return;
        std::shared_ptr<const std::string> next;
        // A snapshot that waits is older than any message queued after it was made, but every message refers to
        // the model as it is now: the snapshot goes first.
        if (snapshot_) {
            next = std::move(snapshot_);
            snapshot_.reset();
        } else if (!queue_.empty()) {
            next = std::move(queue_.front());
            queue_.pop_front();
        } else {
            return;
        }
        writing_ = true;
        socket_.text(true);
        // The buffer only points at the string, so the handler captures next to keep the text
        // alive until the write ends.
        socket_.async_write(boost::asio::buffer(*next),
                            [self = shared_from_this(), next](beast::error_code error, std::size_t) {
                                self->writing_ = false;
                                if (error) return;
                                self->Flush();
                            });
    }

    BrowserViewServer::State& server_;
    websocket::stream<beast::tcp_stream> socket_;
    beast::flat_buffer buffer_;
    std::deque<std::shared_ptr<const std::string>> queue_;
    std::shared_ptr<const std::string> snapshot_;
    bool writing_ = false;
    // Declared after socket_ because it is built from that stream's executor.
    boost::asio::steady_timer proofTimer_;
    bool proved_ = false;
};

void AcceptSocket(BrowserViewServer::State& server, beast::tcp_stream stream,
                  http::request<http::string_body> request) {
    // Accept calls shared_from_this, so a shared pointer must already own the session.
    std::make_shared<SocketSession>(server, std::move(stream))->Accept(std::move(request));
}

void Send(SocketSession& socket, std::shared_ptr<const std::string> message) { socket.Send(std::move(message)); }

void SendSnapshot(SocketSession& socket, std::shared_ptr<const std::string> message) {
    socket.SendSnapshot(std::move(message));
}

void CloseSocket(SocketSession& socket) { socket.Close(); }

// The conversion to the base needs the complete class, which is defined only here.
Unproven& AsUnproven(SocketSession& socket) { return socket; }

}  // namespace Detail
}  // namespace MarkupFrame
