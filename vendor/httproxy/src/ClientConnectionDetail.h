// The client connection's parts that its two files share, private to the proxy. Its members are compiled in two
// files (the requests and their answers; the site's connection, the bodies' reading and relaying and the tunnels): in
// one, their composed operations took about 20 s of processor time to compile, the product's longest step; apart,
// about half of that each.

#pragma once

#include "ClientConnection.h"

#include <boost/asio/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstddef>
#include <string>

namespace HttpProxy {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace Detail {

// The most one read of a body takes.
constexpr std::size_t PieceSize = 64 * 1024;

// The completions that Await hands to the operations, one type for all the steps: the steps that start the same
// composed operation (a write of one buffer, a read of a request's body) share one compiled copy of it.
struct ResultCompletion {
    error_code* result;
    template <typename... Rest>
    void operator()(error_code error, Rest&&...) const {
        *result = error;
    }
};

struct SizeCompletion {
    error_code* result;
    std::size_t* size;
    void operator()(error_code error, std::size_t transferred) const {
        *result = error;
        *size = transferred;
    }
};

}  // namespace Detail

template <typename Operation>
error_code ClientConnection::Await(Operation&& operation) {
    error_code result = asio::error::would_block;
    operation(Detail::ResultCompletion{&result});
    io_.restart();
    io_.run();
    return result;
}

template <typename Operation>
std::size_t ClientConnection::Await(Operation&& operation, error_code* error) {
    *error = asio::error::would_block;
    std::size_t size = 0;
    operation(Detail::SizeCompletion{error, &size});
    io_.restart();
    io_.run();
    return size;
}

// The bodies' reading and relaying, compiled once in the relay's file for the streams the connection has.
extern template bool ClientConnection::ReadBody<true, beast::tcp_stream>(beast::tcp_stream&, beast::flat_buffer&,
                                                                         http::parser<true, http::buffer_body>&,
                                                                         std::string&, std::chrono::milliseconds,
                                                                         error_code&);
extern template bool ClientConnection::ReadBody<false, beast::tcp_stream>(beast::tcp_stream&, beast::flat_buffer&,
                                                                          http::parser<false, http::buffer_body>&,
                                                                          std::string&, std::chrono::milliseconds,
                                                                          error_code&);
extern template bool ClientConnection::Relay<true, beast::tcp_stream, beast::tcp_stream>(
    beast::tcp_stream&, beast::flat_buffer&, http::parser<true, http::buffer_body>&, beast::tcp_stream&,
    const std::string&, const std::string&, std::chrono::milliseconds, bool&);
extern template bool ClientConnection::Relay<false, beast::tcp_stream, beast::tcp_stream>(
    beast::tcp_stream&, beast::flat_buffer&, http::parser<false, http::buffer_body>&, beast::tcp_stream&,
    const std::string&, const std::string&, std::chrono::milliseconds, bool&);

}  // namespace HttpProxy
