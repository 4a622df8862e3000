#pragma once

#include "Message.h"
#include "VendorSdk/HttpProxy.h"

#include "NetfilterSupport/OwnerLookup.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>

#include <functional>
#include <optional>
#include <string>

namespace HttpProxy {

class Proxy;

// How the body of a message goes out after its head: with its length, in chunks, until the connection closes, or
// none of its own (the head keeps the site's length: answers to HEAD, 204, 304, and streamed bodies of known length).
enum class Framing { Length, Chunked, UntilClose, None };

// One client connection: reads its requests one after the other (pipelined requests are answered in order), offers
// each request and its answer to the message callback, and forwards to the site over an upstream connection kept
// alive for the next request to the same site.
//
// Threads: Serve runs on the connection's own thread, which runs the connection's io_context for each step, so that
// every read, write and connect is bounded by its time limit. Stop may be called from any thread: it posts the
// closing of both sockets to that io_context.
class ClientConnection {
  public:
    ClientConnection(Proxy& proxy, boost::asio::ip::tcp::socket&& client);
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Serves the client until its connection ends; `over` is called once the connection is done with, before the
    // client can see its end.
    void Serve(const std::function<void()>& over);
    void Stop();

    // The connection record of entry 18, with the client's program found on first use.
    const _BdpConnection& Record();
    // The client's connection as its program sees it.
    NetfilterSupport::Flow ClientFlow() const;

  private:
    using Parser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;
    using ResponseParser = boost::beast::http::response_parser<boost::beast::http::buffer_body>;

    struct Site {
        std::string host;
        unsigned short port = 0;
        std::string key() const { return host + ":" + std::to_string(port); }
    };

    template <typename Operation>
    boost::system::error_code Await(Operation&& operation);

    template <typename Operation>
    std::size_t Await(Operation&& operation, boost::system::error_code* error);
    // Reads until the buffer holds a whole head block, at most 64 KiB, and copies it to `head` (the parser then
    // reads it from the buffer): the parser's field list does not keep the received order.
    template <typename Source>
    boost::system::error_code ReadHead(Source& stream, boost::beast::flat_buffer& buffer, std::string& head);

    bool ServeOne();
    bool Refuse(int status, const char* reason, bool close);
    bool WriteRaw(const std::string& bytes);
    // Relays both directions blind until either side ends, after sending what each side has pending.
    bool Tunnel(const std::string& toUpstream, const std::string& toClient);
    bool ConnectUpstream(const Site& site, int& failure);
    void DropUpstream();

    // Reads the rest of a message's body into `body` up to the limit; true when it all fit. The parser's body
    // buffer is left for the streaming that follows when it did not. Sets `error` on a read failure.
    template <bool isRequest, typename Source>
    bool ReadBody(Source& stream, boost::beast::flat_buffer& buffer,
                  boost::beast::http::parser<isRequest, boost::beast::http::buffer_body>& parser, std::string& body,
                  std::chrono::milliseconds pause, boost::system::error_code& error);
    // Sends a header that the parser still reads the body of, then the bytes read so far, then the rest as it comes.
    template <bool isRequest, typename In, typename Out>
    bool Relay(In& input, boost::beast::flat_buffer& buffer,
               boost::beast::http::parser<isRequest, boost::beast::http::buffer_body>& parser, Out& output,
               const std::string& head, const std::string& already, std::chrono::milliseconds pause, bool& headSent);

    // The head of a message as the proxy sends it: its own framing and connection headers.
    std::string Render(const Message& message, bool isRequest, const std::string& target, Framing framing,
                       bool keepAlive, bool upgrade) const;

    Proxy& proxy_;
    boost::asio::io_context io_;
    boost::beast::tcp_stream client_;
    boost::beast::flat_buffer clientBuffer_;
    std::optional<boost::beast::tcp_stream> upstream_;
    boost::beast::flat_buffer upstreamBuffer_;
    std::string upstreamKey_;
    // Transparent connections: the address the client's program connected to.
    std::optional<boost::asio::ip::tcp::endpoint> original_;
    boost::asio::ip::tcp::endpoint peer_;
    // The connection ends with a refusal: what the client still sends is drained before it is closed.
    bool refused_ = false;

    bool recordFilled_ = false;
    _BdpConnection record_{};
    std::u16string program_;
};

}  // namespace HttpProxy
