/*
 * Reads a WebSocket session's messages one after another and writes its waiting ones one at a
 * time. The first message must prove the token; after that the state admits the socket, and later
 * text messages go to its OnMessage. Read and Flush each start their next operation from the last
 * one's handler, whose shared pointer keeps the session alive.
 */
#include "BrowserViewSocketSession.h"
#include "Logger/Log.h"

#include <nlohmann/json.hpp>

namespace MarkupFrame {
namespace Detail {

namespace {

// Takes as long for every wrong guess of the same length.
bool SameToken(const std::string& given, const std::string& token) {
    if (given.size() != token.size()) return false;
    unsigned char difference = 0;
    for (std::size_t index = 0; index < token.size(); ++index)
        difference |= static_cast<unsigned char>(given[index] ^ token[index]);
    return difference == 0;
}

}  // namespace

bool SocketSession::Proves(const std::string& text) const {
    // With exceptions off, bad JSON gives a discarded value, which is no object and so proves
    // nothing.
    const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object()) return false;
    const auto type = message.find("type");
    const auto token = message.find("token");
    return type != message.end() && *type == "hello" && token != message.end() && token->is_string() &&
           SameToken(token->get<std::string>(), server_.token);
}

void SocketSession::Read() {
    socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) {
            if (error == websocket::error::message_too_big)
                ServerLog(Logger::LevelWarning, "The browser view closed a socket that sent too large a message");
            self->server_.Removed(self.get());
            return;
        }
        const std::string text = beast::buffers_to_string(self->buffer_.data());
        self->buffer_.consume(self->buffer_.size());
        if (!self->proved_) {
            if (!self->socket_.got_text() || !self->Proves(text)) {
                ServerLog(Logger::LevelWarning, "The browser view closed a socket whose first message held no token");
                self->Close();
                return;
            }
            // Set before the timer is cancelled: a timer handler already queued without an error
            // then sees it and leaves the socket open.
            self->proved_ = true;
            self->proofTimer_.cancel();
            if (!self->server_.Proved(self)) {
                self->Close();
                return;
            }
            // From the next read on the limit rises from 65,536 to 1,048,576 bytes. Proved has
            // already handed over the snapshot and an open dialog, so the limits message waits
            // behind whatever those started writing.
            self->socket_.read_message_max(BrowserViewServer::maximumProvenMessageBytes);
            self->Send(std::make_shared<const std::string>(nlohmann::json{
                {"type", "limits"},
                {"messageBytes",
                 BrowserViewServer::maximumProvenMessageBytes}}.dump()));
        } else if (self->socket_.got_text()) {
            self->server_.OnMessage(text);
        }
        self->Read();
    });
}

void SocketSession::Flush() {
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
    // The handler holds next because the buffer only points at its bytes, which must live until
    // the write ends.
    socket_.async_write(boost::asio::buffer(*next),
                        [self = shared_from_this(), next](beast::error_code error, std::size_t) {
                            self->writing_ = false;
                            if (error) return;
                            self->Flush();
                        });
}

}  // namespace Detail
}  // namespace MarkupFrame
