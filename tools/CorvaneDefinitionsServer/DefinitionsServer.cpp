/*
 * Serves the files of one folder over HTTP on the loopback address, with faults that can be
 * switched while it runs, and writes the signed manifest of such a folder. One thread accepts
 * connections and gives each its own thread, which runs Serve, then Respond, then SendFile or
 * Answer for one request after another. The threads share a State that outlives the Server object
 * if need be, and its mutex guards what changes while they run. Stop wakes the threads and joins
 * them. Publish needs no running server; it works on the folder alone.
 */
#include "DefinitionsServer.h"

#include "Manifest.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
// After pem.h, which its read and write declarations need.
#include <openssl/cms.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace CorvaneDefinitionsServer {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;

// The mutex guards the members declared after it. The root descriptor is set before the first
// thread starts and is only read from then on. The context is declared before the acceptor that
// refers to it, so it is destroyed after it.
struct Server::State {
    boost::asio::io_context context;
    tcp::acceptor acceptor{context};
    int root = -1;

    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    Faults faults;
    std::vector<std::string> requests;
    std::vector<std::string> answered;
    std::vector<std::thread> connections;
    std::set<int> sockets;

    ~State() {
        if (root >= 0) ::close(root);
    }

    // Waits, unless the server stops first; false when it does.
    bool Wait(std::chrono::milliseconds time) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before sleeping too, so a wait begun after the stop returns at
        // once, and a spurious wakeup does not end the wait early.
        return !stopped.wait_for(lock, time, [this] { return stopping; });
    }

    // The file a request path names below the root, or -1. Every component is opened without following links,
    // so neither "..", nor a link, nor a folder leads anywhere else.
    int Open(std::string target) const {
        // The query plays no part in finding the file: "/a/b?x=1" opens a/b.
        target = target.substr(0, target.find('?'));
        // Percent escapes are refused, not decoded, so an escaped slash or dot cannot slip past
        // the checks below. A NUL would cut the name short when it is passed on as a C string.
        if (target.empty() || target[0] != '/' || target.find('%') != std::string::npos ||
            target.find('\0') != std::string::npos)
            return -1;
        std::vector<std::string> components;
        std::istringstream parts(target);
        for (std::string part; std::getline(parts, part, '/');) {
            if (part.empty() || part == ".") continue;
            if (part == "..") return -1;
            components.push_back(part);
        }
        if (components.empty()) return -1;
        // A duplicate of the root, because the loop closes each folder once the next is open, and
        // the root itself must stay open for other requests. For "/x/y/z" the loop opens x, then
        // y, and z is opened after it.
        int folder = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
        for (std::size_t index = 0; folder >= 0 && index + 1 < components.size(); ++index) {
            const int next =
                ::openat(folder, components[index].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(folder);
            folder = next;
        }
        if (folder < 0) return -1;
        // Without O_NONBLOCK, opening a named pipe that has no writer would block this thread. The
        // check below then refuses whatever is not a regular file.
        const int file = ::openat(folder, components.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        ::close(folder);
        struct stat status {};
        if (file >= 0 && (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode))) {
            ::close(file);
            return -1;
        }
        return file;
    }

    void Serve(tcp::socket socket) {
        // Kept across requests: a read may take in the start of the next request, which must still
        // be there on the next turn.
        boost::beast::flat_buffer buffer;
        for (;;) {
            http::request<http::empty_body> request;
            boost::system::error_code error;
            http::read(socket, buffer, request, error);
            if (error) break;
            const std::string target(request.target());
            Faults current;
            {
                // Recorded before any stall, so a request that never gets an answer is still
                // listed. The faults are copied here, and SetFaults does not change a request
                // already under way.
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(target);
                current = faults;
            }
            if (current.stallBeforeFirstByte.count() > 0 && !Wait(current.stallBeforeFirstByte)) break;
            const bool keep = Respond(socket, request, target, current);
            // Listed again once its answer went out (whole or cut as the faults say): a test that sees it there
            // knows what the client got for it, and what it publishes next reaches only later requests.
            {
                std::lock_guard<std::mutex> lock(mutex);
                answered.push_back(target);
            }
            if (!keep) break;
        }
        boost::system::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
    }

    // Answers one request; false when the connection is to be closed.
    bool Respond(tcp::socket& socket, const http::request<http::empty_body>& request, const std::string& target,
                 const Faults& current) {
        // A forced status is looked up before the file is opened, so it applies whether or not the
        // file exists. Its key is the path without the query, with the leading slash.
        if (request.method() != http::verb::get && request.method() != http::verb::head)
            return Answer(socket, http::status::method_not_allowed, request);
        const auto status = current.statusForPath.find(target.substr(0, target.find('?')));
        if (status != current.statusForPath.end())
            return Answer(socket, static_cast<http::status>(status->second), request);
        const int file = Open(target);
        if (file < 0) return Answer(socket, http::status::not_found, request);
        const bool keep = SendFile(socket, file, request, current);
        ::close(file);
        return keep && request.keep_alive();
    }

    static bool Answer(tcp::socket& socket, http::status status, const http::request<http::empty_body>& request) {
        http::response<http::string_body> response{status, request.version()};
        response.keep_alive(request.keep_alive());
        // Sets a Content-Length of 0, by which the client knows where the response ends on a
        // connection that stays open.
        response.prepare_payload();
        boost::system::error_code error;
        http::write(socket, response, error);
        return !error && request.keep_alive();
    }

    bool SendFile(tcp::socket& socket, int file, const http::request<http::empty_body>& request,
                  const Faults& current) {
        struct stat status {};
        ::fstat(file, &status);
        const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
        http::response<http::empty_body> response{http::status::ok, request.version()};
        response.set(http::field::content_type, "application/octet-stream");
        // The full size is declared even when the body will be cut. With a size of 1000 and a cut
        // after 300, the client is promised 1000 bytes, gets 300 and then sees the connection
        // close.
        response.content_length(size);
        response.keep_alive(request.keep_alive());
        http::response_serializer<http::empty_body> serializer{response};
        boost::system::error_code error;
        http::write_header(socket, serializer, error);
        if (error) return false;
        // A HEAD response ends with its header, so the connection can carry the next request.
        if (request.method() == http::verb::head) return true;

        const std::uint64_t limit =
            current.cutAfterBytes ? std::min<std::uint64_t>(size, *current.cutAfterBytes) : size;
        // Throttled bodies go out in twentieths of a second's worth.
        const std::size_t chunk =
            current.bytesPerSecond ? std::max<std::size_t>(1, current.bytesPerSecond / 20) : std::size_t(256) << 10;
        // At 1000 bytes per second a chunk is 50 bytes, followed by a wait of 50 ms. The chunk is
        // at least one byte, or a very low rate would never advance.
        std::vector<char> bytes(chunk);
        std::uint64_t sent = 0;
        while (sent < limit) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, limit - sent));
            const ssize_t got = ::pread(file, bytes.data(), want, static_cast<off_t>(sent));
            // Also reached when the file shrank after its size was declared. The promised length
            // can no longer be met, so the connection has to close.
            if (got <= 0) return false;
            boost::asio::write(socket, boost::asio::buffer(bytes.data(), static_cast<std::size_t>(got)), error);
            if (error) return false;
            sent += static_cast<std::uint64_t>(got);
            if (current.bytesPerSecond && sent < limit && !Wait(std::chrono::milliseconds(50))) return false;
        }
        // False after a cut, since a client still waiting for the rest would take the next
        // response for body bytes. A cut at or beyond the size changes nothing.
        return sent == size;
    }
};

// Port 0 lets the system choose a free one, which Port then reports. The socket listens before the
// thread starts, so clients may connect as soon as the constructor returns. A failure on the way
// throws, and State closes the root.
Server::Server(const boost::filesystem::path& folder, std::uint16_t port) : state_(std::make_shared<State>()) {
    state_->root = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (state_->root < 0) throw std::runtime_error("definitions server: cannot open " + folder.string());
    const tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
    state_->acceptor.open(endpoint.protocol());
    state_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    state_->acceptor.bind(endpoint);
    state_->acceptor.listen();
    // The thread holds the State and not the Server, so it does not depend on the Server's address
    // or lifetime.
    const std::shared_ptr<State> state = state_;
    acceptor_ = std::thread([state] {
        for (;;) {
            tcp::socket socket(state->context);
            boost::system::error_code error;
            state->acceptor.accept(socket, error);
            // Held until the connection is registered. Stop sets its flag under the same mutex, so
            // a new connection is either listed before Stop looks or dropped here. The flag is
            // tested before the error because the shutdown itself makes accept fail.
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->stopping) break;
            if (error) continue;
            state->sockets.insert(socket.native_handle());
            state->connections.emplace_back([state, connection = std::move(socket)]() mutable {
                const int handle = connection.native_handle();
                state->Serve(std::move(connection));
                std::lock_guard<std::mutex> inner(state->mutex);
                state->sockets.erase(handle);
            });
        }
    });
}

Server::~Server() { Stop(); }

std::uint16_t Server::Port() const { return state_->acceptor.local_endpoint().port(); }

std::string Server::Url() const { return "http://127.0.0.1:" + std::to_string(Port()); }

void Server::SetFaults(const Faults& faults) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->faults = faults;
}

std::vector<std::string> Server::Requests() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->requests;
}

std::vector<std::string> Server::Answered() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->answered;
}

// A request under way at this moment may still be added to the answered list afterwards, without
// its entry among the requests.
void Server::ClearRequests() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->requests.clear();
    state_->answered.clear();
}

void Server::Stop() {
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Makes a repeated call harmless, such as the destructor's after an explicit Stop.
        if (state_->stopping && !acceptor_.joinable()) return;
        state_->stopping = true;
        // A shut-down socket wakes the thread blocked on it.
        ::shutdown(state_->acceptor.native_handle(), SHUT_RDWR);
        for (const int socket : state_->sockets) ::shutdown(socket, SHUT_RDWR);
    }
    state_->stopped.notify_all();
    // The accepting thread is the only one that adds connections, so the list is final once it has
    // been joined.
    if (acceptor_.joinable()) acceptor_.join();
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        connections.swap(state_->connections);
    }
    // Joined without the mutex, because a connection thread takes it before ending and would
    // otherwise deadlock with this one.
    for (std::thread& connection : connections) connection.join();
}

void Publish(const boost::filesystem::path& folder, const boost::filesystem::path& key,
             const boost::filesystem::path& certificate, const std::string& version, std::uint64_t sequence,
             const std::string& released) {
    UpdateService::Manifest manifest;
    manifest.version = version;
    manifest.sequence = sequence;
    manifest.released = released.empty()
                            ? boost::posix_time::to_iso_string(boost::posix_time::second_clock::universal_time())
                            : released;
    std::vector<std::string> names;
    for (boost::filesystem::recursive_directory_iterator entry(folder), end; entry != end; ++entry) {
        // Files directly in the folder and one level down are listed: "a" has depth 0, "a/b" depth
        // 1. Anything at depth 2 is skipped and not entered.
        if (entry.depth() > 1) {
            entry.disable_recursion_pending();
            continue;
        }
        // The entry's own status is used, so a symbolic link is left out, just as the server
        // refuses to open one.
        if (!boost::filesystem::is_regular_file(entry->symlink_status())) continue;
        const std::string name = boost::filesystem::relative(entry->path(), folder).generic_string();
        // Left by an earlier publish and replaced below; the manifest cannot hold its own hash.
        if (name == "manifest.json" || name == "manifest.json.sig") continue;
        if (!UpdateService::IsAllowedName(name)) throw std::runtime_error("publish: a name not allowed: " + name);
        names.push_back(name);
    }
    // Directory order is unspecified; sorting makes the manifest's file order depend on the names
    // alone.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::ifstream input((folder / name).string(), std::ios::binary);
        UpdateService::Sha256 hash;
        std::vector<char> buffer(1 << 20);
        std::uint64_t size = 0;
        while (input) {
            input.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // The last read usually comes up short and fails the stream, yet its bytes count, so
            // gcount is used before the loop tests the stream again. A file of 2.5 MiB is taken as
            // 1, 1 and 0.5 MiB.
            hash.Update(buffer.data(), static_cast<std::size_t>(input.gcount()));
            size += static_cast<std::uint64_t>(input.gcount());
        }
        manifest.files.push_back({name, size, hash.Final()});
    }
    const std::string text = manifest.Text();
    // The temporary stream is closed at the end of this statement, so the manifest is written out
    // before signing begins.
    std::ofstream((folder / "manifest.json").string(), std::ios::binary | std::ios::trunc) << text;

    const auto fail = [](const char* what) { throw std::runtime_error(std::string("publish: ") + what); };
    const std::unique_ptr<BIO, decltype(&BIO_free)> keyFile(BIO_new_file(key.c_str(), "r"), BIO_free);
    const std::unique_ptr<BIO, decltype(&BIO_free)> certificateFile(BIO_new_file(certificate.c_str(), "r"), BIO_free);
    if (!keyFile || !certificateFile) fail("cannot read the key or the certificate");
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> privateKey(
        PEM_read_bio_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> signer(
        PEM_read_bio_X509(certificateFile.get(), nullptr, nullptr, nullptr), X509_free);
    if (!privateKey || !signer) fail("not a PEM key and certificate");
    // This BIO reads the string in place without copying it, so the text must stay alive and
    // unchanged until signing is done.
    const std::unique_ptr<BIO, decltype(&BIO_free)> content(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())),
                                                            BIO_free);
    // Detached keeps the manifest's text out of the signature file. Binary signs the bytes as they
    // are, without converting line endings, so a verifier must be given exactly the same bytes.
    const std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        CMS_sign(signer.get(), privateKey.get(), nullptr, content.get(), CMS_DETACHED | CMS_BINARY),
        CMS_ContentInfo_free);
    if (!cms) fail("signing failed");
    const std::string signature = (folder / "manifest.json.sig").string();
    const std::unique_ptr<BIO, decltype(&BIO_free)> output(BIO_new_file(signature.c_str(), "wb"), BIO_free);
    if (!output || i2d_CMS_bio(output.get(), cms.get()) != 1) fail("cannot write the signature");
}

}  // namespace CorvaneDefinitionsServer
