#include "ClientConnectionDetail.h"

#include "Inflate.h"
#include "Proxy.h"

#include "NetfilterSupport/RedirectTable.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/url/parse.hpp>

#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace HttpProxy {

using Detail::PieceSize;

namespace {

constexpr std::size_t HeaderLimit = 64 * 1024;
constexpr std::size_t ChunkExtensionLimit = 4096;

// Headers that belong to one hop: the proxy writes its own framing and connection headers.
bool HopByHop(const std::string& name) {
    for (const char* hop : {"Connection", "Keep-Alive", "Proxy-Connection", "Transfer-Encoding", "Content-Length", "TE",
                            "Trailer", "Upgrade", "Proxy-Authorization", "Expect"})
        if (SameName(name, hop)) return true;
    return false;
}

const char* ReasonOf(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Error";
    }
}

bool Ended(const error_code& error) {
    return error == http::error::end_of_stream || error == asio::error::eof || error == beast::error::timeout ||
           error == asio::error::operation_aborted || error == asio::error::connection_reset ||
           error == asio::error::bad_descriptor || error == http::error::partial_message;
}

// The headers as the parser decided them, in their received spelling; headers of one name stay in their received
// order (the parser keeps them together, which the order of different names may not tell anyone).
template <typename Fields>
std::vector<std::pair<std::string, std::string>> HeadersOf(const Fields& fields) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (const auto& field : fields) headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    return headers;
}

// Line ends and folds that the proxy and the site could read two ways: a bare LF, a line folded onto the one
// before. Checked over the head block, before the parser sees it.
error_code AmbiguousHead(std::string_view head) {
    for (std::size_t at = 0; (at = head.find('\n', at)) != std::string_view::npos; ++at) {
        if (at == 0 || head[at - 1] != '\r') return http::error::bad_line_ending;
        if (at + 1 < head.size() && (head[at + 1] == ' ' || head[at + 1] == '\t')) return http::error::bad_field;
    }
    return {};
}

// The transfer codings of a request, all its Transfer-Encoding fields read as one list: only "chunked", once and
// last, frames a body the proxy can read as the site will. 0 when it is so, else the status to refuse with: 400
// when the body's end cannot be known (the last coding is not chunked), 501 for a coding the proxy does not apply.
template <typename Fields>
int TransferCodingRefusal(const Fields& fields) {
    std::vector<std::string> codings;
    for (const auto& field : fields) {
        if (field.name() != http::field::transfer_encoding) continue;
        const std::string value(field.value());
        std::size_t at = 0;
        while (at <= value.size()) {
            const std::size_t comma = std::min(value.find(',', at), value.size());
            std::string coding = value.substr(at, comma - at);
            const auto first = coding.find_first_not_of(" \t");
            const auto last = coding.find_last_not_of(" \t");
            coding = first == std::string::npos ? std::string() : coding.substr(first, last - first + 1);
            if (!coding.empty()) codings.push_back(coding);
            at = comma + 1;
        }
    }
    if (codings.empty()) return 0;
    if (!beast::iequals(codings.back(), "chunked")) return 400;
    for (std::size_t i = 0; i + 1 < codings.size(); ++i)
        if (beast::iequals(codings[i], "chunked")) return 400;
    return codings.size() == 1 ? 0 : 501;
}

// Bytes of the proxy's memory budget held by one exchange, given back when it ends.
class Reservation {
  public:
    explicit Reservation(Proxy& proxy) : proxy_(proxy) {}
    ~Reservation() { proxy_.Release(bytes_); }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    // Waits up to `wait` for room; false when there was none.
    bool Take(std::uint64_t bytes, std::chrono::milliseconds wait) {
        if (bytes == 0) return true;
        if (!proxy_.Reserve(bytes, TimeHelper::Clock::System()->Steady() + wait)) return false;
        bytes_ += bytes;
        return true;
    }
    void Give() {
        proxy_.Release(bytes_);
        bytes_ = 0;
    }

  private:
    Proxy& proxy_;
    std::uint64_t bytes_ = 0;
};

// The most that holding a message's body for the check may cost: nothing when it has none or is too long to be
// held (it is streamed), else its length or, unknown, the limit and one piece read beyond it; a body to be decoded
// holds its decoded form (at most the limit) beside it.
template <bool isRequest>
std::uint64_t HeldBytes(const http::parser<isRequest, http::buffer_body>& parser, std::uint64_t limit, bool decodes) {
    if (parser.is_done()) return 0;
    std::uint64_t bytes = limit + PieceSize;
    if (const auto length = parser.content_length()) {
        if (*length > limit) return 0;
        bytes = *length;
    }
    return decodes ? bytes + limit : bytes;
}

}  // namespace

ClientConnection::ClientConnection(Proxy& proxy, tcp::socket&& client) : proxy_(proxy), client_(io_) {
    error_code ignored;
    peer_ = client.remote_endpoint(ignored);
    const auto protocol = client.local_endpoint(ignored).protocol();
    client_.socket().assign(protocol, client.release());
    // Each head and each held message goes out in one write; nothing is gained by holding small segments back.
    client_.socket().set_option(tcp::no_delay(true), ignored);
}

ClientConnection::~ClientConnection() = default;

template <typename Source>
error_code ClientConnection::ReadHead(Source& stream, beast::flat_buffer& buffer, std::string& head) {
    // Leading empty lines before a request line are allowed.
    for (;;) {
        const std::string_view data(static_cast<const char*>(buffer.data().data()), buffer.size());
        std::size_t skip = 0;
        while (data.compare(skip, 2, "\r\n") == 0) skip += 2;
        const std::size_t end = data.find("\r\n\r\n", skip);
        // What is read of the head so far: a bare LF ends the matter before the head does.
        const error_code ambiguous =
            AmbiguousHead(data.substr(skip, end == std::string_view::npos ? std::string_view::npos : end + 4 - skip));
        if (ambiguous) {
            // Something came: the caller must not take this for a connection the peer closed unused.
            head.assign(data.substr(skip));
            return ambiguous;
        }
        if (end != std::string_view::npos) {
            head.assign(data.substr(skip, end + 4 - skip));
            return {};
        }
        if (data.size() > HeaderLimit) return http::error::header_limit;
        error_code error;
        const std::size_t got =
            Await([&](auto handler) { stream.async_read_some(buffer.prepare(16 * 1024), std::move(handler)); }, &error);
        if (error) return error;
        buffer.commit(got);
    }
}

void ClientConnection::Stop() {
    asio::post(io_, [this] {
        error_code ignored;
        client_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        client_.socket().close(ignored);
        if (upstream_) upstream_->socket().close(ignored);
    });
}

void ClientConnection::Serve(const std::function<void()>& over) {
    if (proxy_.Transparent()) {
        sockaddr_in listener{};
        if (proxy_.Listener().address().is_v4()) {
            listener.sin_addr.s_addr = htonl(proxy_.Listener().address().to_v4().to_uint());
            listener.sin_port = htons(proxy_.Listener().port());
        }
        sockaddr_in destination{};
        // A program that names the listener itself would send its traffic out as the proxy's, past its own
        // firewall rules: while the proxy is transparent it serves only redirected connections.
        if (NetfilterSupport::RedirectedDestination(client_.socket().native_handle(), listener, destination))
            original_ =
                tcp::endpoint(asio::ip::address_v4(ntohl(destination.sin_addr.s_addr)), ntohs(destination.sin_port));
    }
    // Each user gets a share of the connection slots, so one user's connections (idle tunnels, say) cannot take
    // them all. A connection whose owner is not found counts as one unknown user.
    const auto socket = proxy_.Owners().Socket(ClientFlow());
    const std::int64_t user = socket ? static_cast<std::int64_t>(socket->second) : -1;
    const bool admitted = proxy_.Admit(user);
    if (!admitted) Refuse(503, ReasonOf(503), true);
    try {
        if (admitted && (!proxy_.Transparent() || original_))
            while (!proxy_.Stopping() && ServeOne()) {
            }
    } catch (const std::exception&) {
        // The parser's field list refuses some input by throwing (a trailer value beyond its 64 KiB fields, say):
        // bad input, answered as such, never the end of the service.
        Refuse(400, ReasonOf(400), true);
    }
    DropUpstream();
    // The connection's slots are given back before the client sees the end: a client that connects again as soon
    // as its last connection closed must not find them still taken by that connection.
    if (admitted) proxy_.Leave(user);
    over();
    // Closed here, not when the proxy reaps the finished connection: the client sees the end at once. A refused
    // client may still be sending its request: closing with its bytes unread would reset the connection and destroy
    // the answer before it is read, so the proxy reads on and discards them before it closes.
    error_code ignored;
    if (refused_ && !proxy_.Stopping()) {
        proxy_.Drain(client_.socket().release(ignored));
    } else {
        client_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        client_.socket().close(ignored);
    }
}

bool ClientConnection::WriteRaw(const std::string& bytes) {
    client_.expires_after(proxy_.Config().siteTimeout);
    return !Await([&](auto handler) { asio::async_write(client_, asio::buffer(bytes), std::move(handler)); });
}

bool ClientConnection::Refuse(int status, const char* reason, bool close) {
    if (close) refused_ = true;
    const std::string body = std::to_string(status) + " " + reason + "\n";
    WriteRaw("HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/plain\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\nConnection: " + (close ? "close" : "keep-alive") + "\r\n\r\n" + body);
    return !close;
}

std::string ClientConnection::Render(const Message& message, bool isRequest, const std::string& target, Framing framing,
                                     bool keepAlive, bool upgrade) const {
    std::string head;
    const std::string version = message.version == 10 ? "HTTP/1.0" : "HTTP/1.1";
    if (isRequest)
        head = message.method + " " + target + " " + version + "\r\n";
    else
        head = version + " " + std::to_string(message.status) + " " + message.reason + "\r\n";
    for (const auto& [name, value] : message.headers) {
        if (isRequest && SameName(name, "Accept-Encoding")) continue;
        // A message without a body of its own (an answer to HEAD, 204, 304) keeps the site's length.
        if (framing == Framing::None && SameName(name, "Content-Length")) {
            head += name + ": " + value + "\r\n";
            continue;
        }
        if (upgrade && SameName(name, "Upgrade")) {
            head += name + ": " + value + "\r\n";
            continue;
        }
        if (HopByHop(name)) continue;
        head += name + ": " + value + "\r\n";
    }
    if (framing == Framing::Length) head += "Content-Length: " + std::to_string(message.body.size()) + "\r\n";
    if (framing == Framing::Chunked) head += "Transfer-Encoding: chunked\r\n";
    if (upgrade)
        head += "Connection: Upgrade\r\n";
    else
        head += std::string("Connection: ") + (keepAlive ? "keep-alive" : "close") + "\r\n";
    head += "\r\n";
    return head;
}

NetfilterSupport::Flow ClientConnection::ClientFlow() const {
    NetfilterSupport::Flow flow;
    flow.protocol = IPPROTO_TCP;
    auto fill = [](NetfilterSupport::Endpoint& to, const tcp::endpoint& from) {
        to.port = from.port();
        if (from.address().is_v4()) {
            to.family = AF_INET;
            const auto bytes = from.address().to_v4().to_bytes();
            std::copy(bytes.begin(), bytes.end(), to.address.begin());
        } else {
            to.family = AF_INET6;
            const auto bytes = from.address().to_v6().to_bytes();
            std::copy(bytes.begin(), bytes.end(), to.address.begin());
        }
    };
    // The client's socket as its program sees it: its own end, and the site (transparent) or the listener.
    fill(flow.local, peer_);
    fill(flow.remote, original_ ? *original_ : proxy_.Listener());
    return flow;
}

const _BdpConnection& ClientConnection::Record() {
    if (recordFilled_) return record_;
    recordFilled_ = true;
    const NetfilterSupport::Flow flow = ClientFlow();
    std::copy(flow.local.address.begin(), flow.local.address.end(), record_.client_address);
    record_.client_family = flow.local.family;
    record_.client_port = peer_.port();
    if (const auto owner = proxy_.Owners().Find(flow)) {
        record_.client_pid = owner->pid;
        program_ = StringHelper::ToUtf16(StringHelper::ToWide(owner->program));
    }
    record_.program = program_.c_str();
    return record_;
}

bool ClientConnection::ServeOne() {
    const Settings& settings = proxy_.Config();
    Parser parser;
    parser.header_limit(HeaderLimit);
    parser.body_limit(boost::none);  // bodies over the limit are streamed, not held
    // Long chunk extensions serve no client and hide smuggled bytes.
    auto chunkHeader = [](std::uint64_t, beast::string_view extensions, error_code& error) {
        if (extensions.size() > ChunkExtensionLimit) error = http::error::bad_chunk_extension;
    };
    parser.on_chunk_header(chunkHeader);
    client_.expires_after(settings.headTimeout);
    std::string head;
    error_code error = ReadHead(client_, clientBuffer_, head);
    if (!error)
        error =
            Await([&](auto handler) { http::async_read_header(client_, clientBuffer_, parser, std::move(handler)); });
    if (error) {
        if (Ended(error)) return false;
        if (error == http::error::header_limit) return Refuse(431, ReasonOf(431), true);
        return Refuse(400, ReasonOf(400), true);
    }
    auto& request = parser.get();
    // A length next to a transfer coding is the shape of request smuggling: the two framings disagree.
    if (request.count(http::field::content_length) && request.count(http::field::transfer_encoding))
        return Refuse(400, ReasonOf(400), true);
    if (const int refusal = TransferCodingRefusal(request)) return Refuse(refusal, ReasonOf(refusal), true);
    const std::string method(request.method_string());
    const std::string received(request.target());

    Site site;
    std::string target = received;
    if (original_) {
        // Transparent: the site is where the program connected, never what its Host header says.
        site.host = original_->address().to_string();
        site.port = original_->port();
    } else if (request.method() == http::verb::connect) {
        const auto colon = received.rfind(':');
        site.host = received.substr(0, colon);
        if (colon == std::string::npos || received.substr(colon + 1) != "443" || site.host.empty())
            return Refuse(403, ReasonOf(403), true);  // tunnels only to 443: the proxy is no open relay
        site.port = 443;
        int failure = 502;
        if (!ConnectUpstream(site, failure)) return Refuse(failure, ReasonOf(failure), true);
        std::string pending(static_cast<const char*>(clientBuffer_.data().data()), clientBuffer_.size());
        clientBuffer_.clear();
        return Tunnel(pending, "HTTP/1.1 200 Connection established\r\n\r\n");
    } else {
        const auto uri = boost::urls::parse_absolute_uri(received);
        if (!uri) return Refuse(400, ReasonOf(400), true);
        if (uri->scheme_id() != boost::urls::scheme::http) return Refuse(501, ReasonOf(501), true);
        const auto host = uri->encoded_host_address();
        site.host.assign(host.data(), host.size());
        site.port = uri->has_port() ? uri->port_number() : 80;
        if (site.host.empty() || (uri->has_port() && site.port == 0)) return Refuse(400, ReasonOf(400), true);
        const auto path = uri->encoded_path();
        target.assign(path.data(), path.size());
        if (target.empty()) target = "/";
        if (uri->has_query()) {
            const auto query = uri->encoded_query();
            target += "?" + std::string(query.data(), query.size());
        }
    }

    // Room for the body to be held is made first, before the client is asked for it: a request that finds none
    // within the body pause is refused, so the memory of many connections at once stays within the budget.
    Reservation requestRoom(proxy_);
    if (!requestRoom.Take(HeldBytes(parser, proxy_.MaxBodySize(), false), settings.bodyPause))
        return Refuse(503, ReasonOf(503), true);
    if (!parser.is_done() && beast::iequals(request[http::field::expect], "100-continue") &&
        !WriteRaw("HTTP/1.1 100 Continue\r\n\r\n"))
        return false;
    std::string body;
    const bool held = ReadBody(client_, clientBuffer_, parser, body, settings.bodyPause, error);
    if (error) return Ended(error) ? false : Refuse(400, ReasonOf(400), true);
    const bool clientKeepAlive = request.keep_alive();
    const bool upgrade = request.count(http::field::upgrade) != 0;

    Message message;
    message.kind = BDP_MESSAGE_REQUEST;
    message.method = method;
    message.target = received;
    message.version = request.version() == 10 ? 10 : 11;
    message.headers = HeadersOf(request);
    message.bodyOffered = held && !body.empty();
    if (held) message.body = std::move(body);
    message.destination = site.key();
    message.connection = this;
    const bool intercept = proxy_.Intercepts(site.port);
    if (intercept && !proxy_.Deliver(message)) return false;

    if (message.autoResponse) {
        const Message& answer = *message.autoResponse;
        const bool keepAlive = clientKeepAlive && held;
        const Framing framing = method == "HEAD" ? Framing::None : Framing::Length;
        WriteRaw(Render(answer, false, {}, framing, keepAlive, false) + (framing == Framing::None ? "" : answer.body));
        return keepAlive;
    }

    // A kept-alive connection that the site closed meanwhile fails at once: a held request is sent once more, on a
    // new connection.
    std::optional<ResponseParser> responseParser;
    std::string responseHead;
    for (int attempt = 0;; ++attempt) {
        const bool reused = upstream_ && upstreamKey_ == site.key();
        int failure = 502;
        if (!ConnectUpstream(site, failure)) return Refuse(failure, ReasonOf(failure), !held || !clientKeepAlive);
        bool headSent = false;
        if (held) {
            const std::string outHead = Render(message, true, target, Framing::Length, true, upgrade);
            const std::array<asio::const_buffer, 2> bytes{asio::buffer(outHead), asio::buffer(message.body)};
            upstream_->expires_after(settings.siteTimeout);
            if (Await([&](auto handler) { asio::async_write(*upstream_, bytes, std::move(handler)); })) {
                DropUpstream();
                if (reused && attempt == 0) continue;
                return Refuse(502, ReasonOf(502), !clientKeepAlive);
            }
        } else {
            // The streamed body keeps the client's framing: its length header as received, or chunks. A body the
            // callback replaced is not honoured here: the client's bytes are on their way.
            const std::string outHead =
                Render(message, true, target, parser.chunked() ? Framing::Chunked : Framing::None, true, upgrade);
            if (!Relay(client_, clientBuffer_, parser, *upstream_, outHead, body, settings.bodyPause, headSent)) {
                DropUpstream();
                return headSent ? false : Refuse(502, ReasonOf(502), true);
            }
        }
        responseParser.emplace();
        responseParser->header_limit(HeaderLimit);
        responseParser->body_limit(boost::none);
        if (method == "HEAD") responseParser->skip(true);
        upstream_->expires_after(settings.siteTimeout);
        responseHead.clear();
        error = ReadHead(*upstream_, upstreamBuffer_, responseHead);
        if (!error)
            error = Await([&](auto handler) {
                http::async_read_header(*upstream_, upstreamBuffer_, *responseParser, std::move(handler));
            });
        if (!error) break;
        DropUpstream();
        if (reused && held && attempt == 0 && responseHead.empty() && error != beast::error::timeout) continue;
        const int status = error == beast::error::timeout ? 504 : 502;
        return Refuse(status, ReasonOf(status), !held || !clientKeepAlive);
    }
    auto& response = responseParser->get();
    const int status = response.result_int();
    if (status == 101 && upgrade) {
        Message answer;
        answer.kind = BDP_MESSAGE_RESPONSE;
        answer.status = status;
        answer.reason = std::string(response.reason());
        answer.headers = HeadersOf(responseParser->get());
        std::string pending(static_cast<const char*>(upstreamBuffer_.data().data()), upstreamBuffer_.size());
        upstreamBuffer_.clear();
        std::string toUpstream(static_cast<const char*>(clientBuffer_.data().data()), clientBuffer_.size());
        clientBuffer_.clear();
        return Tunnel(toUpstream, Render(answer, false, {}, Framing::None, false, true) + pending);
    }
    // The request's body is no longer needed once the site answered (the response's check sees the request without
    // it): its room goes back first, so connections holding requests never wait on each other for their responses'.
    std::string().swap(message.body);
    message.bodyOffered = false;
    requestRoom.Give();
    // A response to be held for the check that finds no room is answered with an error, never sent on unchecked.
    const std::string coding(response[http::field::content_encoding]);
    const bool encoded =
        beast::iequals(coding, "gzip") || beast::iequals(coding, "x-gzip") || beast::iequals(coding, "deflate");
    Reservation responseRoom(proxy_);
    if (!responseRoom.Take(HeldBytes(*responseParser, proxy_.MaxBodySize(), encoded), settings.bodyPause)) {
        DropUpstream();
        return Refuse(503, ReasonOf(503), true);
    }
    std::string responseBody;
    const bool responseHeld =
        ReadBody(*upstream_, upstreamBuffer_, *responseParser, responseBody, settings.siteTimeout, error);
    if (error) {
        DropUpstream();
        const int failed = error == beast::error::timeout ? 504 : 502;
        return Refuse(failed, ReasonOf(failed), !clientKeepAlive);
    }

    Message answer;
    answer.kind = BDP_MESSAGE_RESPONSE;
    answer.status = status;
    answer.reason = std::string(response.reason());
    answer.version = 11;
    answer.headers = HeadersOf(responseParser->get());
    answer.request = &message;
    answer.destination = site.key();
    answer.connection = this;
    bool decoded = responseHeld;
    if (responseHeld) {
        if (encoded) {
            std::string plain;
            // Decoded only up to the limit: beyond it the body goes on as the site sent it, not offered.
            decoded = Inflate(responseBody, proxy_.MaxBodySize(), plain);
            if (decoded) {
                responseBody.swap(plain);
                answer.headers.erase(
                    std::remove_if(answer.headers.begin(), answer.headers.end(),
                                   [](const auto& h) { return SameName(h.first, "Content-Encoding"); }),
                    answer.headers.end());
            }
        }
        answer.bodyOffered = decoded && !responseBody.empty();
        answer.body = std::move(responseBody);
    }
    if (intercept && !proxy_.Deliver(answer)) return false;

    const bool noBody = method == "HEAD" || status / 100 == 1 || status == 204 || status == 304;
    const bool untilClose = !noBody && !responseParser->chunked() && !responseParser->content_length();
    const bool keepAlive = clientKeepAlive && (responseHeld || answer.bodyChanged || !untilClose);
    if (!response.keep_alive() || untilClose) {
        // The site ends this connection: the next request opens a new one.
    }
    bool sent = false;
    if (responseHeld || answer.bodyChanged) {
        const bool withBody = !noBody || answer.bodyChanged;
        const std::string outHead =
            Render(answer, false, {}, withBody ? Framing::Length : Framing::None, keepAlive, false);
        const std::array<asio::const_buffer, 2> bytes{asio::buffer(outHead),
                                                      withBody ? asio::buffer(answer.body) : asio::const_buffer()};
        client_.expires_after(settings.siteTimeout);
        sent = !Await([&](auto handler) { asio::async_write(client_, bytes, std::move(handler)); });
        if (!response.keep_alive() || untilClose || !responseParser->is_done()) DropUpstream();
        return sent && keepAlive;
    }
    // Over the limit: streamed as it comes, in the site's own framing.
    const Framing framing = responseParser->chunked() ? Framing::Chunked
                            : untilClose              ? Framing::UntilClose
                                                      : Framing::Length;
    const std::string outHead = Render(answer, false, {}, framing == Framing::Length ? Framing::None : framing,
                                       framing != Framing::UntilClose && keepAlive, false);
    bool headSent2 = false;
    const bool streamed = Relay(*upstream_, upstreamBuffer_, *responseParser, client_, outHead, responseBody,
                                settings.siteTimeout, headSent2);
    if (!streamed || !response.keep_alive() || untilClose) DropUpstream();
    // A site that breaks off after the head was sent leaves the client a cut message: closing tells it so.
    if (!streamed) return headSent2 ? false : Refuse(502, ReasonOf(502), true);
    return framing != Framing::UntilClose && keepAlive;
}

}  // namespace HttpProxy
