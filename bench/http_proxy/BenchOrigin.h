/*
 * Runs a small HTTP server on a loopback port and times a client loop against it. One thread
 * accepts connections and hands each to its own worker, which answers requests until a read or
 * write fails. The client reads a whole answer before it sends the next request, so the time
 * covers round trips in sequence. Connections must end before the server is destroyed, as its
 * destructor waits for the workers.
 */
#pragma once

// The origin server and the client loop the HTTP proxy benchmarks share.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace HttpProxyBench {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

// A keep-alive origin: GET /<size> answers that many bytes.
class Origin {
  public:
    // Port 0 lets the system pick a free port, which is read back before the accept thread starts.
    Origin() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] {
            for (;;) {
                tcp::socket socket(io_);
                boost::system::error_code error;
                acceptor_.accept(socket, error);
                if (error || stopping_) return;
                std::lock_guard<std::mutex> lock(mutex_);
                workers_.emplace_back([s = std::make_shared<tcp::socket>(std::move(socket))] { Serve(*s); });
            }
        });
    }
    // The flag is set before the connection that wakes the blocked accept, so the loop sees it and
    // returns. The accept thread is joined first because it appends to the list walked next.
    ~Origin() {
        stopping_ = true;
        boost::system::error_code ignored;
        tcp::socket poke(io_);
        poke.connect(acceptor_.local_endpoint(), ignored);
        thread_.join();
        for (auto& worker : workers_) worker.join();
    }
    unsigned short Port() const { return port_; }

  private:
    static void Serve(tcp::socket& socket) {
        boost::beast::flat_buffer buffer;
        for (;;) {
            http::request<http::string_body> request;
            boost::system::error_code error;
            http::read(socket, buffer, request, error);
            if (error) return;
            http::response<http::string_body> response{http::status::ok, 11};
            response.set(http::field::content_type, "text/html");
            // The target "/1024" loses its slash and gives 1024 bytes; a target without a number
            // gives an empty body.
            response.body().assign(std::strtoul(std::string(request.target()).c_str() + 1, nullptr, 10), 'x');
            response.keep_alive(true);
            // Sets Content-Length, by which the client finds the body's end while the connection
            // stays open.
            response.prepare_payload();
            http::write(socket, response, error);
            if (error) return;
        }
    }

    asio::io_context io_;
    tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::list<std::thread> workers_;
};

// Seconds for `count` GETs of `size` bytes over one keep-alive connection, to the origin or through the proxy.
inline double Run(unsigned short connectTo, unsigned short origin, bool proxied, std::size_t size, int count) {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), connectTo));
    boost::beast::flat_buffer buffer;
    const std::string path = "/" + std::to_string(size);
    const std::string target = proxied ? "http://127.0.0.1:" + std::to_string(origin) + path : path;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        http::request<http::string_body> request{http::verb::get, target, 11};
        request.set(http::field::host, "127.0.0.1");
        http::write(socket, request);
        http::response_parser<http::string_body> parser;
        // Beast limits a response body to 8 MiB by default, which the 20 MiB answers would exceed.
        parser.body_limit(boost::none);
        http::read(socket, buffer, parser);
        if (parser.get().body().size() != size) {
            std::fprintf(stderr, "wrong answer: %zu bytes\n", parser.get().body().size());
            std::exit(1);
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace HttpProxyBench
