#pragma once

#include "RedirectTable.h"
#include "Settings.h"
#include "VendorSdk/HttpProxy.h"

#include "NetfilterSupport/OwnerLookup.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace HttpProxy {

class ClientConnection;
struct Message;

// The running proxy: the listener, its client connections and the gate of the message callbacks.
//
// Threads: one accepting thread, one housekeeping thread (which drains refused connections and joins the threads of
// finished ones as soon as they end), and one thread per client connection that does the connection's input and
// output and runs its message callbacks. At most callbackSlots callbacks run at once; a connection whose message
// waits for a slot waits its turn. mutex_ guards the connection list, the stopping flag and the slot count. Stop sets
// the stopping flag under mutex_ before it closes the connections, and a callback starts only after checking the
// flag under mutex_, so once Stop has joined every thread no callback runs or starts.
class Proxy {
  public:
    Proxy(const Settings& settings, const _BdpCallbacks& callbacks, void* context, std::vector<uint16_t> ports);
    ~Proxy();
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;

    // Listens and, when allowed, installs the transparent redirect; false with the reason.
    bool Start(std::string& error);
    void Stop();

    // Runs the message callback on the message; false when the proxy stops (the callback did not run).
    bool Deliver(Message& message);
    // Takes `bytes` of the memory budget, waiting for room until `deadline`; false when there was none in time or
    // the proxy stops. Release gives them back.
    bool Reserve(std::uint64_t bytes, std::chrono::steady_clock::time_point deadline);
    void Release(std::uint64_t bytes);
    // Counts a connection of `user` (-1: unknown); false when the user holds its share of the slots already.
    bool Admit(std::int64_t user);
    void Leave(std::int64_t user);
    bool Stopping() const;
    // Takes over a refused client's socket whose answer was written: reads and discards what the client still sends,
    // within the drain bounds, and closes it (at once when as many are drained already).
    void Drain(int socket);

    const Settings& Config() const { return settings_; }
    std::uint32_t MaxBodySize() const;
    void SetMaxBodySize(std::uint32_t size);
    bool Intercepts(unsigned short port) const { return ports_.count(port) != 0; }
    bool Transparent() const { return redirect_.has_value(); }
    const boost::asio::ip::tcp::endpoint& Listener() const { return listener_; }
    NetfilterSupport::OwnerLookup& Owners() { return owners_; }

  private:
    struct Running {
        std::shared_ptr<ClientConnection> connection;
        std::thread thread;
        // Over once the client is told the end: its slot is free from then, while its thread may still run.
        bool over = false;
        bool finished = false;
    };

    void Accept();
    void Reap();
    // The drain of refused connections and the reaping of finished ones, on a thread of their own.
    void Housekeep();
    void Wake();

    Settings settings_;
    const _BdpCallbacks callbacks_;
    void* const context_;
    const std::set<uint16_t> ports_;
    NetfilterSupport::OwnerLookup owners_;

    boost::asio::io_context io_;
    std::optional<boost::asio::ip::tcp::acceptor> acceptor_;
    boost::asio::ip::tcp::endpoint listener_;
    std::optional<RedirectTable> redirect_;
    std::thread acceptThread_;
    std::thread housekeeper_;
    // Readable when a connection finished or a refused one was handed over, or the proxy stops.
    int wake_ = -1;
    struct Drained {
        int socket;
        std::chrono::steady_clock::time_point deadline;
        std::uint64_t bytes = 0;
    };
    std::vector<int> handedOver_;  // mutex_: refused sockets not yet taken by the housekeeper
    std::size_t draining_ = 0;     // mutex_: those and the ones it drains

    mutable std::mutex mutex_;
    std::condition_variable slotFree_;
    bool stopping_ = false;             // mutex_
    std::size_t runningCallbacks_ = 0;  // mutex_
    std::condition_variable budgetFree_;
    std::uint64_t reserved_ = 0;        // mutex_: of settings_.memoryBudget
    std::map<std::int64_t, std::size_t> users_;  // mutex_: connections per user
    std::uint32_t maxBodySize_;         // mutex_
    std::list<Running> connections_;    // mutex_
};

}  // namespace HttpProxy
