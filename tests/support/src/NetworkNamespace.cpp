#include "CorvaneTestSupport/NetworkNamespace.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace CorvaneTestSupport {

namespace {

struct NamespaceIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
};

NamespaceIdentity startingNamespace;

NamespaceIdentity CurrentNamespace() {
    NamespaceIdentity identity;
    struct stat status {};
    // The thread's own namespace: a thread may have moved (setns) without its process.
    if (::stat("/proc/thread-self/ns/net", &status) == 0) {
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.known = true;
    }
    return identity;
}

bool BringLoopbackUp(std::string& error) {
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        error = std::strerror(errno);
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(socket, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags |= IFF_UP;
        up = ::ioctl(socket, SIOCSIFFLAGS, &request) == 0;
    }
    if (!up) error = std::string("Couldn't bring loopback up: ") + std::strerror(errno);
    ::close(socket);
    return up;
}

std::string NamespacePath(pid_t pid) { return "/proc/" + std::to_string(pid) + "/ns/net"; }

// Moves the calling thread into the network namespace at the path; false on failure. Allocates nothing, so a
// child of a program with threads may call it between fork and exec.
bool JoinNamespace(const char* path) {
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool joined = ::setns(descriptor, CLONE_NEWNET) == 0;
    ::close(descriptor);
    return joined;
}

}  // namespace

void RecordStartingNetworkNamespace() { startingNamespace = CurrentNamespace(); }

bool EnterPrivateNetworkNamespace(std::string& error) {
    if (::unshare(CLONE_NEWNET) != 0) {
        error = std::string("Couldn't enter a network namespace of its own: ") + std::strerror(errno);
        return false;
    }
    return BringLoopbackUp(error);
}

bool InPrivateNetworkNamespace() {
    const NamespaceIdentity current = CurrentNamespace();
    if (!startingNamespace.known || !current.known) return false;
    return current.device != startingNamespace.device || current.inode != startingNamespace.inode;
}

int RunProgram(const std::vector<std::string>& arguments, pid_t namespaceOf, std::string* output) {
    const std::string namespacePath = namespaceOf > 0 ? NamespacePath(namespaceOf) : std::string();
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipe[2] = {-1, -1};
    if (::pipe2(pipe, O_CLOEXEC) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return -1;
    }
    if (child == 0) {
        if (!namespacePath.empty() && !JoinNamespace(namespacePath.c_str())) ::_exit(126);
        ::dup2(pipe[1], STDOUT_FILENO);
        ::dup2(pipe[1], STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    std::string collected;
    char buffer[4096];
    for (;;) {
        const ssize_t read = ::read(pipe[0], buffer, sizeof(buffer));
        if (read > 0) {
            collected.append(buffer, static_cast<std::size_t>(read));
            continue;
        }
        if (read < 0 && errno == EINTR) continue;
        break;
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (output) *output = collected;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PeerNamespace::PeerNamespace(const std::string& localName, int subnet)
    : localName_(localName),
      localAddress_("10." + std::to_string(200 + subnet) + ".0.1"),
      peerAddress_("10." + std::to_string(200 + subnet) + ".0.2") {
    int ready[2] = {-1, -1};
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        failure_ = "pipe";
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        // The peer: a namespace of its own, loopback up, then it waits to be ended. Nothing here allocates.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        char result = 0;
        if (::unshare(CLONE_NEWNET) == 0) {
            const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            ifreq request{};
            std::memcpy(request.ifr_name, "lo", 3);
            if (socket >= 0 && ::ioctl(socket, SIOCGIFFLAGS, &request) == 0) {
                request.ifr_flags |= IFF_UP;
                result = ::ioctl(socket, SIOCSIFFLAGS, &request) == 0 ? 1 : 0;
            }
        }
        (void)!::write(ready[1], &result, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char result = 0;
    const bool told = pid_ > 0 && ::read(ready[0], &result, 1) == 1 && result == 1;
    ::close(ready[0]);
    if (!told) {
        failure_ = "the peer could not enter a namespace of its own";
        return;
    }
    const std::string peerTemporary = "cvpeer" + std::to_string(pid_);
    const std::vector<std::vector<std::string>> local = {
        {"ip", "link", "add", localName_, "type", "veth", "peer", "name", peerTemporary},
        {"ip", "link", "set", peerTemporary, "netns", std::to_string(pid_)},
        {"ip", "link", "set", localName_, "addrgenmode", "none"},
        {"ip", "address", "add", std::string(LocalAddress()) + "/24", "dev", localName_},
        {"ip", "link", "set", localName_, "up"},
    };
    for (const auto& command : local) {
        std::string output;
        if (RunProgram(command, 0, &output) != 0) {
            failure_ = command[0] + " " + command[1] + " " + command[2] + ": " + output;
            return;
        }
    }
    const std::vector<std::vector<std::string>> peer = {
        {"ip", "link", "set", peerTemporary, "name", "eth0"},
        {"ip", "link", "set", "eth0", "addrgenmode", "none"},
        {"ip", "address", "add", std::string(PeerAddress()) + "/24", "dev", "eth0"},
        {"ip", "link", "set", "eth0", "up"},
        {"ip", "route", "add", "default", "via", std::string(LocalAddress())},
    };
    for (const auto& command : peer) {
        std::string output;
        if (Run(command, &output) != 0) {
            failure_ = "peer " + command[0] + " " + command[1] + " " + command[2] + ": " + output;
            return;
        }
    }
    ready_ = true;
}

PeerNamespace::~PeerNamespace() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // The pair goes with the peer's namespace; this removes it at once in case it lingers.
    RunProgram({"ip", "link", "delete", localName_});
}

int PeerNamespace::Socket(int domain, int type) const {
    int made = -1;
    const std::string path = NamespacePath(pid_);
    std::thread maker([&] {
        if (JoinNamespace(path.c_str())) made = ::socket(domain, type | SOCK_CLOEXEC, 0);
    });
    maker.join();
    return made;
}

int PeerNamespace::Run(const std::vector<std::string>& arguments, std::string* output) const {
    return RunProgram(arguments, pid_, output);
}

int ListenTcp(int socket, const char* address, unsigned short port) {
    if (socket < 0) return -1;
    const int one = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &where.sin_addr);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&where), sizeof(where)) != 0 || ::listen(socket, 512) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

bool ConnectTcp(int socket, const char* address, unsigned short port, int milliseconds) {
    if (socket < 0) return false;
    const int flags = ::fcntl(socket, F_GETFL);
    ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &where.sin_addr);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&where), sizeof(where)) == 0) return true;
    if (errno != EINPROGRESS) return false;
    pollfd wait{socket, POLLOUT, 0};
    if (::poll(&wait, 1, milliseconds) <= 0) return false;
    int error = 0;
    socklen_t size = sizeof(error);
    ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size);
    ::fcntl(socket, F_SETFL, flags);
    return error == 0;
}

}  // namespace CorvaneTestSupport
