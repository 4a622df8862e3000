#include "HttpProxyTestSupport.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace HttpProxyTest {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

RunningProxy::RunningProxy(std::vector<uint16_t> ports, Handler handler) : handler_(std::move(handler)) {
    _BdpCallbacks callbacks{};
    callbacks.on_message = &RunningProxy::OnMessage;
    uint32_t version = BDP_INTERFACE_VERSION;
    status_ = BDP_PROXY_INIT_C(&table_, this, &callbacks, &version, ports.data(), static_cast<uint32_t>(ports.size()));
    if (status_ != BDP_SUCCESS) return;
    // The test main sets port 0 and a port file under the run's folder.
    std::ifstream file(std::getenv("CORVANE_HTTP_PROXY_PORT_FILE"));
    std::string address;
    file >> address;
    port_ = static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1)));
}

RunningProxy::~RunningProxy() { BDP_PROXY_CLEANUP_C(); }

int32_t RunningProxy::OnMessage(void* context, _BdpMessage message) {
    auto* self = static_cast<RunningProxy*>(context);
    ++self->callbacks_;
    if (self->handler_) self->handler_(self->table_, message);
    return 1;
}

std::string Exchange(unsigned short port, const std::string& bytes, int responses, bool* closed,
                     std::chrono::milliseconds deadline) {
    return ExchangeAt("127.0.0.1", port, bytes, responses, closed, deadline);
}

std::string ExchangeAt(const std::string& address, unsigned short port, const std::string& bytes, int responses,
                       bool* closed, std::chrono::milliseconds deadline) {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::make_address(address), port));
    boost::system::error_code error;
    if (!bytes.empty()) asio::write(socket, asio::buffer(bytes), error);
    std::string received;
    const auto end = std::chrono::steady_clock::now() + deadline;
    if (closed) *closed = false;
    for (;;) {
        // Stops once the wanted responses are whole.
        if (responses > 0) {
            int whole = 0;
            std::string rest = received;
            while (!rest.empty()) {
                http::response_parser<http::string_body> parser;
                parser.eager(true);
                boost::system::error_code parseError;
                const std::size_t used = parser.put(asio::buffer(rest), parseError);
                if (parseError || !parser.is_done()) break;
                ++whole;
                rest.erase(0, used);
            }
            if (whole >= responses) return received;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return received;
        pollfd watch{socket.native_handle(), POLLIN, 0};
        if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0) return received;
        char buffer[65536];
        const ssize_t got = ::recv(socket.native_handle(), buffer, sizeof buffer, 0);
        if (got <= 0) {
            if (closed) *closed = true;
            return received;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string Response::Header(const std::string& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return {};
}

Response Parse(const std::string& bytes) {
    Response response;
    if (bytes.empty()) return response;
    http::response_parser<http::string_body> parser;
    parser.eager(true);
    parser.body_limit(boost::none);
    boost::system::error_code error;
    parser.put(asio::buffer(bytes), error);
    if (error == http::error::need_more || (!error && !parser.is_done())) parser.put_eof(error);
    if (error || !parser.is_header_done()) return response;
    const auto& message = parser.get();
    response.status = message.result_int();
    for (const auto& field : message) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        response.headers.emplace_back(name, std::string(field.value()));
    }
    response.body = message.body();
    return response;
}

std::string Get(unsigned short proxyPort, const std::string& url, const std::string& extra) {
    const auto hostStart = url.find("//") + 2;
    const std::string host = url.substr(hostStart, url.find('/', hostStart) - hostStart);
    return Exchange(proxyPort, "GET " + url + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "\r\n");
}

}  // namespace HttpProxyTest
