#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneTestSupport {

// A scriptable POP3 server on a loopback (or given) address for the tests of the POP3 proxy and of e-mail
// protection, and for the benchmark. It serves one mailbox of fixed messages to every session, answers USER/PASS,
// AUTH PLAIN (with a continuation), CAPA, STAT, LIST, UIDL, RETR, TOP, DELE, NOOP, RSET, STLS and QUIT, dot-stuffs
// what it sends and injects the faults it is asked for.
//
// Threads: one accepting thread and one thread per session, all joined by the destructor, which closes every
// session first. The counters are atomic; the rest is fixed before the server starts.
class Pop3TestServer {
  public:
    struct Options {
        // The messages as the mail program should receive them (without dot-stuffing).
        std::vector<std::string> messages;
        std::string user = "alice";
        std::string password = "secret";
        bool pipelining = true;
        // STLS in the CAPA answer; after "+OK" to STLS the server echoes every byte it receives, so a test can see
        // that the relay carries bytes that are not POP3.
        bool offerStls = false;
        // Fault: RETR of this message (1-based) closes the connection in the middle of the message.
        int closeMidMessage = 0;
        // Fault: RETR of this message (1-based) sends the whole message but no terminating line, then stays silent.
        int missingTerminator = 0;
        // Fault: a pause after every chunk of this size while sending a message.
        std::chrono::milliseconds slowPause{0};
        std::size_t slowChunk = 1024;
        // The greeting's text after "+OK " (a very long one is a fault of its own).
        std::string greeting = "POP3 test server ready";
        // The address to listen on; port 0 picks a free port.
        std::string address = "127.0.0.1";
        std::uint16_t port = 0;
        // A TCP socket to listen on, made by the caller (in another network namespace, say); the server owns it.
        int socket = -1;
    };

    explicit Pop3TestServer(Options options);
    ~Pop3TestServer();
    Pop3TestServer(const Pop3TestServer&) = delete;
    Pop3TestServer& operator=(const Pop3TestServer&) = delete;

    std::uint16_t Port() const { return port_; }
    // "address:port", as the proxy's fixed-upstream setting takes it.
    std::string Endpoint() const;
    // How many RETR commands were answered, and how many sessions were accepted.
    int Retrievals() const { return retrievals_.load(); }
    int Sessions() const { return sessions_.load(); }
    // The peer address of the last accepted session, as text.
    std::string LastPeer() const;

    // Dot-stuffs a message and appends the terminating line, as the server sends it.
    static std::string Stuffed(const std::string& message);

  private:
    void Accept();
    void Serve(int descriptor);

    const Options options_;
    // The messages as sent, made once.
    std::vector<std::string> stuffed_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> retrievals_{0};
    std::atomic<int> sessions_{0};
    mutable std::mutex mutex_;
    std::vector<int> open_;             // mutex_: the sessions' descriptors, shut down by the destructor
    std::vector<std::thread> threads_;  // mutex_
    std::string lastPeer_;              // mutex_
    std::thread acceptor_;
};

}  // namespace CorvaneTestSupport
