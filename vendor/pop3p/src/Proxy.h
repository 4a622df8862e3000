#pragma once

#include "CallbackPool.h"
#include "Context.h"

#include "NetfilterSupport/RedirectTable.h"
#include "PlatformHelpers/FileSystemHelper/TemporaryFolder.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Pop3Proxy {

class Session;

// The running proxy: the loopback listener, the redirect when it may change the packet filter, and the sessions.
//
// Threads: the accepting thread, one thread per session (at most SessionLimit) and the callback workers. Stop, from
// the thread that called INIT or CLEANUP, ends the accepting thread, cancels every session and joins every thread
// (each session first waits for the callbacks it started), so no callback runs after it. mutex_ guards the session
// list.
class Proxy {
  public:
    static constexpr std::size_t SessionLimit = 256;
    // The proxy's own packet-filter table, `inet corvane_pop3`.
    static constexpr const char* TableName = "corvane_pop3";

    Proxy(Settings settings, BdpICallbacks* callbacks, std::vector<std::uint16_t> ports);
    ~Proxy();
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;

    // False with the reason when the proxy cannot start; Stop is then not needed.
    bool Start(std::string& error);
    void Stop();

    void SetParseCrlf(bool on) { context_.parseCrlf = on; }
    // For tests, before Start: connections are accepted through this in place of accept4 (a descriptor, or -1 with
    // errno set).
    void AcceptThrough(std::function<int(int listener)> accept) { accept_ = std::move(accept); }

  private:
    struct Running {
        std::unique_ptr<Session> session;
        // The session's thread, which runs the callback too.
        SizedThread thread;
        std::atomic<bool> finished{false};
    };

    void Accept();
    // Waits up to `pause` or until Stop.
    void BackOff(std::chrono::milliseconds pause);
    void Reap(bool all);

    Context context_;
    const std::vector<std::uint16_t> ports_;
    std::unique_ptr<FileSystemHelper::TemporaryFolder> folder_;
    std::unique_ptr<CallbackPool> pool_;
    int listener_ = -1;
    int wake_ = -1;
    // Readable when a session ended, so the accepting thread reaps it.
    int finished_ = -1;
    std::unique_ptr<NetfilterSupport::RedirectTable> redirect_;
    std::function<int(int)> accept_;
    std::thread acceptor_;
    std::mutex mutex_;
    std::list<Running> sessions_;  // mutex_
};

}  // namespace Pop3Proxy
