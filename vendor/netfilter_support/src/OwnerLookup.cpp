/*
 * Turns a connection into its owning process in two stages joined by the socket's inode. Socket
 * asks the kernel over netlink for the inode and user, and Holder then compares a process's
 * descriptor links in /proc with that inode. Find runs the first stage once and tries Holder on
 * ever wider sets of processes, recording a success through Remember so that later calls start
 * there. The netlink socket and the list of recent owners are shared between threads, each under
 * its own mutex, and the two locks are never held together.
 */
#include "NetfilterSupport/OwnerLookup.h"

#include "FileSystemHelper/Descriptor.h"
#include "TimeHelper/Clock.h"

#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace NetfilterSupport {

namespace {

const std::size_t RecentOwners = 16;
const unsigned TcpListen = 10;  // TCP_LISTEN in the kernel's numbering of states

// Ports are converted to network order here, while the addresses are copied as they are because
// Endpoint already keeps them that way. INET_DIAG_NOCOOKIE tells the kernel to match by addresses
// and ports without checking a socket's identity cookie.
void Fill(inet_diag_sockid& id, const Flow& flow) {
    id.idiag_sport = htons(flow.local.port);
    id.idiag_dport = htons(flow.remote.port);
    std::memcpy(id.idiag_src, flow.local.address.data(), 16);
    std::memcpy(id.idiag_dst, flow.remote.address.data(), 16);
    id.idiag_if = 0;
    id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
}

// Sends one request and collects the sockets answered; `accept` picks the one wanted.
template <class Accept>
std::optional<std::pair<std::uint64_t, uid_t>> Ask(int socket, const inet_diag_req_v2& body, bool dump, Accept accept) {
    // The caller must hold the mutex of the netlink socket until this returns, since replies are
    // read from the same socket that other lookups use. A failed send or receive is not told apart
    // from a socket that does not exist.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST | (dump ? NLM_F_DUMP : 0);
    request.body = body;
    if (::send(socket, &request, sizeof(request), 0) < 0) return std::nullopt;
    std::vector<char> buffer(32 * 1024);
    std::optional<std::pair<std::uint64_t, uid_t>> found;
    for (;;) {
        const ssize_t received = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (received < 0 && errno == EINTR) continue;
        if (received <= 0) return found;
        int length = static_cast<int>(received);
        // One datagram may carry several messages. NLMSG_NEXT also lowers length, which ends the
        // loop at the last whole message.
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) return found;
            const auto* message = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            // Inode 0 marks a socket that no process holds, such as a connection still waiting to
            // be accepted. Skipping it makes the exact query come back empty, so that Socket goes
            // on to the listener. The first match is kept, but a dump is still read to its end:
            // messages left in the queue would be taken for the answer to the next request.
            if (!found && message->idiag_inode != 0 && accept(*message))
                found = std::make_pair(static_cast<std::uint64_t>(message->idiag_inode), message->idiag_uid);
        }
        // A request without the dump flag gets a single answer, and another recv would block.
        if (!dump) return found;
    }
}

bool IsUnspecified(const std::uint32_t (&address)[4]) {
    return address[0] == 0 && address[1] == 0 && address[2] == 0 && address[3] == 0;
}

// readlink adds no terminating zero, so the string is built from the returned length. An
// unreadable link gives an empty string, which never equals a wanted socket name; Holder therefore
// passes over processes that have ended or may not be inspected.
std::string Link(const std::string& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof(target));
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

OwnerLookup::OwnerLookup(std::chrono::milliseconds walkLimit) : walkLimit_(walkLimit) {}

OwnerLookup::~OwnerLookup() {
    if (diagnostics_ >= 0) ::close(diagnostics_);
}

std::optional<std::pair<std::uint64_t, uid_t>> OwnerLookup::Socket(const Flow& flow) {
    std::lock_guard<std::mutex> lock(diagnosticsMutex_);
    // Opened on first use. After a failure the member stays negative, so the next call tries
    // again.
    if (diagnostics_ < 0) diagnostics_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diagnostics_ < 0) return std::nullopt;
    inet_diag_req_v2 exact{};
    exact.sdiag_family = static_cast<std::uint8_t>(flow.local.family);
    exact.sdiag_protocol = static_cast<std::uint8_t>(flow.protocol);
    exact.idiag_states = ~0u;
    Fill(exact.id, flow);
    if (auto found = Ask(diagnostics_, exact, false, [](const inet_diag_msg&) { return true; })) return found;
    // Unconnected: a listening TCP socket, or an unconnected UDP socket, bound to the local port (and address).
    inet_diag_req_v2 listening{};
    listening.sdiag_family = exact.sdiag_family;
    listening.sdiag_protocol = exact.sdiag_protocol;
    // The states are a bit mask: listening is state 10, so the mask is 1 << 10, or 0x400. UDP has
    // no listening state, so all states are asked for and the filter below sorts them out.
    listening.idiag_states = flow.protocol == IPPROTO_TCP ? (1u << TcpListen) : ~0u;
    const std::uint16_t port = htons(flow.local.port);
    std::uint32_t local[4];
    std::memcpy(local, flow.local.address.data(), sizeof(local));
    return Ask(diagnostics_, listening, true, [&](const inet_diag_msg& message) {
        // Both sides are in network order, so they compare without conversion.
        if (message.id.idiag_sport != port) return false;
        // A UDP socket with a remote port is connected to one peer. The exact query would have
        // found it if it were this flow's, so here it belongs to another.
        if (flow.protocol != IPPROTO_TCP && message.id.idiag_dport != 0) return false;
        return IsUnspecified(message.id.idiag_src) || std::memcmp(message.id.idiag_src, local, sizeof(local)) == 0;
    });
}

// The links read like "socket:[4711]" for inode 4711. The output descriptor is written as soon as
// a link matches, even if the later check fails, so it means something only when an owner is
// returned. The uid is left for Find to fill in.
std::optional<Owner> OwnerLookup::Holder(pid_t pid, std::uint64_t inode, int hint, int& descriptor,
                                         bool hintOnly) const {
    const std::string folder = "/proc/" + std::to_string(pid);
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    std::string held;
    if (hint >= 0 && Link(folder + "/fd/" + std::to_string(hint)) == wanted) {
        held = folder + "/fd/" + std::to_string(hint);
        descriptor = hint;
    } else if (hintOnly) {
        return std::nullopt;
    } else {
        DIR* descriptors = ::opendir((folder + "/fd").c_str());
        if (!descriptors) return std::nullopt;
        while (const dirent* entry = ::readdir(descriptors)) {
            if (entry->d_name[0] == '.') continue;
            const std::string path = folder + "/fd/" + entry->d_name;
            if (Link(path) == wanted) {
                held = path;
                descriptor = std::atoi(entry->d_name);
                break;
            }
        }
        ::closedir(descriptors);
    }
    if (held.empty()) return std::nullopt;
    Owner owner;
    owner.pid = pid;
    owner.socketInode = inode;
    owner.program = Link(folder + "/exe");
    // The process may have ended and its pid gone to another between the two reads: only a process that still
    // holds the socket after its program was read is the owner.
    if (owner.program.empty() || Link(held) != wanted) return std::nullopt;
    return owner;
}

void OwnerLookup::Remember(pid_t pid, int descriptor) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Dropping the old entry first keeps one entry per process, with its latest descriptor, and
    // moves it to the front. The entry pushed out at the limit is thus the one found longest ago.
    recent_.erase(
        std::remove_if(recent_.begin(), recent_.end(), [&](const Recent& recent) { return recent.pid == pid; }),
        recent_.end());
    recent_.push_front({pid, descriptor});
    if (recent_.size() > RecentOwners) recent_.pop_back();
}

std::optional<Owner> OwnerLookup::Find(const Flow& flow) {
    const auto socket = Socket(flow);
    if (!socket) return std::nullopt;
    // The search works on a copy because Remember takes the same mutex, which is not recursive:
    // holding it here would deadlock on the first success.
    std::deque<Recent> recent;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        recent = recent_;
    }
    int descriptor = -1;
    // Must be given an owner that is present. The uid is that of the socket, as the kernel
    // reported it, and not read from the process.
    const auto found = [&](std::optional<Owner> owner) {
        owner->uid = socket->second;
        Remember(owner->pid, descriptor);
        return owner;
    };
    // Every recent owner's last descriptor first (one link each), and only then their whole descriptor lists:
    // with several programs connecting at once, the owner is rarely the first one asked.
    for (const Recent& entry : recent)
        if (entry.descriptor >= 0)
            if (auto owner = Holder(entry.pid, socket->first, entry.descriptor, descriptor, true)) return found(owner);
    // A hint of -1 skips the quick look and goes straight to the full descriptor list.
    for (const Recent& entry : recent)
        if (auto owner = Holder(entry.pid, socket->first, -1, descriptor)) return found(owner);

    // The limit starts only now, so time spent on the recent owners does not count towards it.
    const auto deadline = TimeHelper::Clock::System()->Steady() + walkLimit_;
    DIR* processes = ::opendir("/proc");
    if (!processes) return std::nullopt;
    std::vector<pid_t> pids;
    while (const dirent* entry = ::readdir(processes)) {
        // Process folders have numeric names; this passes over entries such as "self" and "net".
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (std::none_of(recent.begin(), recent.end(), [&](const Recent& known) { return known.pid == pid; }))
            pids.push_back(pid);
    }
    ::closedir(processes);
    // The newest processes first: a connection that no recent owner holds most often comes from a program that
    // has just started.
    std::sort(pids.rbegin(), pids.rend());
    std::optional<Owner> owner;
    for (const pid_t pid : pids) {
        owner = Holder(pid, socket->first, -1, descriptor);
        // The clock is read after each process, so at least one is examined, and a long descriptor
        // list can run past the limit. An owner found late still counts.
        if (owner || TimeHelper::Clock::System()->Steady() > deadline) break;
    }
    if (!owner) return std::nullopt;
    return found(owner);
}

}  // namespace NetfilterSupport
