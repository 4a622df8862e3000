#include "ClientConnectionDetail.h"

#include "Proxy.h"

#include "NetfilterSupport/Netfilter.h"
#include "TimeHelper/Clock.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>

#include <sys/socket.h>

#include <array>
#include <cstdio>
#include <functional>

namespace HttpProxy {

using Detail::PieceSize;

namespace {

std::string HexSize(std::size_t size) {
    char text[32];
    std::snprintf(text, sizeof text, "%zx", size);
    return text;
}

}  // namespace

void ClientConnection::DropUpstream() {
    if (upstream_) {
        error_code ignored;
        upstream_->socket().close(ignored);
    }
    upstream_.reset();
    upstreamKey_.clear();
    upstreamBuffer_.clear();
}

bool ClientConnection::ConnectUpstream(const Site& site, int& failure) {
    if (upstream_ && upstreamKey_ == site.key()) return true;
    DropUpstream();
    failure = 502;
    tcp::resolver resolver(io_);
    error_code error;
    // The system resolver bounds name resolution by its own time-outs.
    const auto results = resolver.resolve(site.host, std::to_string(site.port), error);
    if (error || results.empty()) return false;
    for (const auto& entry : results)
        if (entry.endpoint() == proxy_.Listener()) {
            failure = 403;  // the proxy itself: a loop
            return false;
        }
    upstream_.emplace(io_);
    upstream_->expires_after(proxy_.Config().connectTimeout);
    if (proxy_.Transparent()) {
        // Marked, so the redirect and the firewall let the proxy's own connection pass.
        const tcp::endpoint endpoint = results.begin()->endpoint();
        upstream_->socket().open(endpoint.protocol(), error);
        const std::uint32_t mark = NetfilterSupport::ProxyUpstreamMark;
        if (error || ::setsockopt(upstream_->socket().native_handle(), SOL_SOCKET, SO_MARK, &mark, sizeof mark) != 0) {
            DropUpstream();
            return false;
        }
        error = Await([&](auto handler) { upstream_->async_connect(endpoint, std::move(handler)); });
    } else {
        error = Await([&](auto handler) { upstream_->async_connect(results, std::move(handler)); });
    }
    if (error) {
        DropUpstream();
        return false;
    }
    upstream_->socket().set_option(tcp::no_delay(true), error);
    upstreamKey_ = site.key();
    return true;
}

template <bool isRequest, typename Source>
bool ClientConnection::ReadBody(Source& stream, beast::flat_buffer& buffer,
                                http::parser<isRequest, http::buffer_body>& parser, std::string& body,
                                std::chrono::milliseconds pause, error_code& error) {
    const std::size_t limit = proxy_.MaxBodySize();
    // Known to be too long: streamed from its first byte, nothing of it held.
    if (const auto length = parser.content_length(); length && *length > limit) return false;
    // Its room made once: growing by doubling would hold the old copy and the new one at once.
    if (const auto length = parser.content_length()) body.reserve(static_cast<std::size_t>(*length));
    std::array<char, PieceSize> piece;
    while (!parser.is_done()) {
        if (body.size() > limit) return false;
        parser.get().body().data = piece.data();
        parser.get().body().size = piece.size();
        stream.expires_after(pause);
        error = Await([&](auto handler) { http::async_read(stream, buffer, parser, std::move(handler)); });
        if (error == http::error::need_buffer) error = {};
        if (error) return false;
        body.append(piece.data(), piece.size() - parser.get().body().size);
    }
    return body.size() <= limit;
}

template <bool isRequest, typename In, typename Out>
bool ClientConnection::Relay(In& input, beast::flat_buffer& buffer, http::parser<isRequest, http::buffer_body>& parser,
                             Out& output, const std::string& head, const std::string& already,
                             std::chrono::milliseconds pause, bool& headSent) {
    const bool chunked = parser.chunked();
    auto send = [&](const char* data, std::size_t size) {
        std::array<asio::const_buffer, 3> pieces{asio::buffer(data, size), asio::const_buffer(), asio::const_buffer()};
        std::string prefix;
        if (chunked) {
            if (size == 0) return true;
            prefix = HexSize(size) + "\r\n";
            pieces = {asio::buffer(prefix), asio::buffer(data, size), asio::buffer("\r\n", 2)};
        }
        output.expires_after(pause);
        return !Await([&](auto handler) { asio::async_write(output, pieces, std::move(handler)); });
    };
    output.expires_after(pause);
    if (Await([&](auto handler) { asio::async_write(output, asio::buffer(head), std::move(handler)); })) return false;
    headSent = true;
    if (!already.empty() && !send(already.data(), already.size())) return false;
    std::array<char, PieceSize> piece;
    while (!parser.is_done()) {
        parser.get().body().data = piece.data();
        parser.get().body().size = piece.size();
        input.expires_after(pause);
        error_code error = Await([&](auto handler) { http::async_read(input, buffer, parser, std::move(handler)); });
        if (error == http::error::need_buffer) error = {};
        if (error) return false;
        if (!send(piece.data(), piece.size() - parser.get().body().size)) return false;
    }
    if (chunked) {
        output.expires_after(pause);
        if (Await([&](auto handler) { asio::async_write(output, asio::buffer("0\r\n\r\n", 5), std::move(handler)); }))
            return false;
    }
    return true;
}

template bool ClientConnection::ReadBody<true, beast::tcp_stream>(beast::tcp_stream&, beast::flat_buffer&,
                                                                  http::parser<true, http::buffer_body>&, std::string&,
                                                                  std::chrono::milliseconds, error_code&);
template bool ClientConnection::ReadBody<false, beast::tcp_stream>(beast::tcp_stream&, beast::flat_buffer&,
                                                                   http::parser<false, http::buffer_body>&,
                                                                   std::string&, std::chrono::milliseconds,
                                                                   error_code&);
template bool ClientConnection::Relay<true, beast::tcp_stream, beast::tcp_stream>(
    beast::tcp_stream&, beast::flat_buffer&, http::parser<true, http::buffer_body>&, beast::tcp_stream&,
    const std::string&, const std::string&, std::chrono::milliseconds, bool&);
template bool ClientConnection::Relay<false, beast::tcp_stream, beast::tcp_stream>(
    beast::tcp_stream&, beast::flat_buffer&, http::parser<false, http::buffer_body>&, beast::tcp_stream&,
    const std::string&, const std::string&, std::chrono::milliseconds, bool&);

bool ClientConnection::Tunnel(const std::string& toUpstream, const std::string& toClient) {
    // Both directions at once on the connection's io_context; the first side to end closes both.
    struct Pump {
        beast::tcp_stream& from;
        beast::tcp_stream& to;
        std::array<char, PieceSize> data{};
    };
    // A tunnel that carries nothing either way for its idle limit ends: idle tunnels would hold connection slots
    // for ever.
    const auto idle = proxy_.Config().tunnelIdle;
    auto last = TimeHelper::Clock::System()->Steady();
    asio::steady_timer timer(io_);
    auto closeBoth = [this, &timer] {
        timer.cancel();
        error_code ignored;
        client_.socket().close(ignored);
        if (upstream_) upstream_->socket().close(ignored);
    };
    std::function<void()> watch = [&] {
        timer.expires_at(last + idle);
        timer.async_wait([&](error_code error) {
            if (error) return;
            if (TimeHelper::Clock::System()->Steady() - last >= idle) return closeBoth();
            watch();
        });
    };
    Pump up{client_, *upstream_};
    Pump down{*upstream_, client_};
    client_.expires_never();
    upstream_->expires_never();
    std::function<void(Pump&)> pump = [&](Pump& p) {
        p.from.async_read_some(asio::buffer(p.data), [&](error_code error, std::size_t size) {
            if (error) return closeBoth();
            last = TimeHelper::Clock::System()->Steady();
            asio::async_write(p.to, asio::buffer(p.data.data(), size), [&](error_code error, std::size_t) {
                if (error) return closeBoth();
                pump(p);
            });
        });
    };
    bool failed = false;
    if (!toUpstream.empty())
        failed |=
            !!Await([&](auto handler) { asio::async_write(*upstream_, asio::buffer(toUpstream), std::move(handler)); });
    if (!toClient.empty())
        failed |=
            !!Await([&](auto handler) { asio::async_write(client_, asio::buffer(toClient), std::move(handler)); });
    if (!failed) {
        pump(up);
        pump(down);
        watch();
        io_.restart();
        io_.run();
    }
    closeBoth();
    DropUpstream();
    return false;
}

}  // namespace HttpProxy
