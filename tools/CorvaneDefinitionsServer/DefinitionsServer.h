#pragma once

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneDefinitionsServer {

// What a test makes the server do wrong.
struct Faults {
    // Bodies are sent at about this many bytes a second (0: as fast as the socket takes them).
    std::size_t bytesPerSecond = 0;
    // Bodies end after this many bytes, with the full length announced, and the connection is closed.
    std::optional<std::size_t> cutAfterBytes;
    // Requests for these paths ("/av64bit/manifest.json") are answered with the status and no body.
    std::map<std::string, unsigned> statusForPath;
    // The server waits this long before the first byte of each answer.
    std::chrono::milliseconds stallBeforeFirstByte{0};
};

// An HTTP/1.1 server on 127.0.0.1 that serves one folder read-only: GET and HEAD only, no folder listing, and
// no link followed (every component of a path is opened without following links, below the folder held open).
//
// Threads: one accepting thread and one thread per connection, all started by the constructor and ended and
// joined by Stop (or the destructor). Faults, the request log and Stop may be used from any thread.
class Server {
  public:
    // Port 0 chooses a free one.
    explicit Server(const boost::filesystem::path& folder, std::uint16_t port = 0);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t Port() const;
    // "http://127.0.0.1:<port>".
    std::string Url() const;

    void SetFaults(const Faults& faults);
    // The paths of the requests received so far, in order (a download shows here as it begins).
    std::vector<std::string> Requests() const;
    // The same once each answer was sent: what is published after a path shows here reaches only later requests.
    std::vector<std::string> Answered() const;
    // Clears both.
    void ClearRequests();

    void Stop();

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread acceptor_;
};

// Writes "manifest.json" for every plain file of the folder (one or two levels deep, links left out) and its
// detached signature "manifest.json.sig", made with the PEM key and certificate. The set is released now, or at
// `released` (ISO basic form, UTC) when given. Throws std::runtime_error.
void Publish(const boost::filesystem::path& folder, const boost::filesystem::path& key,
             const boost::filesystem::path& certificate, const std::string& version, std::uint64_t sequence,
             const std::string& released = std::string());

}  // namespace CorvaneDefinitionsServer
