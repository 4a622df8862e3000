#include "BrowserViewTestClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace MarkupFrameTest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using asio::ip::tcp;
using nlohmann::json;

Reply Request(std::uint16_t port, const std::string& target, std::vector<std::pair<std::string, std::string>> headers,
              const std::string& body, http::verb method) {
    asio::io_context context;
    beast::tcp_stream stream(context);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> request(method, target, 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    for (const auto& [name, value] : headers) {
        // An empty value drops the field, so a request can even go out without its Host.
        if (value.empty())
            request.erase(name);
        else
            request.set(name, value);
    }
    request.body() = body;
    // Writes the Content-Length. A request with an empty body gets none, whatever its method.
    if (!body.empty()) request.prepare_payload();
    request.keep_alive(false);
    http::write(stream, request);
    beast::flat_buffer buffer;
    Reply reply;
    beast::error_code error;
    http::read(stream, buffer, reply.response, error);
    // end_of_stream means the server closed before a response began; other errors throw.
    if (error && error != http::error::end_of_stream) throw beast::system_error(error);
    reply.status = reply.response.result_int();
    return reply;
}

struct Socket::Connection {
    Connection() : socket(context) {}
    // Declared before the socket that refers to it, so it is built first and destroyed last.
    asio::io_context context;
    websocket::stream<beast::tcp_stream> socket;
    beast::flat_buffer buffer;
};

Socket::Socket(std::uint16_t port, const std::string& token, const std::string& origin, const std::string& target)
    : connection_(std::make_unique<Connection>()) {
    auto& socket = connection_->socket;
    beast::get_lowest_layer(socket).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    // Has to be set before the handshake, since it edits the upgrade request as that is built.
    socket.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
        if (!origin.empty()) request.set(http::field::origin, origin);
    }));
    socket.read_message_max(16u << 20);
    socket.handshake("127.0.0.1:" + std::to_string(port), target);
    if (!token.empty()) Send(json{{"type", "hello"}, {"token", token}});
}

// Defined here because unique_ptr can delete Connection only where the type is complete.
Socket::~Socket() = default;

void Socket::Send(const std::string& text) {
    connection_->socket.text(true);
    connection_->socket.write(asio::buffer(text));
}

std::optional<json> Socket::Next(std::chrono::milliseconds time) {
    if (closed_) return std::nullopt;
    auto& [context, socket, buffer] = *connection_;
    bool done = false;
    beast::error_code error;
    // The handler writes to locals of this call, so it must have run before the function returns.
    socket.async_read(buffer, [&](beast::error_code code, std::size_t) {
        done = true;
        error = code;
    });
    // A context that ran out of work stays stopped; without this the second call would read
    // nothing.
    context.restart();
    context.run_for(time);
    if (!done) {
        // Closing cancels the read, and the second run delivers its handler. The socket cannot be
        // used after a time-out.
        beast::get_lowest_layer(socket).close();
        context.restart();
        context.run();
        closed_ = true;
        timedOut_ = true;
        return std::nullopt;
    }
    if (error) {
        closed_ = true;
        return std::nullopt;
    }
    json message = json::parse(beast::buffers_to_string(buffer.data()));
    // Reads append to the buffer, so a message left in it would be parsed again together with the
    // next.
    buffer.consume(buffer.size());
    return message;
}

// Each skipped message starts a new wait of Next's default time, so the whole call has no limit of
// its own.
std::optional<json> Socket::NextOfType(const std::string& type) {
    for (;;) {
        std::optional<json> message = Next();
        if (!message || (*message)["type"] == type) return message;
    }
}

std::optional<json> Socket::NextSnapshot(const std::function<bool(const json&)>& wanted,
                                         std::chrono::milliseconds time) {
    // One deadline covers all the skipped messages: with 10 s given and 4 s used, the next wait
    // gets 6 s.
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Running out here leaves the socket open, whereas a time-out inside Next closes it.
        if (left.count() <= 0) return std::nullopt;
        std::optional<json> message = Next(left);
        if (!message) return std::nullopt;
        if ((*message)["type"] == "snapshot" && wanted(*message)) return message;
    }
}

}  // namespace MarkupFrameTest
