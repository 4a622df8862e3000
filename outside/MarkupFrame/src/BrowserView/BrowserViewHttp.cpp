/*
 * Answers the browsers' HTTP requests. ServeHttp wraps a new socket in an HttpSession, which
 * loops: Read parses one request, Handle checks it and picks an answer, and Send writes that and
 * returns to Read or shuts the connection down. The handler of the pending operation owns the
 * session, since the server's state keeps only a weak pointer. A WebSocket upgrade leaves the loop
 * by handing the stream to AcceptSocket.
 */
#include "BrowserViewFiles.h"
#include "BrowserViewServerState.h"
#include "ExceptionText.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

namespace MarkupFrame {
namespace Detail {

namespace websocket = boost::beast::websocket;

namespace {

// Scripts, styles and connections come from the view's own origin only, and no page may frame the
// view. Inline script and style are refused too, so they belong in separate files.
const char* const securityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
// The time allowed for writing a response; reading a request is bounded by unprovenTime.
constexpr std::chrono::seconds requestTime(30);

int HexDigit(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// Undoes escapes once: "%2e" becomes 2 * 16 + 14 = 46, a dot, while "%252e" becomes the text "%2e"
// and stays so. A cut-off or non-hex escape makes the whole text invalid.
std::optional<std::string> PercentDecoded(const std::string& text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded += text[index];
            continue;
        }
        if (index + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[index + 1]);
        const int low = HexDigit(text[index + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        index += 2;
    }
    return decoded;
}

// A skin file's name as a request names it: relative, without "..", NUL, backslash or empty parts.
std::optional<std::string> SkinName(const std::string& encoded) {
    // Decoding comes before the checks, so that escapes cannot hide a part: "%2e%2e/a" becomes
    // "../a" and is refused.
    const std::optional<std::string> name = PercentDecoded(encoded);
    if (!name || name->empty() || name->front() == '/' || name->find('\0') != std::string::npos ||
        name->find('\\') != std::string::npos)
        return std::nullopt;
    std::size_t start = 0;
    for (;;) {
        // The last part has no slash after it, so min turns npos into the name's length. In
        // "img/a.png" the parts end at 3 and at 9, the size; "img/" leaves an empty last part and
        // is refused.
        const std::size_t end = std::min(name->find('/', start), name->size());
        const std::string part = name->substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        if (end == name->size()) return name;
        start = end + 1;
    }
}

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
    // A skin's HTML goes out as plain text, so that it cannot run as a page of the view's origin.
    if (extension == "htm" || extension == "html") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

}  // namespace

// One HTTP connection: the checks, the shell page, the view's and the skin's files, and the upgrade to a
// WebSocket. Server's thread.
class HttpSession : public Unproven, public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(BrowserViewServer::State& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {}

    void Drop() override { Shut(); }

    // A parser serves one message only, so each read makes a new one and sets its limits again.
    // The deadline also covers waiting, so an idle kept-alive connection ends after unprovenTime.
    void Read() {
        parser_.emplace();
        parser_->header_limit(BrowserViewServer::maximumHeaderBytes);
        parser_->body_limit(BrowserViewServer::maximumBodyBytes);
        stream_.expires_after(unprovenTime);
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) {
                // An oversized request gets an answer, but the connection then closes, since the
                // unread rest would be taken for the next request.
                if (error == http::error::header_limit || error == http::error::body_limit)
                    self->Answer(http::status::payload_too_large, false);
                else
                    self->Shut();
                return;
            }
            self->Handle(self->parser_->release());
        });
    }

    // Closing makes a pending operation finish with an error, and its handler may call Shut again,
    // so a failed shutdown is ignored.
    void Shut() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

  private:
    void Handle(http::request<http::string_body> request) {
        request_ = std::move(request);
        const auto host = request_.find(http::field::host);
        if (host == request_.end() || host->value() != server_.host) {
            Answer(http::status::misdirected_request);
            return;
        }
        const std::string target(request_.target());
        const std::size_t question = target.find('?');
        const std::string path = target.substr(0, question);

        if (websocket::is_upgrade(request_)) {
            // Browsers let a page of any site open a WebSocket here, but they name that page's
            // origin, so it is compared.
            const auto origin = request_.find(http::field::origin);
            if (path != "/socket" || origin == request_.end() || origin->value() != server_.origin) {
                Answer(http::status::forbidden, false);
                return;
            }
            // The stream and the request are moved out, so nothing may use them in this session
            // afterwards.
            AcceptSocket(server_, std::move(stream_), std::move(request_));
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
        // An exception must not leave the read handler; it is logged, and the empty bytes then
        // give a 404.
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

    std::shared_ptr<http::response<http::string_body>> NewResponse(http::status status) {
        auto response = std::make_shared<http::response<http::string_body>>(status, request_.version());
        response->set(http::field::server, "Corvane");
        response->set("Content-Security-Policy", securityPolicy);
        response->set("X-Content-Type-Options", "nosniff");
        // The browser fetches the files anew each time, so a tab mixes in none from an earlier
        // build.
        response->set(http::field::cache_control, "no-store");
        response->set("Referrer-Policy", "no-referrer");
        response->keep_alive(request_.keep_alive());
        return response;
    }

    void Answer(http::status status, bool keepAlive = true) {
        auto response = NewResponse(status);
        response->set(http::field::content_type, "text/plain; charset=utf-8");
        response->body() = std::string(http::obsolete_reason(status)) + "\n";
        if (!keepAlive) response->keep_alive(false);
        Send(std::move(response));
    }

    void Send(std::shared_ptr<http::response<http::string_body>> response) {
        // A HEAD answer states the length of the body it omits, so prepare_payload must run before
        // the body is cleared.
        if (request_.method() == http::verb::head) {
            response->prepare_payload();
            response->body().clear();
        } else {
            response->prepare_payload();
        }
        stream_.expires_after(requestTime);
        // async_write only refers to the response, so the handler holds it alive. The next read
        // waits for this write, which keeps answers in request order.
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response](beast::error_code error, std::size_t) {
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

// The session is registered before its first read, so it counts toward maximumUnproven at once and
// may push out the oldest connection.
void ServeHttp(BrowserViewServer::State& server, tcp::socket socket) {
    auto page = std::make_shared<HttpSession>(server, std::move(socket));
    server.Unproved(page);
    page->Read();
}

}  // namespace Detail
}  // namespace MarkupFrame
