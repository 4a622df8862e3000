#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace NetfilterSupport {

// One end of a connection: the address in network order (an IPv4 address in the first four bytes) and the port.
struct Endpoint {
    int family = 0;  // AF_INET or AF_INET6
    std::array<std::uint8_t, 16> address{};
    std::uint16_t port = 0;
};

// A connection as seen from this machine: `local` is this machine's end.
struct Flow {
    int protocol = 6;  // IPPROTO_TCP or IPPROTO_UDP
    Endpoint local;
    Endpoint remote;
};

// The process that owns a connection's socket, and its program.
struct Owner {
    pid_t pid = 0;
    uid_t uid = 0;
    std::uint64_t socketInode = 0;
    // The target of /proc/<pid>/exe: the program's path, ending in " (deleted)" when its file is gone.
    std::string program;
};

// Finds the owner of a connection: its socket through the kernel's socket diagnostics (an inbound connection that
// has no socket of its own yet maps to the socket listening on its local port), then the process holding that
// socket by a walk of /proc, which tries the owners it found lately first: a full walk costs milliseconds. After
// reading a process's program it checks that the process still holds the socket, so a pid reused in between is
// not taken for the owner.
//
// Threads: Find may be called from any thread; the recent owners are guarded by a mutex of their own, which is
// not held during the walk.
class OwnerLookup {
  public:
    // A walk of /proc gives up after this long, and the owner counts as not found. An owner not found is no
    // program to its rules, so a program's deny rule lets its connection go by: with a few thousand processes
    // on a busy machine a walk took longer than 200 ms, and one second leaves room for that.
    explicit OwnerLookup(std::chrono::milliseconds walkLimit = std::chrono::milliseconds(1000));
    ~OwnerLookup();
    OwnerLookup(const OwnerLookup&) = delete;
    OwnerLookup& operator=(const OwnerLookup&) = delete;

    std::optional<Owner> Find(const Flow& flow);

    // The socket's inode and owning user, by socket diagnostics; nullopt when there is no such socket.
    std::optional<std::pair<std::uint64_t, uid_t>> Socket(const Flow& flow);

  private:
    struct Recent {
        pid_t pid;
        // The descriptor that held the owner's last socket: a program that opens and closes connections one after
        // the other gets the same number again, so it is looked at before the process's whole descriptor list.
        int descriptor;
    };

    // The owner when `pid` holds the socket: at descriptor `hint` first, then (unless `hintOnly`) at any.
    std::optional<Owner> Holder(pid_t pid, std::uint64_t inode, int hint, int& descriptor, bool hintOnly = false) const;
    void Remember(pid_t pid, int descriptor);

    const std::chrono::milliseconds walkLimit_;
    // The socket-diagnostics socket, kept open between lookups; one lookup uses it at a time.
    std::mutex diagnosticsMutex_;
    int diagnostics_ = -1;  // diagnosticsMutex_
    std::mutex mutex_;
    std::deque<Recent> recent_;  // mutex_
};

}  // namespace NetfilterSupport
