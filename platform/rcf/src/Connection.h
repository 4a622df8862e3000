#pragma once

#include "FrameBuffer.h"
#include "RCF/RcfSession.h"
#include "TimeHelper/Clock.h"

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

    static Deadline At(Clock::time_point at);

    bool IsNever() const { return never_; }
    bool Passed() const { return !never_ && TimeHelper::Clock::System()->Steady() >= at_; }
    // What poll() takes: -1 for no limit, else the milliseconds left (rounded up, at least 0).
    int PollTimeout() const;

  private:
    bool never_ = true;
    Clock::time_point at_{};
};

// Grants the bytes a connection's buffer holds beyond the room every connection has (a server connection counts
// them for its peer's user); whatever is still held is given back when the account is destroyed.
class BufferAccount {
  public:
    virtual ~BufferAccount() = default;
    // False when the bytes cannot be granted; `refusal` then says why.
    virtual bool Take(std::size_t bytes, std::string& refusal) = 0;
    virtual void Give(std::size_t bytes) = 0;
    // The most the account has held at once.
    virtual std::size_t Peak() const = 0;
};

enum class SendStatus { Sent, TimedOut, PeerGone, Failed };

enum class ReceiveStatus {
    Frame,              // a whole frame is in `body`
    Closed,             // the peer hung up between frames
    ClosedInsideFrame,  // the peer hung up inside a frame
    TooLong,            // the next frame announces more than MaxFrameBody
    TimedOut,
    FrameTimedOut,  // a frame began but did not arrive whole within the frame time-out
    OverBudget,     // the buffer account refused the room the frame under way needs
    Woken,          // the wake descriptor became readable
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

    // Bounds what a frame may cost a server (called before the first receive): its buffer beyond the first room
    // is taken from `account`, and a frame must arrive whole within `frameTimeoutMs` (0: no limit) of its first
    // byte. Idle time between frames is not limited.
    void LimitFrames(std::unique_ptr<BufferAccount> account, unsigned frameTimeoutMs);
    // The account LimitFrames gave, or null.
    BufferAccount* Account() const { return account_.get(); }
    // Why the last receive ended with OverBudget.
    const std::string& Refusal() const { return refusal_; }

    // Keeps `token` alive as long as the connection (its place under the per-user connection limit).
    void HoldToken(std::shared_ptr<void> token) { token_ = std::move(token); }

  private:
    bool HaveFrame(std::string_view& body, ReceiveStatus& status);
    // False when the account refuses the room or the system has none (the status is then OverBudget).
    bool MakeRoom(std::size_t frameSize);
    bool Resize(std::size_t size);
    // Gives the buffer back once it holds nothing.
    void ReleaseEmptyBuffer();
    // One non-blocking recv into room for the frame under way, appended to the buffer; recv's result (errno set
    // on failure), or RoomRefused when the account refused the room.
    static constexpr ssize_t RoomRefused = -2;
    ssize_t ReceiveAvailable();

    int fd_;
    PeerCredentials peer_;
    FrameBuffer buffer_;
    std::size_t begin_ = 0;     // first unconsumed byte
    std::size_t end_ = 0;       // one past the last received byte
    std::size_t consumed_ = 0;  // bytes of the frame handed out last time, dropped on the next receive
    std::unique_ptr<BufferAccount> account_;
    std::string refusal_;
    unsigned frameTimeoutMs_ = 0;
    Clock::time_point frameStart_{};  // when the first byte of the unfinished frame was there
    std::shared_ptr<void> token_;
};

// Reads SO_PEERCRED of a connected socket; zeros when it cannot be read.
PeerCredentials ReadPeerCredentials(int fd);

// The sub-system error reported for an errno: 232 (closed pipe) for EPIPE and ECONNRESET, else the errno.
int SubSystemErrorOf(int error);

std::string ErrnoText(int error);

}  // namespace RCF::Detail
