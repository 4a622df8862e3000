#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTestSupport {

// A scripted HTTP server for tests: the web-service clients' server, and the web sites of the HTTP proxy's tests.
// It listens on 127.0.0.1 (an ephemeral port) or on a socket the test made elsewhere (a veth peer's namespace). It
// routes by Host and path, then by path alone, and answers each request from a script queued per route; a route
// whose script is used up answers 404. Every request is captured as it came (request line, headers, body). One
// connection serves one request.
// Threads: one accepting thread and one thread per connection; the scripts and captures are guarded by one mutex.
// The destructor closes every connection and joins every thread.
class SoapTestServer {
  public:
    struct Answer {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;  // Content-Type and Content-Length are added
        std::string contentType = "application/soap+xml; charset=utf-8";
        std::string body;
        std::chrono::milliseconds delay{0};  // before anything is sent
        std::chrono::milliseconds drip{0};   // when set, the answer goes out one byte per interval
        bool closeWithoutAnswer = false;
        bool cutShort = false;  // the headers announce the whole body, half of it is sent, then the connection closes
        bool gzip = false;      // the body goes out gzip-encoded
        bool chunked = false;   // the body goes out in chunks (with cutShort: half the chunks, then the close)
        // When set, sent in place of the status line and headers (malformed heads); the body follows as scripted.
        std::string rawHead{};
    };

    struct Request {
        std::string requestLine;                     // "POST /notices.asmx HTTP/1.1"
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };

    SoapTestServer();
    // TLS mode: serves the certificate and key (PEM files).
    SoapTestServer(const std::string& certificateFile, const std::string& keyFile);
    // Plain HTTP on a TCP socket the test made (in another network namespace, say), bound here to the address and
    // port; the server owns the socket.
    SoapTestServer(int socket, const std::string& address, unsigned short port);
    ~SoapTestServer();
    SoapTestServer(const SoapTestServer&) = delete;
    SoapTestServer& operator=(const SoapTestServer&) = delete;

    unsigned short Port() const;
    // "http://127.0.0.1:<port><path>" ("https://..." in TLS mode, or with the given host).
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;

    void Enqueue(const std::string& path, const Answer& answer);
    // A script for requests whose Host header (without its port) is `host`; they go before those of the path.
    void EnqueueForHost(const std::string& host, const std::string& path, const Answer& answer);
    std::vector<Request> Requests(const std::string& path) const;
    // All requests of any path, in arrival order.
    std::size_t RequestCount() const;
    // Waits until the n-th request (1-based) of the path has arrived; false at the deadline.
    bool WaitForRequest(const std::string& path, std::size_t n, std::chrono::milliseconds deadline) const;
    // Calls `ask` until the n-th request of the path has arrived, waiting a second after each call; false at the
    // deadline. The service's web-service modules take one check at a time and signal its result just before it
    // ends, so a check asked for right after a result can be dropped as busy.
    bool AskUntilRequest(const std::function<void()>& ask, const std::string& path, std::size_t n,
                         std::chrono::milliseconds deadline) const;
    // Waits until a client closed a connection the server was still holding (while delaying or dripping).
    bool WaitForClientClose(std::chrono::milliseconds deadline) const;
    // Connections the server accepted, answered or not (TLS handshakes that failed included).
    std::size_t Connections() const;

    // A loopback port on which nothing listens (a connection is refused).
    static unsigned short RefusedPort();
    // Answer bodies of the tests: the file's bytes.
    static std::string Fixture(const std::string& path);

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace CorvaneTestSupport
