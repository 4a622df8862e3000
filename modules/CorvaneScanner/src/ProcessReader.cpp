/*
 * Runs file reads and link lookups in a forked child and talks to it over a socket pair that keeps
 * message boundaries. Read and Follow both go through Ask, which starts the child when none is
 * running, sends one request and gathers messages until the end message or the deadline. In the
 * child, Serve answers requests one after another until the parent's end closes. A timeout or a
 * broken socket leads to End, which kills the child, and the next Ask starts a new one.
 */
#include "ProcessReader.h"

#include "ProcessHelper/ForkedChild.h"
#include "TimeHelper/Clock.h"

#include <boost/thread/thread.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

namespace {

// A request: its operation, the most bytes to read (8 bytes), the path. An answer: data messages, a descriptor
// message, and always an end message with the error (0 when the request was served).
constexpr char ReadRequest = 'R';
constexpr char FollowRequest = 'F';
constexpr char DataAnswer = 'D';
constexpr char DescriptorAnswer = 'O';
constexpr char EndAnswer = 'E';
// Ask refuses longer paths and Serve sizes its buffer by this, so a request is never cut short.
constexpr std::size_t PathLimit = 4096;
// A data message is one tag byte and at most this many bytes. Ask receives into a buffer of 1 +
// Chunk bytes; a larger message would lose its tail, as a message socket discards what does not
// fit.
constexpr std::size_t Chunk = 60 * 1024;

std::mutex stallMutex;
std::string stallForTesting;

// Guards the list below, which all readers of the process share: a child left over by one reader
// is reaped by whichever calls ReapEnded next.
std::mutex unreapedMutex;
std::vector<pid_t> unreaped;

// Reaps the ended children that could be reaped; each call is quick.
void ReapEnded() {
    const std::lock_guard<std::mutex> lock(unreapedMutex);
    unreaped.erase(std::remove_if(unreaped.begin(), unreaped.end(),
                                  [](pid_t child) {
                                      // A result of 0 means that the child has not ended yet, so
                                      // it stays in the list. ECHILD means there is nothing left
                                      // to wait for, and the entry goes.
                                      const pid_t reaped = ::waitpid(child, nullptr, WNOHANG);
                                      return reaped == child || (reaped < 0 && errno == ECHILD);
                                  }),
                   unreaped.end());
}

// ---- The child: system calls only, into buffers on its stack --------------------------------------------------

void SendEnd(int socket, int error) noexcept {
    char end[1 + sizeof error];
    end[0] = EndAnswer;
    std::memcpy(end + 1, &error, sizeof error);
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. The result can be
    // ignored, since Serve then ends at its next recv.
    static_cast<void>(::send(socket, end, sizeof end, MSG_NOSIGNAL));
}

// A message of one part with room for one descriptor.
struct OneDescriptorMessage {
    OneDescriptorMessage(void* data, std::size_t size) : part{data, size} {
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    // message points into this very object (part and control), so a copy would keep pointers to
    // the old one.
    OneDescriptorMessage(const OneDescriptorMessage&) = delete;
    OneDescriptorMessage& operator=(const OneDescriptorMessage&) = delete;

    iovec part;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
};

// The kernel puts its own reference to the open file into the message, so the caller may close its
// descriptor right after the send.
void SendDescriptor(int socket, int descriptor) noexcept {
    char tag = DescriptorAnswer;
    OneDescriptorMessage sent(&tag, 1);
    msghdr& message = sent.message;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof descriptor);
    static_cast<void>(::sendmsg(socket, &message, MSG_NOSIGNAL));
}

// "/proc/self/fd/<n>", written without the library's formatting.
void SelfLink(int descriptor, char (&link)[32]) noexcept {
    static const char prefix[] = "/proc/self/fd/";
    std::memcpy(link, prefix, sizeof prefix - 1);
    char digits[12];
    int count = 0;
    unsigned value = static_cast<unsigned>(descriptor);
    do {
        // The digits come out lowest first and are copied backwards below: 207 is stored as 7, 0,
        // 2 and written as 207. The prefix has 14 characters, so even with 11 digits and the final
        // zero the link takes 26 of its 32 bytes.
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 11);
    std::size_t at = sizeof prefix - 1;
    while (count > 0) link[at++] = digits[--count];
    link[at] = '\0';
}

// Reads a regular file, looked at first without being opened for reading, and sends it in chunks.
int ServeRead(int socket, const char* path, std::uint64_t limit) noexcept {
    // O_PATH does not open the object itself, so a pipe or device is recognised and refused
    // without being touched.
    const int looked = ::open(path, O_PATH | O_CLOEXEC);
    if (looked < 0) return errno;
    struct stat status {};
    if (::fstat(looked, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(looked);
        return EINVAL;
    }
    char link[32];
    SelfLink(looked, link);
    // Opening through the descriptor's link reaches the object that was just checked, even if the
    // path leads elsewhere by now.
    const int file = ::open(link, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Saved before close, which may change errno.
    const int openError = errno;
    ::close(looked);
    if (file < 0) return openError;
    char data[1 + Chunk];
    data[0] = DataAnswer;
    int error = 0;
    // A short read does not end the loop; only end of file, an error or the limit does. With a
    // limit of 100000 the first read asks for 61440 bytes and, if it gets them all, the next for
    // 38560.
    for (std::uint64_t sent = 0; sent < limit;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, limit - sent));
        const ssize_t got = ::read(file, data + 1, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        if (::send(socket, data, static_cast<std::size_t>(got) + 1, MSG_NOSIGNAL) < 0) {
            error = errno;
            break;
        }
        sent += static_cast<std::uint64_t>(got);
    }
    ::close(file);
    return error;
}

[[noreturn]] void Serve(int socket, const char* stall) noexcept {
    char request[1 + sizeof(std::uint64_t) + PathLimit + 1];
    for (;;) {
        // One byte of the buffer is held back for the zero that ends the path.
        const ssize_t got = ::recv(socket, request, sizeof request - 1, 0);
        if (got < 0 && errno == EINTR) continue;
        // A result of 0 means the parent's end is closed, the normal way out. _exit skips the exit
        // handlers and static destructors that the child inherited from the service.
        if (got < static_cast<ssize_t>(1 + sizeof(std::uint64_t))) ::_exit(0);
        request[got] = '\0';
        std::uint64_t limit = 0;
        std::memcpy(&limit, request + 1, sizeof limit);
        const char* path = request + 1 + sizeof limit;
        if (stall && std::strncmp(stall, path, std::strlen(stall)) == 0)
            for (;;) ::pause();
        int error = 0;
        if (request[0] == FollowRequest) {
            // Without O_NOFOLLOW the link is followed, and O_PATH takes hold of its target without
            // opening it for reading.
            const int held = ::open(path, O_PATH | O_CLOEXEC);
            if (held >= 0) {
                SendDescriptor(socket, held);
                ::close(held);
            } else {
                error = errno;
            }
        } else {
            error = ServeRead(socket, path, limit);
        }
        SendEnd(socket, error);
    }
}

}  // namespace

ProcessReader::ProcessReader(std::chrono::milliseconds bound) : bound_(bound) {}

ProcessReader::~ProcessReader() { End(); }

// Reaping first leaves only the children that really have not ended in the count.
std::size_t ProcessReader::UnreapedForTesting() {
    ReapEnded();
    const std::lock_guard<std::mutex> lock(unreapedMutex);
    return unreaped.size();
}

void ProcessReader::StallForTesting(const std::string& path) {
    const std::lock_guard<std::mutex> lock(stallMutex);
    stallForTesting = path;
}

bool ProcessReader::Start() {
    ReapEnded();
    std::string stall;
    {
        // Copied before the fork: the child must not take this lock, as another thread could hold
        // it at the moment of the fork and would not exist in the child to release it.
        const std::lock_guard<std::mutex> lock(stallMutex);
        stall = stallForTesting;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pair[0]);
        ::close(pair[1]);
        return false;
    }
    if (child == 0) {
        // It ends with the thread that made it, and holds nothing of the service's (no lock file, no socket).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended before prctl took effect, no signal would come; the changed parent
        // id shows that case.
        if (::getppid() != parent) ::_exit(0);
        // This also closes the child's copy of pair[0]. With that left open, the child would never
        // see the parent's end close.
        ProcessHelper::CloseDescriptorsExcept(&pair[1], 1);
        Serve(pair[1], stall.empty() ? nullptr : stall.c_str());
    }
    ::close(pair[1]);
    socket_ = UniqueFd(pair[0]);
    child_ = child;
    return true;
}

void ProcessReader::End() {
    socket_ = UniqueFd();
    // This check must come before the kill: an id of -1 would signal every process the service is
    // allowed to signal, and 0 its whole group.
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    // A killed child leaves the kernel's wait at once; one that does not yet is reaped by a later reader. The pauses
    // are no interruption point: this runs in the destructor too.
    const boost::this_thread::disable_interruption uninterrupted;
    bool reaped = false;
    // At most 100 tries with pauses of 10 ms, so about one second, before the child is handed to
    // the shared list.
    for (int attempt = 0; attempt < 100 && !reaped; ++attempt) {
        const pid_t done = ::waitpid(child_, nullptr, WNOHANG);
        reaped = done == child_ || (done < 0 && errno == ECHILD);
        if (!reaped) TimeHelper::Clock::System()->Sleep(std::chrono::milliseconds(10));
    }
    if (!reaped) {
        const std::lock_guard<std::mutex> lock(unreapedMutex);
        unreaped.push_back(child_);
    }
    child_ = -1;
}

// Returns false only when the bound has passed. Every other failure returns true with `error` set,
// so callers must check both.
bool ProcessReader::Ask(char operation, std::size_t limit, const std::string& path, std::string* data,
                        UniqueFd* descriptor, int& error) {
    timedOut_ = false;
    error = 0;
    // The child reads the path up to its first zero byte, so a path with one inside would name a
    // different file.
    if (path.size() > PathLimit || path.find('\0') != std::string::npos) {
        error = ENAMETOOLONG;
        return true;
    }
    if (!socket_.Valid() && !Start()) {
        error = ECHILD;
        return true;
    }
    std::string request(1, operation);
    const std::uint64_t most = limit;
    request.append(reinterpret_cast<const char*>(&most), sizeof most);
    request += path;
    if (::send(socket_.Get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        End();
        error = ECHILD;
        return true;
    }
    // One deadline covers the whole answer and not each message: with a bound of 2000 ms and data
    // arriving after 1500 ms, 500 ms are left for the rest.
    const auto deadline = TimeHelper::Clock::System()->Steady() + bound_;
    std::vector<char> buffer(1 + Chunk);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TimeHelper::Clock::System()->Steady());
        pollfd wait{socket_.Get(), POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&wait, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            // No answer within the bound: the child waits in the kernel for a lock it may never get.
            End();
            // Ending the child has also dropped its socket, so a late answer cannot be taken for
            // that of the next request.
            timedOut_ = true;
            return false;
        }
        OneDescriptorMessage received(buffer.data(), buffer.size());
        msghdr& message = received.message;
        const ssize_t got = ::recvmsg(socket_.Get(), &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            End();
            error = ECHILD;
            return true;
        }
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
                header->cmsg_len >= CMSG_LEN(sizeof(int))) {
                int received = -1;
                std::memcpy(&received, CMSG_DATA(header), sizeof received);
                // Owned before anything is decided, so a descriptor that was not asked for is
                // closed and does not leak.
                UniqueFd owned(received);
                if (descriptor && buffer[0] == DescriptorAnswer) *descriptor = std::move(owned);
            }
        switch (buffer[0]) {
            case DataAnswer:
                if (data) data->append(buffer.data() + 1, static_cast<std::size_t>(got) - 1);
                break;
            case EndAnswer:
                if (static_cast<std::size_t>(got) >= 1 + sizeof(int))
                    std::memcpy(&error, buffer.data() + 1, sizeof error);
                return true;
            default:
                break;
        }
    }
}

std::optional<std::string> ProcessReader::Read(const std::string& path, std::size_t limit) {
    std::string text;
    int error = 0;
    // Text gathered before an error is thrown away. Stopping at the limit is no error, so a longer
    // file gives its first `limit` bytes.
    if (!Ask(ReadRequest, limit, path, &text, nullptr, error) || error != 0) return std::nullopt;
    return text;
}

UniqueFd ProcessReader::Follow(const std::string& path) {
    UniqueFd held;
    int error = 0;
    if (!Ask(FollowRequest, 0, path, nullptr, &held, error) || error != 0) return UniqueFd();
    return held;
}

}  // namespace Detail
}  // namespace CorvaneScanner
