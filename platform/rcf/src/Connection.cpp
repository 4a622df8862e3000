/*
 * Moves length-prefixed frames over a local stream socket. Receive and ReceiveNow first drop the
 * frame they handed out last, then alternate between HaveFrame, which looks for a whole frame
 * between begin_ and end_, and ReceiveAvailable, which makes room and reads once. Room comes from
 * MakeRoom and Resize, which charge the account for whatever exceeds the first buffer size.
 * Sending and receiving don't block in the socket calls themselves; waiting happens in poll,
 * bounded by a Deadline.
 */
#include "Connection.h"

#include "Protocol.h"
#include "RCF/Exception.h"
#include "TimeHelper/Clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace RCF::Detail {
namespace {

// Small enough that idle connections cost little, large enough that a typical call is read in one go. A buffer
// grown beyond it for a larger frame is counted by the connection's account and given back once it is empty
// again, so what a server holds for large frames is what frames under way need.
constexpr std::size_t InitialBuffer = FrameBuffer::HeapLimit;

// Puts the length together byte by byte, so the host's byte order and alignment don't matter: 01
// 02 00 00 gives 1 + 2 * 256 = 513. Going through unsigned char keeps a byte above 127 from being
// sign-extended into the higher bits. The caller must have four bytes at hand.
std::uint32_t ReadLength(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// tv_usec has to stay below one million, so whole seconds are split off: 2500 ms becomes 2 s and
// 500000 us. Zero switches the time-out off.
void SetSendTimeout(int fd, unsigned milliseconds) {
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

Deadline Deadline::After(unsigned milliseconds) {
    Deadline deadline;
    if (milliseconds == 0) return deadline;
    deadline.never_ = false;
    deadline.at_ = TimeHelper::Clock::System()->Steady() + std::chrono::milliseconds(milliseconds);
    return deadline;
}

Deadline Deadline::At(Clock::time_point at) {
    Deadline deadline;
    deadline.never_ = false;
    deadline.at_ = at;
    return deadline;
}

// Rounds up so that a wait doesn't end just before the deadline: 0.4 ms left gives 1, where
// rounding down would give 0 and make a caller spin through poll. The cap is there because poll
// takes an int.
int Deadline::PollTimeout() const {
    if (never_) return -1;
    const auto left = at_ - TimeHelper::Clock::System()->Steady();
    if (left <= Clock::duration::zero()) return 0;
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<decltype(milliseconds)>(milliseconds, INT_MAX));
}

PeerCredentials ReadPeerCredentials(int fd) {
    PeerCredentials peer;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0) {
        peer.pid = credentials.pid;
        peer.uid = credentials.uid;
        peer.gid = credentials.gid;
        // Set only when the kernel answered, so that a real user 0 can be told from fields that
        // were never filled in.
        peer.known = true;
    }
    return peer;
}

int SubSystemErrorOf(int error) { return error == EPIPE || error == ECONNRESET ? SubSystemError_PipeClosed : error; }

std::string ErrnoText(int error) {
    char text[256];
    // The GNU strerror_r returns the address of the text, which need not be the local array, so
    // the result is used and not `text`.
    return ::strerror_r(error, text, sizeof text);
}

Connection::Connection(int fd, const PeerCredentials& peer) : fd_(fd), peer_(peer) { SetNonBlocking(fd_); }

Connection::~Connection() { Close(); }

// The -1 left behind makes a second call, such as the destructor's, do nothing instead of closing
// a number the process may have reused. Buffered bytes stay, so whole frames among them can still
// be received.
void Connection::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void Connection::LimitFrames(std::unique_ptr<BufferAccount> account, unsigned frameTimeoutMs) {
    account_ = std::move(account);
    frameTimeoutMs_ = frameTimeoutMs;
}

std::unique_ptr<Connection> Connection::Connect(const std::string& path, unsigned timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero needs a place too, hence >=; the memcpy below copies it along.
    if (path.size() >= sizeof address.sun_path)
        throw Exception(RcfError_InvalidEndpoint, "the socket path \"" + path + "\" is too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        const int error = errno;
        throw Exception(RcfError_ClientConnectFail, "couldn't create a socket: " + ErrnoText(error), error);
    }
    // A blocking connect on a local socket waits for room in the server's backlog for as long as the send
    // time-out allows; that is the connect time-out.
    SetSendTimeout(fd, timeoutMs);
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
        // Copied before ::close and the message building, which can overwrite errno.
        const int error = errno;
        if (error == EINTR) continue;
        // After an interrupted attempt the connection may have come about anyway; the retry then
        // reports EISCONN, which counts as success.
        if (error == EISCONN) break;
        ::close(fd);
        if (error == EAGAIN || error == EINPROGRESS)
            throw Exception(RcfError_ClientConnectTimeout, "the server at \"" + path + "\" did not accept within " +
                                                               std::to_string(timeoutMs) + " ms");
        throw Exception(RcfError_ClientConnectFail, "couldn't connect to \"" + path + "\": " + ErrnoText(error),
                        SubSystemErrorOf(error));
    }
    // The time-out was for connect alone; from here on the deadline given to Send decides.
    SetSendTimeout(fd, 0);
    return std::make_unique<Connection>(fd, ReadPeerCredentials(fd));
}

// POLLHUP, POLLERR and POLLNVAL are reported without being asked for. A peer that shut down only
// its sending side counts as hung up too, even while data from it is unread. A poll that fails
// says nothing about the peer, so the answer is then false.
bool Connection::PeerHungUp() const {
    if (fd_ < 0) return true;
    pollfd descriptor{fd_, POLLRDHUP, 0};
    if (::poll(&descriptor, 1, 0) < 0) return false;
    return (descriptor.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Tries to send before it looks at the deadline, so data that fits goes out even when the time is
// up. The kernel may take a part: of 100 bytes, 60 can go at once and 40 after poll reports room.
// After a failure with `written` above zero the peer has the start of a message without its end.
SendStatus Connection::Send(const char* data, std::size_t size, const Deadline& deadline, std::size_t& written,
                            int& error) {
    written = 0;
    error = 0;
    if (fd_ < 0) {
        error = EPIPE;
        return SendStatus::PeerGone;
    }
    while (written < size) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which by default
        // ends the process; with it the loop sees EPIPE.
        const ssize_t sent = ::send(fd_, data + written, size - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            written += static_cast<std::size_t>(sent);
            continue;
        }
        error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            pollfd descriptor{fd_, POLLOUT, 0};
            const int ready = ::poll(&descriptor, 1, deadline.PollTimeout());
            if (ready == 0) return SendStatus::TimedOut;
            // An interrupted poll goes round again; the deadline is a fixed point in time, so the
            // next wait gets only what is left.
            if (ready < 0 && errno != EINTR) {
                error = errno;
                return SendStatus::Failed;
            }
            continue;
        }
        if (error == EPIPE || error == ECONNRESET || error == ENOTCONN) return SendStatus::PeerGone;
        return SendStatus::Failed;
    }
    error = 0;
    return SendStatus::Sent;
}

// True means there is a verdict, which may be TooLong; on false `status` is left unset. The frame
// isn't removed here, because `body` points into buffer_; consumed_ notes how much the next
// receive drops. With a 4-byte header, a 10-byte body needs 14 bytes available and sets consumed_
// to 14.
bool Connection::HaveFrame(std::string_view& body, ReceiveStatus& status) {
    const std::size_t available = end_ - begin_;
    if (available < FrameHeaderSize) return false;
    const std::uint32_t length = ReadLength(buffer_.data() + begin_);
    // Judged from the header alone, before any room is made for the body.
    if (length > MaxFrameBody) {
        status = ReceiveStatus::TooLong;
        return true;
    }
    if (available < FrameHeaderSize + length) return false;
    body = std::string_view(buffer_.data() + begin_ + FrameHeaderSize, length);
    consumed_ = FrameHeaderSize + length;
    status = ReceiveStatus::Frame;
    return true;
}

// Charges only the growth above InitialBuffer: from 16 to 32 KiB takes 16 KiB, from 32 to 64 KiB
// another 32. The account is asked before the memory is; if the memory then fails, the bytes just
// taken go back, so the account keeps matching the buffer's size.
bool Connection::Resize(std::size_t size) {
    const std::size_t counted = buffer_.size() > InitialBuffer ? buffer_.size() - InitialBuffer : 0;
    const std::size_t wanted = size > InitialBuffer ? size - InitialBuffer : 0;
    if (account_ && wanted > counted && !account_->Take(wanted - counted, refusal_)) return false;
    if (!buffer_.Grow(size)) {
        if (account_ && wanted > counted) account_->Give(wanted - counted);
        refusal_ = "no memory for " + std::to_string(size) + " bytes of a frame";
        return false;
    }
    return true;
}

void Connection::ReleaseEmptyBuffer() {
    if (begin_ != end_ || buffer_.size() <= InitialBuffer) return;
    // Has to come before Clear, after which size() is 0 and the amount is lost.
    if (account_) account_->Give(buffer_.size() - InitialBuffer);
    buffer_.Clear();
    begin_ = end_ = 0;
}

bool Connection::MakeRoom(std::size_t frameSize) {
    // A free byte is required as well as room for the frame: recv asked for zero bytes would
    // return 0, which Receive would take for a hang-up.
    if (end_ < buffer_.size() && buffer_.size() - begin_ >= frameSize) return true;
    // Reclaims the space of frames already dropped before growing. The last `body` handed out is
    // no longer valid by now, so its bytes may be overwritten.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ < buffer_.size() && buffer_.size() >= frameSize) return true;
    // Grow with what arrives, not with what a header announces: a peer that promises 16 MiB and sends nothing
    // costs no more than it sent.
    const std::size_t doubled = std::max(buffer_.size() * 2, InitialBuffer);
    // For a frame of 100,000 bytes the buffer goes through 16, 32 and 64 KiB and then to 100,000,
    // where min stops the doubling.
    return Resize(std::max(InitialBuffer, std::min(frameSize, doubled)));
}

// Both callers run HaveFrame on the same bytes first, so a length read here has passed the
// MaxFrameBody check. Until the header is whole, only room for the header is asked for.
ssize_t Connection::ReceiveAvailable() {
    const std::size_t available = end_ - begin_;
    const std::size_t frameSize =
        available >= FrameHeaderSize ? FrameHeaderSize + ReadLength(buffer_.data() + begin_) : FrameHeaderSize;
    if (!MakeRoom(frameSize)) return RoomRefused;
    // Noted before end_ moves: only the read that brings a frame's first byte starts its clock, so
    // bytes trickling in don't push the time-out back.
    const bool empty = begin_ == end_;
    const ssize_t received = ::recv(fd_, buffer_.data() + end_, buffer_.size() - end_, MSG_DONTWAIT);
    if (received > 0) {
        end_ += static_cast<std::size_t>(received);
        if (empty) frameStart_ = TimeHelper::Clock::System()->Steady();
    }
    return received;
}

// Each round looks into the buffer before it checks a time limit or the socket, so a frame that is
// already there is returned even after the deadline or after Close.
ReceiveStatus Connection::Receive(std::string_view& body, const Deadline& deadline, int wakeFd, int& error) {
    error = 0;
    // Dropping the last frame only now is what kept its `body` valid; consumed_ is zeroed so that
    // it isn't dropped twice.
    begin_ += consumed_;
    consumed_ = 0;
    if (begin_ == end_) {
        begin_ = end_ = 0;
        ReleaseEmptyBuffer();
    } else {
        // The next frame came with the last one; its time runs from now, not from while the last one was served.
        frameStart_ = TimeHelper::Clock::System()->Steady();
    }
    bool waitFirst = true;
    for (;;) {
        ReceiveStatus status;
        if (HaveFrame(body, status)) return status;
        if (fd_ < 0) return ReceiveStatus::Closed;
        const bool insideFrame = begin_ != end_;
        const Deadline frameDeadline = insideFrame && frameTimeoutMs_
                                           ? Deadline::At(frameStart_ + std::chrono::milliseconds(frameTimeoutMs_))
                                           : Deadline::Never();
        // Needed here as well as after poll, because rounds with waitFirst false skip the poll and
        // a steady flow of data could otherwise outrun the limit.
        if (frameDeadline.Passed()) return ReceiveStatus::FrameTimedOut;
        if (waitFirst) {
            pollfd descriptors[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            const int callTimeout = deadline.PollTimeout();
            const int frameTimeout = frameDeadline.PollTimeout();
            // -1 means no limit, so a plain minimum would choose it wrongly: 500 and -1 must give
            // 500, while 500 and 200 give 200.
            const int timeout = callTimeout < 0    ? frameTimeout
                                : frameTimeout < 0 ? callTimeout
                                                   : std::min(callTimeout, frameTimeout);
            const int ready = ::poll(descriptors, wakeFd >= 0 ? 2 : 1, timeout);
            if (ready < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return ReceiveStatus::Failed;
            }
            if (ready == 0) {
                // Poll doesn't tell which limit ran out, so both are checked, the frame's first.
                // If neither has passed, the wait goes on.
                if (frameDeadline.Passed()) return ReceiveStatus::FrameTimedOut;
                if (deadline.Passed()) return ReceiveStatus::TimedOut;
                continue;
            }
            // A wake-up wins over data that arrived at the same time; that data stays unread for a
            // later call.
            if (wakeFd >= 0 && (descriptors[1].revents & POLLIN)) return ReceiveStatus::Woken;
        }
        const ssize_t received = ReceiveAvailable();
        if (received > 0) {
            // A full buffer may mean more is waiting; otherwise the next bytes are not there yet.
            waitFirst = end_ < buffer_.size();
            continue;
        }
        // Tested before errno is looked at, since no recv took place and errno says nothing about
        // it.
        if (received == RoomRefused) return ReceiveStatus::OverBudget;
        if (received == 0) return begin_ == end_ ? ReceiveStatus::Closed : ReceiveStatus::ClosedInsideFrame;
        const int failure = errno;
        if (failure == EINTR) {
            // The interruption tells nothing about whether data is there, so recv is tried again
            // without a poll.
            waitFirst = false;
            continue;
        }
        if (failure == EAGAIN || failure == EWOULDBLOCK) {
            waitFirst = true;
            continue;
        }
        if (failure == ECONNRESET) return begin_ == end_ ? ReceiveStatus::Closed : ReceiveStatus::ClosedInsideFrame;
        error = failure;
        return ReceiveStatus::Failed;
    }
}

// Reads until a frame is whole or recv has nothing more, without a poll. TooLong, a refused room
// and a hang-up all come out as false. An unfinished frame stays in the buffer.
bool Connection::ReceiveNow(std::string_view& body) {
    begin_ += consumed_;
    consumed_ = 0;
    for (;;) {
        ReceiveStatus status;
        if (HaveFrame(body, status)) return status == ReceiveStatus::Frame;
        if (fd_ < 0) return false;
        const ssize_t received = ReceiveAvailable();
        if (received > 0) continue;
        // Compared with -1 exactly, because after RoomRefused errno could be a stale EINTR and the
        // loop would not end.
        if (received == -1 && errno == EINTR) continue;
        return false;
    }
}

}  // namespace RCF::Detail
