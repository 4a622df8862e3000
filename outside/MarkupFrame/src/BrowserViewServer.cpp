/*
 * Serves the browser view over HTTP and WebSocket from one thread that runs the io_context. An
 * accepted connection starts as an HttpSession, which answers file requests or hands its stream to
 * a SocketSession; that one joins the state's sockets once its first message proves the token.
 * Publish, Ask and Forget post their work to the context, so the session lists, the snapshot and
 * the open dialog are touched on the server's thread without a lock. Only BrowserViewDialog is
 * shared between threads, under its own mutex. Sessions live through the handlers of their pending
 * operations, as the state keeps just weak pointers to them.
 */
#include "BrowserViewServer.h"

#include "BrowserViewFiles.h"
#include "ExceptionText.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <nlohmann/json.hpp>

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace MarkupFrame {
namespace Detail {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using boost::asio::ip::tcp;

namespace {

// Sent with every HTTP response. Scripts, styles and connections may come from the served origin
// only, inline scripts do not run, images may also be data URLs, and no page may frame the view.
const char* const securityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
// Sockets that showed the token at once: a browser needs one per tab.
constexpr std::size_t maximumSockets = 16;
// Connections that showed no token at once: HTTP connections, which only ever get the view's and the skin's files,
// and sockets before their first message. A new one beyond drops the oldest, so another local user who holds
// connections open cannot keep the user's own page from loading.
constexpr std::size_t maximumUnproven = 8;
// How long such a connection may wait for its next request, or a socket for its token.
constexpr std::chrono::seconds unprovenTime(5);
// How long the writing of one HTTP response may take; Send sets it in place of the shorter limit
// for reading.
constexpr std::chrono::seconds requestTime(30);

void ServerLog(std::uint32_t level, const std::string& text) {
    CORVANE_LOG(L"MarkupFrame", level, StringHelper::ToWide(text));
}

// Gives 64 lower-case hex digits made from 32 random bytes. It throws rather than go on with
// fewer, which makes the server's construction fail.
std::string NewToken() {
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // One call may return fewer bytes than asked for, or be interrupted by a signal, so the
        // loop goes on from the first byte not yet filled.
        const ssize_t read = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (read < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("The browser view found no random bytes for its token");
        }
        got += static_cast<std::size_t>(read);
    }
    static const char digits[] = "0123456789abcdef";
    std::string token;
    // The high half of a byte comes first: 0xA7 gives "a" (10) and then "7".
    for (unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 15];
    }
    return token;
}

// Takes as long for every wrong guess of the same length.
bool SameToken(const std::string& given, const std::string& token) {
    if (given.size() != token.size()) return false;
    // XOR gives 0 for equal bytes and OR keeps each difference found, so the loop never ends
    // early. For 'a' against 'b' it adds 0x61 ^ 0x62 = 3, and the result stays non-zero.
    unsigned char difference = 0;
    for (std::size_t index = 0; index < token.size(); ++index)
        difference |= static_cast<unsigned char>(given[index] ^ token[index]);
    return difference == 0;
}

int HexDigit(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// Replaces each %XX by its byte and copies the rest, a plus sign included. "%2e" gives 2 * 16 + 14
// = 46, a dot. A malformed escape fails the whole text.
std::optional<std::string> PercentDecoded(const std::string& text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded += text[index];
            continue;
        }
        // Both digits must be there: in "a%2" the sign is at index 1 and 1 + 2 reaches the size 3,
        // so the text is refused.
        if (index + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[index + 1]);
        const int low = HexDigit(text[index + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step skips the percent sign.
        index += 2;
    }
    return decoded;
}

// A skin file's name as a request names it: relative, without "..", NUL, backslash or empty parts.
std::optional<std::string> SkinName(const std::string& encoded) {
    // Decoding comes before the checks, so that an escaped slash or dot is judged like a plain
    // one: "images/%2e%2e/x" becomes "images/../x" and is refused.
    const std::optional<std::string> name = PercentDecoded(encoded);
    if (!name || name->empty() || name->front() == '/' || name->find('\0') != std::string::npos ||
        name->find('\\') != std::string::npos)
        return std::nullopt;
    std::size_t start = 0;
    for (;;) {
        // Without a further slash the part runs to the end of the name. For "a/b.png" the parts
        // are "a" (0 to 1) and "b.png" (2 to 7); "images/" ends in an empty part and is refused.
        const std::size_t end = std::min(name->find('/', start), name->size());
        const std::string part = name->substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        if (end == name->size()) return name;
        start = end + 1;
    }
}

// Chooses the type by the text after the last dot, in either case, so "Back.PNG" is image/png. A
// name without a dot, or with an extension not listed, gets the general binary type.
std::string ContentType(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "css") return "text/css; charset=utf-8";
    if (extension == "png") return "image/png";
    if (extension == "gif") return "image/gif";
    if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
    if (extension == "svg") return "image/svg+xml";
    if (extension == "ico") return "image/x-icon";
    // A skin's HTML goes out as plain text, so the browser shows its source rather than run it as
    // a page of the view's origin.
    if (extension == "htm" || extension == "html") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// Maps the kind a browser names to the view's own. The match is exact, case included; an unknown
// name gives nothing, and OnMessage then ignores the action.
std::optional<ViewAction::Kind> ActionKind(const std::string& kind) {
    static const std::pair<const char*, ViewAction::Kind> kinds[] = {
        {"click", ViewAction::Kind::Click},       {"select", ViewAction::Kind::Select},
        {"input", ViewAction::Kind::Input},       {"menu", ViewAction::Kind::MenuItem},
        {"datetime", ViewAction::Kind::DateTime},
    };
    for (const auto& [name, value] : kinds)
        if (kind == name) return value;
    return std::nullopt;
}

std::shared_ptr<const std::string> DialogClosedMessage(std::uint64_t id) {
    return std::make_shared<const std::string>(nlohmann::json{{"type", "dialog-closed"}, {"id", id}}.dump());
}

}  // namespace

// Named outside the file-local namespace: the server's state, which has linkage, holds them.
class HttpSession;
class SocketSession;

// A connection that has not shown the token (see maximumUnproven).
class Unproven {
  public:
    virtual ~Unproven() = default;
    virtual void Drop() = 0;
};

// The connections and what they share. Handlers and sessions hold it by a plain pointer: they run only while the
// context runs, and the context, destroyed last, destroys them without running them.
struct BrowserViewServer::State {
    // The socket is bound and listening when the constructor ends, but nothing is accepted until
    // Start. A failing open, option, bind or listen throws out of it.
    State(const boost::asio::ip::address& address, std::uint16_t port, Handlers handlers)
        : handlers(std::move(handlers)), token(NewToken()) {
        const tcp::endpoint endpoint(address, port);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
        // Read back from the socket because port 0 lets the system choose one; host and origin
        // must name the real port, as requests are compared with them.
        const tcp::endpoint bound = acceptor.local_endpoint();
        // An IPv6 address needs brackets in a URL and in the Host header, to keep its colons apart
        // from the port's.
        host = (address.is_v6() ? "[" + address.to_string() + "]" : address.to_string()) + ":" +
               std::to_string(bound.port());
        origin = "http://" + host;
    }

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
    // Oldest first. Weak, so a session that ended by itself leaves an expired entry, which the
    // next sweep removes.
    std::deque<std::weak_ptr<Unproven>> unproven;
    std::vector<std::weak_ptr<SocketSession>> sockets;
    // The last published message, kept for sockets that prove themselves later; null until the
    // first Publish.
    std::shared_ptr<const std::string> snapshot;
    // The dialog now open in the browsers, or null. There is one at a time: Ask cancels the one
    // before.
    std::shared_ptr<BrowserViewDialog> dialog;
};

// One WebSocket connection: the snapshots and dialogs go out, actions and answers come in. Server's thread.
// Its first message must carry the run's token, within unprovenTime: until then it gets nothing and what it sends
// is not read as an action.
class SocketSession : public Unproven, public std::enable_shared_from_this<SocketSession> {
  public:
    SocketSession(BrowserViewServer::State& server, beast::tcp_stream stream)
        : server_(server), socket_(std::move(stream)), proofTimer_(socket_.get_executor()) {}

    void Drop() override { Close(); }

    void Accept(http::request<http::string_body> request) {
        // The HTTP session's reading deadline still stands on this stream and would end the socket
        // after a few seconds; the WebSocket time-outs below take over.
        beast::get_lowest_layer(socket_).expires_never();
        websocket::stream_base::timeout timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeout.idle_timeout = std::chrono::seconds(60);
        // With pings on, a browser that has nothing to say stays connected as long as it answers
        // them; one that has vanished is found by the idle time-out.
        timeout.keep_alive_pings = true;
        socket_.set_option(timeout);
        socket_.read_message_max(BrowserViewServer::maximumMessageBytes);
        socket_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& response) { response.set(http::field::server, "Corvane"); }));
        server_.Unproved(shared_from_this());
        proofTimer_.expires_after(unprovenTime);
        // Holds the session weakly, so the timer does not prolong its life. A cancelled timer
        // arrives with an error and does nothing.
        proofTimer_.async_wait([weak = weak_from_this()](beast::error_code error) {
            const std::shared_ptr<SocketSession> self = weak.lock();
            if (error || !self || self->proved_) return;
            ServerLog(Logger::LevelWarning, "The browser view closed a socket that sent no token in time");
            self->Close();
        });
        // From here the session lives by the shared pointer in its pending handler. When a handler
        // ends without starting another operation, the session may be destroyed.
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

    // Only the newest snapshot matters: if B and C are published while A is being written, C
    // overwrites B and is sent next.
    void SendSnapshot(std::shared_ptr<const std::string> message) {
        snapshot_ = std::move(message);
        Flush();
    }

    // Ends the connection without a WebSocket closing handshake. A pending read then fails, and
    // its handler calls Removed. Errors are ignored, since the other side may have gone already.
    void Close() {
        proofTimer_.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(socket_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(socket_).close();
    }

  private:
    // The first message: {"type": "hello", "token": "<token>"}.
    bool Proves(const std::string& text) const {
        // Exceptions are off, so text that is no JSON gives a value that is not an object.
        // Comparing a type that is no string with "hello" is simply false.
        const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
        if (!message.is_object()) return false;
        const auto type = message.find("type");
        const auto token = message.find("token");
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
            // The text is copied out before the buffer is emptied; without emptying it, the next
            // message would be appended to this one.
            const std::string text = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            if (!self->proved_) {
                if (!self->socket_.got_text() || !self->Proves(text)) {
                    ServerLog(Logger::LevelWarning,
                              "The browser view closed a socket whose first message held no token");
                    self->Close();
                    return;
                }
                // Set before the timer is cancelled, because its handler may already be queued
                // without an error; it then finds proved_ set and leaves the socket open.
                self->proved_ = true;
                self->proofTimer_.cancel();
                // Proved also hands over the snapshot and an open dialog. When it refuses, the
                // return starts no further read, and the session ends with its last handler.
                if (!self->server_.Proved(self)) {
                    self->Close();
                    return;
                }
            } else if (self->socket_.got_text()) {
                self->server_.OnMessage(text);
            }
            // Starting the next read only now keeps one read pending at a time and handles
            // messages in the order they came.
            self->Read();
        });
    }

    // Starts the next write if none is running. A WebSocket stream allows one write at a time, so
    // writing_ guards it and the handler calls Flush again until nothing waits. With snapshot S
    // and message D waiting, S goes first and D follows.
    void Flush() {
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
        // The buffer only points at the text, so the handler keeps next until the write is over.
        socket_.async_write(boost::asio::buffer(*next),
                            [self = shared_from_this(), next](beast::error_code error, std::size_t) {
                                self->writing_ = false;
                                // What still waits is not sent after a failed write; leaving the
                                // state's list is the read handler's work.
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
    boost::asio::steady_timer proofTimer_;
    bool proved_ = false;
};

// One HTTP connection: the checks, the shell page, the view's and the skin's files, and the upgrade to a
// WebSocket. Server's thread.
class HttpSession : public Unproven, public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(BrowserViewServer::State& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {}

    void Drop() override { Shut(); }

    // Reads one request, then Handle answers it, and Send comes back here while the connection is
    // kept open. buffer_ stays between requests, since it may already hold the start of the next
    // one.
    void Read() {
        // A parser takes a single message, so each request needs a new one.
        parser_.emplace();
        parser_->header_limit(BrowserViewServer::maximumHeaderBytes);
        parser_->body_limit(BrowserViewServer::maximumBodyBytes);
        stream_.expires_after(unprovenTime);
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) {
                // Too large a request gets an answer before the connection closes. It cannot be
                // kept, because the rest of the request is still unread. Other errors, a time-out
                // included, close without an answer.
                if (error == http::error::header_limit || error == http::error::body_limit)
                    self->Answer(http::status::payload_too_large, false);
                else
                    self->Shut();
                return;
            }
            self->Handle(self->parser_->release());
        });
    }

    void Shut() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

  private:
    void Handle(http::request<http::string_body> request) {
        // Kept as a member because NewResponse and Send take the version, the keep-alive wish and
        // the method from it.
        request_ = std::move(request);
        const auto host = request_.find(http::field::host);
        // The text must match exactly, port included. A page whose own host name resolves to this
        // machine sends that name and gets 421; so does "localhost", as host holds the address in
        // numbers.
        if (host == request_.end() || host->value() != server_.host) {
            Answer(http::status::misdirected_request);
            return;
        }
        const std::string target(request_.target());
        const std::size_t question = target.find('?');
        // Cuts off the query: "/view/a.css?v=2" becomes "/view/a.css". Without a question mark the
        // whole target remains.
        const std::string path = target.substr(0, question);

        if (websocket::is_upgrade(request_)) {
            const auto origin = request_.find(http::field::origin);
            // A browser names the page's origin when it opens a WebSocket, so a page served from
            // elsewhere is refused. A request without an Origin is refused too.
            if (path != "/socket" || origin == request_.end() || origin->value() != server_.origin) {
                Answer(http::status::forbidden, false);
                return;
            }
            // The stream moves to the new session, so this one must not use it again. It starts no
            // further read and ends with the current handler.
            std::make_shared<SocketSession>(server_, std::move(stream_))->Accept(std::move(request_));
            return;
        }
        if (request_.method() != http::verb::get && request_.method() != http::verb::head) {
            Answer(http::status::method_not_allowed);
            return;
        }
        if (path == "/") {
            SendViewFile("index.html");
        } else if (path == "/favicon.ico") {
            SendViewFile("icon.svg");
        } else if (path.compare(0, 6, "/view/") == 0) {
            // Both prefixes are six characters long and are cut off before the lookup. The view's
            // names are looked up as sent; the skin's are decoded and checked first.
            SendViewFile(path.substr(6));
        } else if (path.compare(0, 6, "/skin/") == 0) {
            SendSkinFile(path.substr(6));
        } else {
            Answer(http::status::not_found);
        }
    }

    void SendViewFile(const std::string& name) {
        const BrowserViewFile* file = FindBrowserViewFile(name);
        if (!file) {
            Answer(http::status::not_found);
            return;
        }
        auto response = NewResponse(http::status::ok);
        response->set(http::field::content_type, file->contentType);
        response->body().assign(reinterpret_cast<const char*>(file->bytes), file->size);
        Send(std::move(response));
    }

    void SendSkinFile(const std::string& encoded) {
        const std::optional<std::string> name = SkinName(encoded);
        if (!name) {
            ServerLog(Logger::LevelWarning, "The browser view refused a skin file name");
            Answer(http::status::bad_request);
            return;
        }
        std::optional<std::string> bytes;
        // An exception from the handler must not leave this session, or the request would go
        // unanswered. It is logged, bytes stays empty, and the browser gets 404 as for a missing
        // file.
        try {
            bytes = server_.handlers.skinFile(StringHelper::ToWide(*name));
        } catch (...) {
            ServerLog(Logger::LevelWarning, "The browser view could not read a skin file: " + CurrentExceptionText());
        }
        if (!bytes) {
            Answer(http::status::not_found);
            return;
        }
        auto response = NewResponse(http::status::ok);
        response->set(http::field::content_type, ContentType(*name));
        response->body() = std::move(*bytes);
        Send(std::move(response));
    }

    // Gives every response the same protective headers. The type header keeps the browser from
    // guessing another type than the one sent, and "no-store" from reusing an old copy.
    std::shared_ptr<http::response<http::string_body>> NewResponse(http::status status) {
        auto response = std::make_shared<http::response<http::string_body>>(status, request_.version());
        response->set(http::field::server, "Corvane");
        response->set("Content-Security-Policy", securityPolicy);
        response->set("X-Content-Type-Options", "nosniff");
        response->set(http::field::cache_control, "no-store");
        response->set("Referrer-Policy", "no-referrer");
        response->keep_alive(request_.keep_alive());
        return response;
    }

    // Sends the status's name as a short text, "Not Found" for 404. keepAlive can only take the
    // connection away: true leaves the choice to what the request asked for.
    void Answer(http::status status, bool keepAlive = true) {
        auto response = NewResponse(status);
        response->set(http::field::content_type, "text/plain; charset=utf-8");
        response->body() = std::string(http::obsolete_reason(status)) + "\n";
        if (!keepAlive) response->keep_alive(false);
        Send(std::move(response));
    }

    void Send(std::shared_ptr<http::response<http::string_body>> response) {
        if (request_.method() == http::verb::head) {
            // The length is set while the body is still there, so the answer to HEAD names the
            // same Content-Length as GET would, and only then is the body dropped.
            response->prepare_payload();
            response->body().clear();
        } else {
            response->prepare_payload();
        }
        stream_.expires_after(requestTime);
        // The write refers to the response without owning it; the handler's copy of the pointer
        // keeps it alive until the end.
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response](beast::error_code error, std::size_t) {
                              // Another request is read only after a complete write, on a
                              // connection both sides keep, and while the server is open.
                              if (error || !response->keep_alive() || self->server_.closed) {
                                  self->Shut();
                                  return;
                              }
                              self->Read();
                          });
    }

    BrowserViewServer::State& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::request<http::string_body> request_;
};

// Takes one connection and then calls itself for the next. Start calls it before the thread
// exists; the handler runs once the context does.
void BrowserViewServer::State::Accept() {
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (closed) return;
        if (!error) {
            auto page = std::make_shared<HttpSession>(*this, std::move(socket));
            // Counted before its first read, so a connection that never sends anything also takes
            // up a place and can be dropped.
            Unproved(page);
            page->Read();
        } else {
            // Out of descriptors, say: try again a little later rather than spin.
            ServerLog(Logger::LevelWarning, "The browser view could not take a connection: " + error.message());
            retry.expires_after(std::chrono::milliseconds(100));
            retry.async_wait([this](beast::error_code) {
                if (!closed) Accept();
            });
            return;
        }
        Accept();
    });
}

// Makes room before adding, so the list never exceeds maximumUnproven. With eight living
// connections the oldest is dropped, seven remain, and the new one is the eighth.
void BrowserViewServer::State::Unproved(const std::shared_ptr<Unproven>& connection) {
    const auto gone = [](const std::weak_ptr<Unproven>& weak) { return weak.expired(); };
    unproven.erase(std::remove_if(unproven.begin(), unproven.end(), gone), unproven.end());
    if (unproven.size() >= maximumUnproven) {
        ServerLog(Logger::LevelWarning, "The browser view dropped its oldest connection without a token: too many");
        while (unproven.size() >= maximumUnproven) {
            // Drop does not change this list: handlers of the operations it cancels run later,
            // from the context.
            if (const std::shared_ptr<Unproven> oldest = unproven.front().lock()) oldest->Drop();
            unproven.pop_front();
        }
    }
    unproven.push_back(connection);
}

bool BrowserViewServer::State::Proved(const std::shared_ptr<SocketSession>& socket) {
    // Taken as a pointer to the base, to compare it with the entries, which are held by that type.
    const Unproven* const proved = socket.get();
    unproven.erase(std::remove_if(unproven.begin(), unproven.end(),
                                  [proved](const std::weak_ptr<Unproven>& weak) {
                                      const std::shared_ptr<Unproven> held = weak.lock();
                                      return !held || held.get() == proved;
                                  }),
                   unproven.end());
    // Expired entries go before the count, so browsers that have left take no place. With sixteen
    // living sockets the next is refused, and the caller closes it.
    sockets.erase(std::remove_if(sockets.begin(), sockets.end(), [](const auto& weak) { return weak.expired(); }),
                  sockets.end());
    if (sockets.size() >= maximumSockets) {
        ServerLog(Logger::LevelWarning, "The browser view refused a socket: too many at once");
        return false;
    }
    Added(socket);
    return true;
}

// Runs on the server's thread, posted by Stop. closed is set first, so that handlers still to run
// neither accept nor read on.
void BrowserViewServer::State::Close() {
    closed = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    retry.cancel();
    for (const std::weak_ptr<Unproven>& weak : unproven)
        if (std::shared_ptr<Unproven> connection = weak.lock()) connection->Drop();
    for (const std::weak_ptr<SocketSession>& weak : sockets)
        if (std::shared_ptr<SocketSession> socket = weak.lock()) socket->Close();
    unproven.clear();
    sockets.clear();
    // The loop's thread may be waiting for this dialog; an empty answer, which means cancelled,
    // lets it go on at once.
    if (dialog) {
        dialog->Answer({});
        dialog.reset();
    }
}

// Brings a newly proven socket up to date: the current snapshot first, then the open dialog, so a
// tab opened later can answer it too.
void BrowserViewServer::State::Added(const std::shared_ptr<SocketSession>& socket) {
    if (closed) {
        socket->Close();
        return;
    }
    sockets.push_back(socket);
    if (snapshot) socket->SendSnapshot(snapshot);
    if (dialog) socket->Send(std::make_shared<const std::string>(dialog->message));
}

// Called when a socket's read fails, also for one that never showed the token and matches nothing
// here. Expired entries go too, so the test below counts living sockets only.
void BrowserViewServer::State::Removed(SocketSession* socket) {
    sockets.erase(std::remove_if(sockets.begin(), sockets.end(),
                                 [socket](const std::weak_ptr<SocketSession>& weak) {
                                     const std::shared_ptr<SocketSession> held = weak.lock();
                                     return !held || held.get() == socket;
                                 }),
                  sockets.end());
    // The last browser is gone: no one will answer the dialog.
    if (sockets.empty() && dialog) {
        dialog->Answer({});
        dialog.reset();
    }
}

void BrowserViewServer::State::Broadcast(const std::shared_ptr<const std::string>& message) {
    for (const std::weak_ptr<SocketSession>& weak : sockets)
        if (std::shared_ptr<SocketSession> socket = weak.lock()) socket->Send(message);
}

// Handles one text message of a proven socket. A malformed one is logged and ignored, and the
// connection stays open.
void BrowserViewServer::State::OnMessage(const std::string& text) {
    const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    const auto field = [&message](const char* name) -> const nlohmann::json* {
        const auto found = message.find(name);
        return found == message.end() ? nullptr : &*found;
    };
    // Text that is no JSON gives a discarded value, which is no object, so one check covers both
    // cases before a field is looked up.
    const nlohmann::json* type = message.is_object() ? field("type") : nullptr;
    if (!type || !type->is_string()) {
        ServerLog(Logger::LevelWarning, "The browser view ignored a message that is no JSON object with a type");
        return;
    }
    if (*type == "action") {
        const nlohmann::json* kind = field("kind");
        const nlohmann::json* handle = field("handle");
        const nlohmann::json* value = field("value");
        const std::optional<ViewAction::Kind> known =
            kind && kind->is_string() ? ActionKind(kind->get<std::string>()) : std::nullopt;
        // A handle of 12 passes; -1, 1.5 and "12" do not. The value may be absent, null or a
        // string, and the first two leave action.value untouched.
        if (!known || !handle || !handle->is_number_unsigned() || (value && !value->is_string() && !value->is_null())) {
            ServerLog(Logger::LevelWarning, "The browser view ignored a malformed action");
            return;
        }
        ViewAction action;
        action.kind = *known;
        action.handle = handle->get<std::uint64_t>();
        if (value && value->is_string()) action.value = value->get<std::string>();
        handlers.action(action);
    } else if (*type == "dialog") {
        const nlohmann::json* id = field("id");
        const nlohmann::json* path = field("path");
        if (!id || !id->is_number_unsigned() || !path || !(path->is_string() || path->is_null())) {
            ServerLog(Logger::LevelWarning, "The browser view ignored a malformed dialog answer");
            return;
        }
        if (!dialog || dialog->id != id->get<std::uint64_t>()) return;  // answered or timed out meanwhile
        const std::string answer = path->is_string() ? path->get<std::string>() : std::string();
        // The dialog stays open after such an answer, so the browser can still send another until
        // the time-out.
        if (answer.find('\0') != std::string::npos) {
            ServerLog(Logger::LevelWarning, "The browser view ignored a dialog answer that holds NUL");
            return;
        }
        dialog->Answer(answer);
        // Sent to all proven sockets, so the prompt also closes in tabs that did not answer. The
        // id is read from the dialog, so the reset must come last.
        Broadcast(DialogClosedMessage(dialog->id));
        dialog.reset();
    } else if (*type == "window") {
        const nlohmann::json* command = field("command");
        // A command that is no string equals neither name and does nothing.
        if (command && *command == "close") handlers.close();
        if (command && *command == "restore") handlers.restore();
    } else {
        ServerLog(Logger::LevelWarning, "The browser view ignored a message of an unknown type");
    }
}

// Sets the path and the flag together under the mutex, so a waiting thread that sees answered also
// sees the matching path.
bool BrowserViewDialog::Answer(const std::string& answer) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (answered) return false;
        answered = true;
        path = answer;
    }
    // Notified after the mutex is released, so the woken thread does not have to wait for it
    // again.
    condition.notify_all();
    return true;
}

bool BrowserViewDialog::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is tested before waiting and after each wake-up, so an answer given before
    // Wait began counts, and a wake-up without one does not.
    if (condition.wait_for(lock, timeout, [this] { return answered; })) return true;
    // Done under the same lock, so an answer that comes too late finds the flag set, returns false
    // and cannot change the path the caller is about to read.
    answered = true;
    path.clear();
    return false;
}

BrowserViewServer::BrowserViewServer(const boost::asio::ip::address& address, std::uint16_t port, Handlers handlers)
    : state_(std::make_unique<State>(address, port, std::move(handlers))) {}

BrowserViewServer::~BrowserViewServer() { Stop(); }

// A second call while the thread is joinable does nothing. The pending accept gives the context
// work, without which run would return at once.
void BrowserViewServer::Start() {
    if (thread_.joinable()) return;
    state_->Accept();
    State* const state = state_.get();
    thread_ = std::thread([state] {
        for (;;) {
            try {
                state->context.run();
                return;
            } catch (...) {
                // An exception thrown by a handler leaves run but does not stop the context, so
                // the loop may call run again without a restart and the other connections go on.
                ServerLog(Logger::LevelError, "The browser view's server failed: " + CurrentExceptionText());
            }
        }
    });
}

// Must not be called from a handler, as the server's thread would then join itself. After the join
// the thread is no longer joinable, so the destructor's call returns at once.
void BrowserViewServer::Stop() {
    if (!thread_.joinable()) return;
    State* const state = state_.get();
    boost::asio::post(state->context, [state] {
        state->Close();
        // run returns without waiting for the handlers that Close cancelled; those are destroyed
        // with the context, unrun.
        state->context.stop();
    });
    thread_.join();
}

// Asks the listening socket, so it gives the port in use even when the server was made with port
// 0.
std::uint16_t BrowserViewServer::Port() const { return state_->acceptor.local_endpoint().port(); }

std::string BrowserViewServer::Origin() const { return state_->origin; }

std::string BrowserViewServer::AddressWithToken() const { return state_->origin + "/#token=" + state_->token; }

// The message is shared, not copied for each socket. A snapshot published before Start waits in
// the context until the thread runs.
void BrowserViewServer::Publish(std::shared_ptr<const std::string> snapshotMessage) {
    State* const state = state_.get();
    boost::asio::post(state->context, [state, message = std::move(snapshotMessage)] {
        state->snapshot = message;
        for (const std::weak_ptr<SocketSession>& weak : state->sockets)
            if (std::shared_ptr<SocketSession> socket = weak.lock()) socket->SendSnapshot(message);
    });
}

// Returns at once; the caller then waits on the dialog. Each path that finds no one to ask answers
// it, so that the wait does not last to its time-out.
void BrowserViewServer::Ask(std::shared_ptr<BrowserViewDialog> dialog) {
    State* const state = state_.get();
    // Without a running thread the posted work would not be done and the dialog would stay
    // unanswered.
    if (!thread_.joinable()) {
        dialog->Answer({});
        return;
    }
    boost::asio::post(state->context, [state, dialog] {
        if (state->closed || state->sockets.empty()) {
            dialog->Answer({});
            return;
        }
        // One dialog is open at a time: the thread waiting for the earlier one gets a cancelled
        // answer before the new one takes its place.
        if (state->dialog) state->dialog->Answer({});
        state->dialog = dialog;
        state->Broadcast(std::make_shared<const std::string>(dialog->message));
    });
}

void BrowserViewServer::Forget(std::shared_ptr<BrowserViewDialog> dialog) {
    State* const state = state_.get();
    boost::asio::post(state->context, [state, dialog] {
        // An answer may have cleared this dialog already, or a newer one may be open; comparing
        // pointers keeps that newer one untouched.
        if (state->dialog != dialog) return;
        state->Broadcast(DialogClosedMessage(dialog->id));
        state->dialog.reset();
    });
}

}  // namespace Detail
}  // namespace MarkupFrame
