#include "Listener.h"

#include "Connection.h"
#include "FileSystemHelper/Folder.h"
#include "ProcessHelper/Ending.h"
#include "RCF/Exception.h"
#include "TimeHelper/Clock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace RCF::Detail {
namespace {

std::string Octal(mode_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

[[noreturn]] void FolderError(const std::string& text, int error = 0) {
    throw Exception(RcfError_SocketFolder, text, error);
}

// Every user must be able to reach the sockets, whatever the umask.
void CreateFolder(const std::string& folder) {
    if (FileSystemHelper::Folder::Create(folder, 0755).Get() < 0) {
        const int error = errno;
        FolderError("couldn't create the socket folder \"" + folder + "\": " + ErrnoText(error), error);
    }
}

// Sockets are reached by every local user, so nobody but the service may place or replace anything in their
// folder: it must be a real folder (not a link), the service's own, and writable by nobody else.
void PrepareSocketFolder(const std::string& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            const int error = errno;
            FolderError("couldn't examine the socket folder \"" + folder + "\": " + ErrnoText(error), error);
        }
        CreateFolder(folder);
        if (::lstat(folder.c_str(), &status) != 0) {
            const int error = errno;
            FolderError("couldn't examine the socket folder \"" + folder + "\": " + ErrnoText(error), error);
        }
    }
    if (!S_ISDIR(status.st_mode)) FolderError("the socket folder \"" + folder + "\" is not a folder");
    if (status.st_uid != ::geteuid())
        FolderError("the socket folder \"" + folder + "\" belongs to user " + std::to_string(status.st_uid) +
                    ", not to this server's user " + std::to_string(::geteuid()));
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        FolderError("the socket folder \"" + folder + "\" can be written by other users (mode " +
                    Octal(status.st_mode) + ")");
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Whether a server accepts connections on the socket file. Only a refused connection (or a file that went
// away) counts as nobody: anything else might be a live server and is left alone. `listener` gets the process
// that listens there as the connection tells it (SO_PEERCRED): 0 for one that is gone (or of another pid
// namespace), -1 when the connection does not tell.
bool SomethingAnswers(const std::string& path, pid_t& listener) {
    listener = -1;
    sockaddr_un address;
    if (!MakeAddress(path, address)) return true;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    const int error = result == 0 ? 0 : errno;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (result == 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0) listener = peer.pid;
    ::close(fd);
    return !(error == ECONNREFUSED || error == ENOENT);
}

// How long a server that finds its socket answered by a process on its way out (the previous run, killed a moment
// ago: its listening sockets go after its lock) waits for that to end.
constexpr std::chrono::seconds EndingListenerWait{10};

// Whether a server answers on the socket file, once a listener that is ending has had its moment to go.
bool LiveServerAnswers(const std::string& path) {
    const auto deadline = TimeHelper::Clock::System()->Steady() + EndingListenerWait;
    // Once seen ending, a listener whose queue is full of the unanswered looks (which tell no credentials) still is.
    bool seenEnding = false;
    for (;;) {
        pid_t listener = 0;
        if (!SomethingAnswers(path, listener)) return false;
        seenEnding =
            listener == 0 || (listener > 0 && ProcessHelper::IsEnding(listener)) || (listener < 0 && seenEnding);
        if (!seenEnding || TimeHelper::Clock::System()->Steady() >= deadline) return true;
        TimeHelper::Clock::System()->Sleep(std::chrono::milliseconds(20));
    }
}

}  // namespace

Listener::Listener(UnixLocalEndpoint endpoint) : endpoint_(std::move(endpoint)) {}

Listener::~Listener() { Close(); }

void Listener::Open() {
    path_ = endpoint_.getSocketPath();
    PrepareSocketFolder(path_.substr(0, path_.rfind('/')));

    struct stat status {};
    if (::lstat(path_.c_str(), &status) == 0) {
        if (!S_ISSOCK(status.st_mode))
            throw Exception(RcfError_ServerTransport, "\"" + path_ + "\" exists and is not a socket; it is left alone");
        if (status.st_uid != ::geteuid())
            throw Exception(RcfError_ServerTransport, "the socket \"" + path_ + "\" belongs to user " +
                                                          std::to_string(status.st_uid) + "; it is left alone");
        if (LiveServerAnswers(path_))
            throw Exception(RcfError_ServerAlreadyRunning, "another server answers on \"" + path_ + "\"");
        // Left by a server that is gone.
        if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
            const int error = errno;
            throw Exception(RcfError_ServerTransport,
                            "couldn't remove the stale socket \"" + path_ + "\": " + ErrnoText(error), error);
        }
    } else if (errno != ENOENT) {
        const int error = errno;
        throw Exception(RcfError_ServerTransport, "couldn't examine \"" + path_ + "\": " + ErrnoText(error), error);
    }

    // A client that finds the socket's name connects at once, and a name bound but not yet listening refuses it;
    // so the socket is bound and made to listen under a name of its own in the folder, and only then given its
    // real name (a hard link, which fails where another server took the name meanwhile, unlike a rename). Where
    // the longer name does not fit a socket address, the socket is bound under its real name as before.
    static std::atomic<unsigned> opened{0};
    const std::string staging = path_ + ".~" + std::to_string(::getpid()) + "." + std::to_string(opened++);
    sockaddr_un address;
    const bool staged = MakeAddress(staging, address);
    if (!staged) MakeAddress(path_, address);
    const std::string& bindPath = staged ? staging : path_;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        const int error = errno;
        throw Exception(RcfError_ServerTransport, "couldn't create a socket: " + ErrnoText(error), error);
    }
    if (staged) ::unlink(staging.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EADDRINUSE)
            throw Exception(RcfError_ServerAlreadyRunning, "another server took \"" + path_ + "\" meanwhile", error);
        throw Exception(RcfError_ServerTransport, "couldn't bind \"" + path_ + "\": " + ErrnoText(error), error);
    }
    if (::chmod(bindPath.c_str(), 0666) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(bindPath.c_str());
        throw Exception(RcfError_ServerTransport, "couldn't listen on \"" + path_ + "\": " + ErrnoText(error), error);
    }
    if (staged) {
        const int linked = ::link(staging.c_str(), path_.c_str());
        const int error = linked == 0 ? 0 : errno;
        ::unlink(staging.c_str());
        if (linked != 0) {
            ::close(fd);
            if (error == EEXIST)
                throw Exception(RcfError_ServerAlreadyRunning, "another server took \"" + path_ + "\" meanwhile",
                                error);
            throw Exception(RcfError_ServerTransport, "couldn't name the socket \"" + path_ + "\": " + ErrnoText(error),
                            error);
        }
    }
    fd_ = fd;
    struct stat bound {};
    if (::lstat(path_.c_str(), &bound) == 0) {
        device_ = bound.st_dev;
        inode_ = bound.st_ino;
    }
}

void Listener::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    struct stat status {};
    if (::lstat(path_.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_)
        ::unlink(path_.c_str());
}

}  // namespace RCF::Detail
