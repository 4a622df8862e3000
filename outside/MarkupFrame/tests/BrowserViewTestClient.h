// The test's clients of the browser view's server: one HTTP request on a connection of its own, and the browser's
// WebSocket. Compiled once, apart from the tests: the client side of the WebSocket protocol is most of what
// compiling the tests cost.

#pragma once

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/error.hpp>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace MarkupFrameTest {

struct Reply {
    unsigned status = 0;
    boost::beast::http::response<boost::beast::http::string_body> response;
    std::string Header(const std::string& name) const {
        const auto found = response.find(name);
        return found == response.end() ? std::string() : std::string(found->value());
    }
};

// One request on a connection of its own; headers replace the defaults (Host: the bound address).
Reply Request(std::uint16_t port, const std::string& target, std::vector<std::pair<std::string, std::string>> headers,
              const std::string& body = std::string(), boost::beast::http::verb method = boost::beast::http::verb::get);

// The browser's socket. Next waits a while for one message.
class Socket {
  public:
    // With a token, the socket's first message is the page's hello that carries it.
    Socket(std::uint16_t port, const std::string& token, const std::string& origin,
           const std::string& target = "/socket");
    ~Socket();

    void Send(const std::string& text);
    void Send(const nlohmann::json& message) { Send(message.dump()); }

    // The next message; nothing when the socket closed (closed() then says so) or none came in time.
    std::optional<nlohmann::json> Next(std::chrono::milliseconds time = std::chrono::seconds(10));

    // The next message of the type, skipping others.
    std::optional<nlohmann::json> NextOfType(const std::string& type);

    // The next snapshot that satisfies the test, skipping others; nothing when none came in time.
    std::optional<nlohmann::json> NextSnapshot(const std::function<bool(const nlohmann::json&)>& wanted,
                                               std::chrono::milliseconds time = std::chrono::seconds(10));

    bool closed() const { return closed_; }
    bool timedOut() const { return timedOut_; }

  private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    bool closed_ = false;
    bool timedOut_ = false;
};

}  // namespace MarkupFrameTest
