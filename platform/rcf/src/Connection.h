#pragma once

#include "RCF/RcfSession.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace RCF::Detail {

using Clock = std::chrono::steady_clock;

// A point in time a wait must not pass; none means no limit.
class Deadline {
  public:
    static Deadline Never() { return Deadline(); }
    // 0 milliseconds means no limit.
    static Deadline After(unsigned milliseconds);

    bool IsNever() const { return never_; }
    // What poll() takes: -1 for no limit, else the milliseconds left (rounded up, at least 0).
    int PollTimeout() const;

  private:
    bool never_ = true;
    Clock::time_point at_{};
};

enum class SendStatus { Sent, TimedOut, PeerGone, Failed };

enum class ReceiveStatus {
    Frame,              // a whole frame is in `body`
    Closed,             // the peer hung up between frames
    ClosedInsideFrame,  // the peer hung up inside a frame
    TooLong,            // the next frame announces more than MaxFrameBody
    TimedOut,
    Woken,  // the wake descriptor became readable
    Failed,
};

// One connected AF_UNIX stream socket (non-blocking, close-on-exec) and the bytes read from it but not yet
// handed out. Framing lives here: a 32-bit little-endian body length, then the body.
//
// Threads: one thread at a time sends and one at a time receives; the owner (a client stub under its call lock,
// or a server connection's thread) sees to that.
class Connection {
  public:
    // Takes the descriptor over.
    Connection(int fd, const PeerCredentials& peer);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects to the socket at `path`, waiting at most `timeoutMs` (0: no limit) for the server to accept.
    // Throws RCF::Exception.
    static std::unique_ptr<Connection> Connect(const std::string& path, unsigned timeoutMs);

    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    // True when the peer has hung up (or the socket failed); never blocks and never consumes data.
    bool PeerHungUp() const;
    const PeerCredentials& Peer() const { return peer_; }
    int Fd() const { return fd_; }

    // Writes all of [data, data + size) with MSG_NOSIGNAL, waiting for room until the deadline. `written` tells
    // how much went out, also on failure. `error` is the errno of a failure.
    SendStatus Send(const char* data, std::size_t size, const Deadline& deadline, std::size_t& written, int& error);

    // Waits for the next whole frame. `body` stays valid until the next call. `wakeFd` (or -1) ends the wait
    // when it becomes readable.
    ReceiveStatus Receive(std::string_view& body, const Deadline& deadline, int wakeFd, int& error);

    // A frame that is already buffered or readable now, without waiting (a server's last words on a connection
    // it closed). Returns false when there is none.
    bool ReceiveNow(std::string_view& body);

    // Keeps `token` alive as long as the connection (its place under the per-user connection limit).
    void HoldToken(std::shared_ptr<void> token) { token_ = std::move(token); }

  private:
    bool HaveFrame(std::string_view& body, ReceiveStatus& status);
    void MakeRoom(std::size_t frameSize);
    // One non-blocking recv into room for the frame under way, appended to the buffer; recv's result (errno set
    // on failure).
    ssize_t ReceiveAvailable();

    int fd_;
    PeerCredentials peer_;
    std::string buffer_;
    std::size_t begin_ = 0;     // first unconsumed byte
    std::size_t end_ = 0;       // one past the last received byte
    std::size_t consumed_ = 0;  // bytes of the frame handed out last time, dropped on the next receive
    std::shared_ptr<void> token_;
};

// Reads SO_PEERCRED of a connected socket; zeros when it cannot be read.
PeerCredentials ReadPeerCredentials(int fd);

// The sub-system error reported for an errno: 232 (closed pipe) for EPIPE and ECONNRESET, else the errno.
int SubSystemErrorOf(int error);

std::string ErrnoText(int error);

}  // namespace RCF::Detail
