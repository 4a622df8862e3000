/*
 * Lists the network interfaces with their addresses over route netlink, and runs a thread that
 * reports when they change. List opens a socket of its own for its two dumps, so their answers
 * never mix with the notifications that arrive on socket_. The thread calls `first` once and then
 * `changed` after each burst of notifications; neither callback is told what changed, so a caller
 * has to list again to find out. Stop wakes the thread through an eventfd and joins it.
 */
#include "AdapterWatcher.h"

#include <arpa/inet.h>
#include <linux/if.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if_arp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

namespace Firewall {

namespace {

// Reads errno, so it must be called straight after the failed call, before anything else can
// overwrite it.
[[noreturn]] void ThrowSystemError(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// `groups` selects the notifications the socket receives; 0 leaves it with the answers to its own
// requests. The address's nl_pid stays 0, which lets the kernel choose a distinct one, so a
// process can hold several of these sockets.
FileSystemHelper::Descriptor OpenRouteSocket(uint32_t groups) {
    FileSystemHelper::Descriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (socket.Get() < 0) ThrowSystemError("Couldn't open the route netlink socket");
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = groups;
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        ThrowSystemError("Couldn't bind the route netlink socket");
    return socket;
}

// Sends one dump request and hands every answered message to `each`.
template <class Each>
void Dump(int socket, uint16_t type, uint8_t family, Each each) {
    struct {
        nlmsghdr header;
        rtgenmsg message;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.message.rtgen_family = family;
    if (::send(socket, &request, request.header.nlmsg_len, 0) < 0) ThrowSystemError("Couldn't ask for the interfaces");
    std::vector<char> buffer(64 * 1024);
    // A dump is spread over several datagrams, each with several messages, and ends at NLMSG_DONE.
    // Reading up to that mark also leaves the socket empty, so List can send its second request on
    // it.
    for (;;) {
        const ssize_t received = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (received < 0) {
            if (errno == EINTR) continue;
            ThrowSystemError("Couldn't read the interfaces");
        }
        int length = static_cast<int>(received);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            if (header->nlmsg_type == NLMSG_DONE) return;
            if (header->nlmsg_type == NLMSG_ERROR) {
                const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
                // The kernel sends the error code negated, for example -EPERM, so the sign is
                // turned before it is thrown as an errno value.
                errno = -error->error;
                ThrowSystemError("The kernel refused to list the interfaces");
            }
            each(header);
        }
    }
}

std::u16string Utf16OfAscii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string KindOfType(unsigned type) {
    switch (type) {
        case ARPHRD_LOOPBACK:
            return "loopback";
        case ARPHRD_ETHER:
            return "ethernet";
        case ARPHRD_NONE:
            return "none";
        case ARPHRD_IEEE80211:
            return "wireless";
        case ARPHRD_PPP:
            return "ppp";
        default:
            // A hardware type without a name here keeps its number, so type 778 reads "type 778".
            return "type " + std::to_string(type);
    }
}

}  // namespace

// The socket is subscribed before the thread exists, so changes between construction and Start
// wait in its queue and are reported once Run polls.
AdapterWatcher::AdapterWatcher()
    : socket_(OpenRouteSocket(RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_.Get() < 0) ThrowSystemError("Couldn't make the adapter thread's wake-up");
}

// The thread uses socket_ and wake_, and destroying a joinable std::thread ends the program, so it
// has to be joined before the members go.
AdapterWatcher::~AdapterWatcher() { Stop(); }

std::vector<Adapter> AdapterWatcher::List() {
    const FileSystemHelper::Descriptor socket = OpenRouteSocket(0);
    // Keyed by interface index: the address pass finds its adapter by it, and the returned list
    // comes out in index order.
    std::map<int32_t, Adapter> adapters;
    Dump(socket.Get(), RTM_GETLINK, AF_UNSPEC, [&](const nlmsghdr* header) {
        if (header->nlmsg_type != RTM_NEWLINK) return;
        const auto* link = static_cast<const ifinfomsg*>(NLMSG_DATA(header));
        Adapter adapter;
        adapter.index = link->ifi_index;
        // Other flag bits are masked out, so an adapter's flags differ only when one of these
        // three states does.
        adapter.flags = link->ifi_flags & (IFF_UP | IFF_RUNNING | IFF_LOWER_UP);
        std::string kind;
        std::string alias;
        int length = static_cast<int>(IFLA_PAYLOAD(header));
        for (auto* attribute = IFLA_RTA(link); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
            const char* data = static_cast<const char*>(RTA_DATA(attribute));
            const std::size_t size = RTA_PAYLOAD(attribute);
            if (attribute->rta_type == IFLA_IFNAME) {
                // The kernel ends the name with a zero that counts in the payload size. strnlen
                // leaves it out and never reads past the attribute.
                adapter.name.assign(data, ::strnlen(data, size));
            } else if (attribute->rta_type == IFLA_IFALIAS) {
                alias.assign(data, ::strnlen(data, size));
            } else if (attribute->rta_type == IFLA_LINKINFO) {
                // The kind is an attribute nested inside this one, so a second walk over the
                // payload with its own remaining length is needed.
                int nestedLength = static_cast<int>(size);
                for (auto* nested = static_cast<rtattr*>(RTA_DATA(attribute)); RTA_OK(nested, nestedLength);
                     nested = RTA_NEXT(nested, nestedLength)) {
                    if (nested->rta_type != IFLA_INFO_KIND) continue;
                    const char* text = static_cast<const char*>(RTA_DATA(nested));
                    kind.assign(text, ::strnlen(text, RTA_PAYLOAD(nested)));
                }
            }
        }
        // The kind the kernel names, such as "bridge" or "veth", comes first; the hardware type is
        // used when there is none.
        if (kind.empty()) kind = KindOfType(link->ifi_type);
        // Interface names and aliases are bytes; the suite's lossless conversion carries them (ASCII here, which
        // every name the kernel makes is, goes through unchanged).
        adapter.friendlyName = Utf16OfAscii(alias.empty() ? adapter.name : alias);
        adapter.description = Utf16OfAscii(kind);
        adapters[adapter.index] = adapter;
    });
    Dump(socket.Get(), RTM_GETADDR, AF_UNSPEC, [&](const nlmsghdr* header) {
        if (header->nlmsg_type != RTM_NEWADDR) return;
        const auto* message = static_cast<const ifaddrmsg*>(NLMSG_DATA(header));
        const auto found = adapters.find(static_cast<int32_t>(message->ifa_index));
        // The interface may have appeared after the links were listed. Its address is skipped, as
        // there is no adapter to attach it to.
        if (found == adapters.end()) return;
        int length = static_cast<int>(IFA_PAYLOAD(header));
        for (auto* attribute = IFA_RTA(message); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
            if (attribute->rta_type != IFA_ADDRESS) continue;
            char text[INET6_ADDRSTRLEN] = {};
            ::inet_ntop(message->ifa_family, RTA_DATA(attribute), text, sizeof(text));
            found->second.addresses.push_back(std::string(text) + "/" + std::to_string(message->ifa_prefixlen));
        }
    });
    std::vector<Adapter> list;
    for (auto& entry : adapters) {
        // Sorted as text so that the same set of addresses gives the same list, whatever order the
        // kernel sent them in.
        std::sort(entry.second.addresses.begin(), entry.second.addresses.end());
        list.push_back(std::move(entry.second));
    }
    return list;
}

void AdapterWatcher::Start(std::function<void()> first, std::function<void()> changed) {
    // The callbacks are moved into the thread's own function, so they last as long as it runs.
    // Start must not be called while a thread is still held: assigning over a joinable std::thread
    // ends the program.
    thread_ = std::thread([this, first = std::move(first), changed = std::move(changed)] { Run(first, changed); });
}

void AdapterWatcher::Stop() {
    // Makes a Stop without a Start, or a second one, do nothing. Stop must not be called from
    // `first` or `changed`, as the thread would then try to join itself.
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    while (::write(wake_.Get(), &one, sizeof(one)) < 0 && errno == EINTR) {
    }
    thread_.join();
}

void AdapterWatcher::Run(const std::function<void()>& first, const std::function<void()>& changed) {
    // Runs on the watcher's thread before the first poll. Changes that arrive meanwhile stay
    // queued in the socket and lead to a `changed` call afterwards.
    first();
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        pollfd waits[2] = {{socket_.Get(), POLLIN, 0}, {wake_.Get(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before the notifications, so a stop takes effect even while more of them are
        // waiting.
        if (waits[1].revents) return;
        // Read the whole burst (a new interface brings several messages) before listing once. A socket that
        // overflowed (ENOBUFS) lost messages, which the listing below makes up for.
        bool any = false;
        for (;;) {
            // MSG_DONTWAIT makes an empty socket return an error that ends the loop. A blocking
            // read would hang here once the burst was read, and the thread would no longer notice
            // a stop.
            const ssize_t received = ::recv(socket_.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (received > 0 || (received < 0 && errno == ENOBUFS)) {
                any = true;
                continue;
            }
            if (received < 0 && errno == EINTR) continue;
            break;
        }
        // One call for the whole burst: five queued messages lead to a single `changed`. It stays
        // out when the poll woke without a message to read.
        if (any) changed();
    }
}

}  // namespace Firewall
