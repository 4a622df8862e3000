/*
 * Runs an HTTP or HTTPS server inside the test process that plays back queued answers and records
 * what clients sent. One thread accepts connections and hands each to a worker thread, which reads
 * one request, records it, takes the next answer scripted for its host and path, and sends it with
 * whatever delay, compression or damage that answer asks for. Answers have to be queued before the
 * client asks, since a request that finds none gets a 404. The threads share scripts, records and
 * counters under one mutex, and a condition variable wakes the waiting methods.
 */
#include "CorvaneTestSupport/SoapTestServer.h"

#include "CorvaneTestSupport/Wait.h"

#include <zlib.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace CorvaneTestSupport {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

std::string Gzip(const std::string& data) {
    z_stream stream{};
    // Adding 16 to MAX_WBITS makes zlib write the gzip format instead of its own, which is what
    // the Content-Encoding header sent by ServeOn promises.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // Sized for the worst case, so that one deflate call with Z_FINISH can complete the stream.
    // deflateBound has to follow deflateInit2, because it depends on the settings made there.
    std::string out(deflateBound(&stream, data.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 403:
            return "Forbidden";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

class SoapTestServer::Impl {
  public:
    explicit Impl(std::unique_ptr<asio::ssl::context> tls)
        : tls_(std::move(tls)), acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        Listen();
    }

    // Takes over a socket that exists but isn't bound yet: assign makes the acceptor its owner, so
    // the caller must not close it afterwards. Its address family has to match that of the
    // address. tls_ stays null, so such a server speaks plain HTTP.
    Impl(int socket, const std::string& address, unsigned short port) : acceptor_(io_) {
        const tcp::endpoint endpoint(asio::ip::make_address(address), port);
        acceptor_.assign(endpoint.protocol(), socket);
        acceptor_.set_option(tcp::acceptor::reuse_address(true));
        acceptor_.bind(endpoint);
        Listen();
    }

    void Listen() {
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        // Started last, once port_ is set and all members exist, because Accept uses the mutex and
        // lists declared after the thread.
        acceptor_thread_ = std::thread([this] { Accept(); });
    }

    // The accepting thread is ended before the workers are collected, because it is the one that
    // adds them; after its join the list can no longer grow.
    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        }
        changed_.notify_all();
        // Shut down, not closed, while the accepting thread may be inside accept; closed once it has ended.
        boost::system::error_code ignored;
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        acceptor_thread_.join();
        acceptor_.close(ignored);
        // Joined from a local list without the lock, because each worker takes mutex_ once more as
        // it finishes and could never end if the destructor held it.
        std::list<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            workers.swap(workers_);
        }
        for (auto& worker : workers) worker.join();
    }

    void Accept() {
        for (;;) {
            tcp::socket socket(io_);
            boost::system::error_code error;
            acceptor_.accept(socket, error);
            std::lock_guard<std::mutex> lock(mutex_);
            // Checked before the error: the destructor's shutdown makes accept fail, and the flag
            // is what turns that failure into the end of the loop instead of another try.
            if (stopping_) return;
            if (error) continue;
            // Counts accepted connections, including those whose TLS handshake fails or that send
            // no complete request, so it can exceed requestCount_.
            ++connections_;
            open_.push_back(socket.native_handle());
            workers_.emplace_back([this, s = std::make_shared<tcp::socket>(std::move(socket))]() mutable {
                Serve(*s);
                std::lock_guard<std::mutex> lock(mutex_);
                open_.erase(std::remove(open_.begin(), open_.end(), s->native_handle()), open_.end());
            });
        }
    }

    void Serve(tcp::socket& socket) {
        const int fd = socket.native_handle();
        boost::system::error_code error;
        if (tls_) {
            asio::ssl::stream<tcp::socket&> stream(socket, *tls_);
            stream.handshake(asio::ssl::stream_base::server, error);
            if (error) return;
            ServeOn(stream, fd);
            stream.shutdown(error);
        } else {
            ServeOn(socket, fd);
        }
        socket.close(error);
    }

    // Handles one request per connection, which is why the generated head says Connection: close.
    // The stream is the plain socket or the TLS layer over it; fd is the socket underneath in both
    // cases, which Wait polls to notice a client that has left.
    template <typename Stream>
    void ServeOn(Stream& stream, int fd) {
        boost::beast::flat_buffer buffer;
        http::request_parser<http::string_body> parser;
        // 64 MiB. A larger body makes the read fail, and the connection then ends with neither a
        // record nor an answer.
        parser.body_limit(64 * 1024 * 1024);
        boost::system::error_code error;
        http::read(stream, buffer, parser, error);
        if (error) return;
        const auto& message = parser.get();
        Request request;
        request.requestLine = std::string(message.method_string()) + " " + std::string(message.target()) + " HTTP/" +
                              std::to_string(message.version() / 10) + "." + std::to_string(message.version() % 10);
        for (const auto& field : message) {
            std::string name(field.name_string());
            // Names are stored in lower case, so a lookup doesn't depend on the client's spelling.
            // When a field is repeated, its last value replaces the earlier ones.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            request.headers[name] = std::string(field.value());
        }
        request.body = message.body();
        std::string path(message.target());
        // The query is dropped for matching only: "/device?wsdl" is scripted and recorded under
        // "/device", while requestLine keeps the full target.
        path = path.substr(0, path.find('?'));
        std::string host(message[http::field::host]);
        // Removes the port: "localhost:8080" becomes "localhost" and "[::1]:8080" becomes "[::1]".
        // A host ending in ']' is an IPv6 address without a port, whose last colon belongs to the
        // address, so it is kept whole. The test for a missing colon comes first, so back() isn't
        // called when there is no host.
        host =
            host.substr(0, host.rfind(':') == std::string::npos || host.back() == ']' ? host.size() : host.rfind(':'));

        Answer answer;
        bool scripted = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before any delay and before the answer goes out, so WaitForRequest can
            // return while the client is still waiting.
            requests_[path].push_back(request);
            ++requestCount_;
            // The script for this host and path wins while it has answers left; after that,
            // requests fall back to the queue for the path alone. An unknown path gets an empty
            // queue here, which leads to the 404 below.
            auto hostScript = scripts_.find(host + "|" + path);
            auto& queue =
                hostScript != scripts_.end() && !hostScript->second.empty() ? hostScript->second : scripts_[path];
            if (!queue.empty()) {
                answer = queue.front();
                queue.pop_front();
                scripted = true;
            }
        }
        changed_.notify_all();
        if (!scripted) {
            answer.status = 404;
            answer.contentType = "text/plain";
            answer.body = "no script for " + path;
        }

        if (answer.delay.count() > 0 && !Wait(fd, answer.delay)) return;
        if (answer.closeWithoutAnswer) return;

        // Compressed first, so Content-Length, the chunk sizes and the cuts below all count
        // compressed bytes.
        std::string body = answer.gzip ? Gzip(answer.body) : answer.body;
        std::ostringstream head;
        head << "HTTP/1.1 " << answer.status << " " << Reason(answer.status) << "\r\n";
        if (!answer.contentType.empty()) head << "Content-Type: " << answer.contentType << "\r\n";
        if (answer.gzip) head << "Content-Encoding: gzip\r\n";
        for (const auto& [name, value] : answer.headers) head << name << ": " << value << "\r\n";
        if (answer.chunked)
            head << "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        else
            head << "Content-Length: " << body.size() << "\r\nConnection: close\r\n\r\n";
        if (answer.chunked) {
            // Chunks of up to 1000 bytes; cut short, only the first half of them and no last chunk.
            std::string chunks;
            // Rounds up: 2500 bytes give 3 chunks of 1000, 1000 and 500 bytes, with their sizes
            // written in hex as 3e8, 3e8 and 1f4. Cut short, (3 + 1) / 2 = 2 of them are sent.
            const std::size_t count = (body.size() + 999) / 1000;
            for (std::size_t i = 0; i < count && (!answer.cutShort || i < (count + 1) / 2); ++i) {
                const std::string piece = body.substr(i * 1000, 1000);
                std::ostringstream size;
                size << std::hex << piece.size();
                chunks += size.str() + "\r\n" + piece + "\r\n";
            }
            if (!answer.cutShort) chunks += "0\r\n\r\n";
            body = chunks;
        } else if (answer.cutShort) {
            // The head has already announced the full length, so the client receives half of the
            // promised bytes before the connection closes.
            body = body.substr(0, body.size() / 2);
        }
        // A rawHead replaces the whole generated head, so it must bring its own line ends and
        // closing blank line. The body still follows as prepared above.
        std::string bytes = (answer.rawHead.empty() ? head.str() : answer.rawHead) + body;

        if (answer.drip.count() > 0) {
            for (const char byte : bytes) {
                asio::write(stream, asio::buffer(&byte, 1), error);
                if (error || !Wait(fd, answer.drip)) return;
            }
        } else {
            asio::write(stream, asio::buffer(bytes), error);
        }
    }

    // Sleeps for the interval; false when the client closed the connection meanwhile or the server stops.
    bool Wait(int fd, std::chrono::milliseconds interval) {
        const auto end = std::chrono::steady_clock::now() + interval;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) return false;
            }
            // Cut to whole milliseconds, so less than one left counts as done. Each poll lasts at
            // most 100 ms so that stopping_ is looked at regularly: 250 ms are waited as 100, 100
            // and 50.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return true;
            pollfd watch{fd, POLLIN | POLLRDHUP, 0};
            const int ready = ::poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
            if (ready > 0) {
                char peek = 0;
                // A result of 0 means the client has closed its side. Peeking leaves any bytes in
                // the socket, so the next poll would return at once; the short sleep below keeps
                // the loop from spinning on them.
                if (::recv(fd, &peek, 1, MSG_PEEK | MSG_DONTWAIT) <= 0 || (watch.revents & (POLLRDHUP | POLLHUP))) {
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        ++clientCloses_;
                    }
                    changed_.notify_all();
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));  // bytes the client sent after its request
            }
        }
    }

    asio::io_context io_;
    std::unique_ptr<asio::ssl::context> tls_;
    tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    std::thread acceptor_thread_;

    // Guards stopping_ and everything declared below it. port_ and tls_ are set before the
    // accepting thread starts and don't change afterwards, so they are read without it.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::list<std::thread> workers_;
    std::vector<int> open_;
    std::map<std::string, std::deque<Answer>> scripts_;
    std::map<std::string, std::vector<Request>> requests_;
    std::size_t requestCount_ = 0;
    // Raised in Wait alone, so a close is noticed only while an answer is being delayed or
    // dripped.
    std::size_t clientCloses_ = 0;
    std::size_t connections_ = 0;
};

SoapTestServer::SoapTestServer() : impl_(std::make_unique<Impl>(nullptr)) {}

// Loading the certificate or key throws when it fails, so no port is opened unless both were
// accepted.
SoapTestServer::SoapTestServer(const std::string& certificateFile, const std::string& keyFile) {
    auto tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    tls->use_certificate_chain_file(certificateFile);
    tls->use_private_key_file(keyFile, asio::ssl::context::pem);
    impl_ = std::make_unique<Impl>(std::move(tls));
}

SoapTestServer::SoapTestServer(int socket, const std::string& address, unsigned short port)
    : impl_(std::make_unique<Impl>(socket, address, port)) {}

SoapTestServer::~SoapTestServer() = default;

unsigned short SoapTestServer::Port() const { return impl_->port_; }

std::string SoapTestServer::Url(const std::string& path, const std::string& host) const {
    return std::string(impl_->tls_ ? "https://" : "http://") + host + ":" + std::to_string(impl_->port_) + path;
}

void SoapTestServer::Enqueue(const std::string& path, const Answer& answer) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->scripts_[path].push_back(answer);
}

// The host is given without a port and spelled as the client sends it, since ServeOn strips the
// port and compares the rest exactly.
void SoapTestServer::EnqueueForHost(const std::string& host, const std::string& path, const Answer& answer) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->scripts_[host + "|" + path].push_back(answer);
}

std::vector<SoapTestServer::Request> SoapTestServer::Requests(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    const auto found = impl_->requests_.find(path);
    return found == impl_->requests_.end() ? std::vector<Request>() : found->second;
}

std::size_t SoapTestServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->requestCount_;
}

std::size_t SoapTestServer::Connections() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->connections_;
}

// Counts from the server's start, not from the call, so earlier requests satisfy it. A path that
// has had no request isn't found at all, so even n = 0 waits for the first one.
bool SoapTestServer::WaitForRequest(const std::string& path, std::size_t n, std::chrono::milliseconds deadline) const {
    std::unique_lock<std::mutex> lock(impl_->mutex_);
    return impl_->changed_.wait_for(lock, deadline, [&] {
        const auto found = impl_->requests_.find(path);
        return found != impl_->requests_.end() && found->second.size() >= n;
    });
}

bool SoapTestServer::AskUntilRequest(const std::function<void()>& ask, const std::string& path, std::size_t n,
                                     std::chrono::milliseconds deadline) const {
    return PollUntil(
        [&] {
            // Runs anew in each round, so ask must bear being called several times; n counts the
            // requests of all rounds together.
            ask();
            return WaitForRequest(path, n, std::chrono::seconds(1));
        },
        deadline);
}

// The counter is never reset, so once a close has been seen, later calls return true at once.
bool SoapTestServer::WaitForClientClose(std::chrono::milliseconds deadline) const {
    std::unique_lock<std::mutex> lock(impl_->mutex_);
    return impl_->changed_.wait_for(lock, deadline, [&] { return impl_->clientCloses_ > 0; });
}

unsigned short SoapTestServer::RefusedPort() {
    // A port bound but never listened on refuses connections for as long as the socket is held; it is held for
    // the process's life so that nothing else takes it.
    static const auto held = [] {
        static asio::io_context io;
        static tcp::socket socket(io);
        socket.open(tcp::v4());
        socket.bind(tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        return socket.local_endpoint().port();
    }();
    return held;
}

std::string SoapTestServer::Fixture(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("no fixture " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace CorvaneTestSupport
