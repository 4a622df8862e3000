#include "PacketQueue.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libnetfilter_queue/libnetfilter_queue.h>
#include <linux/netfilter.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace Firewall {

namespace Detail {

bool ParsePacket(const unsigned char* data, int length, bool inbound, NetfilterSupport::Flow& flow) {
    if (length < 1) return false;
    const int version = data[0] >> 4;
    NetfilterSupport::Endpoint source;
    NetfilterSupport::Endpoint destination;
    int offset = 0;
    int protocol = 0;
    if (version == 4) {
        if (length < 20) return false;
        offset = (data[0] & 0x0f) * 4;
        protocol = data[9];
        source.family = destination.family = AF_INET;
        std::memcpy(source.address.data(), data + 12, 4);
        std::memcpy(destination.address.data(), data + 16, 4);
    } else if (version == 6) {
        if (length < 40) return false;
        offset = 40;
        protocol = data[6];
        source.family = destination.family = AF_INET6;
        std::memcpy(source.address.data(), data + 8, 16);
        std::memcpy(destination.address.data(), data + 24, 16);
    } else {
        return false;
    }
    if ((protocol == IPPROTO_TCP || protocol == IPPROTO_UDP) && length >= offset + 4) {
        source.port = static_cast<uint16_t>((data[offset] << 8) | data[offset + 1]);
        destination.port = static_cast<uint16_t>((data[offset + 2] << 8) | data[offset + 3]);
    }
    flow.protocol = protocol;
    flow.local = inbound ? destination : source;
    flow.remote = inbound ? source : destination;
    return true;
}

}  // namespace Detail

PacketQueue::PacketQueue(std::uint16_t number, std::function<bool(const QueuedPacket&)> allow)
    : allow_(std::move(allow)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    handle_ = ::nfq_open();
    if (!handle_) throw std::runtime_error(std::string("Couldn't open the packet queue: ") + std::strerror(errno));
    // The library opens its socket without close-on-exec. A program the service starts would keep the queue's
    // binding alive after the reader closed it, so queued packets would wait for a reader that never comes
    // instead of the bypass the queue rule asks for once no reader is bound.
    ::fcntl(::nfq_fd(handle_), F_SETFD, FD_CLOEXEC);
    queue_ = ::nfq_create_queue(handle_, number, &PacketQueue::Handle, this);
    if (!queue_) {
        const int error = errno;
        ::nfq_close(handle_);
        throw std::runtime_error("Couldn't bind packet queue " + std::to_string(number) + ": " + std::strerror(error));
    }
    ::nfq_set_mode(queue_, NFQNL_COPY_PACKET, 128);
    ::nfq_set_queue_maxlen(queue_, Length);
    const uint32_t flags = NFQA_CFG_F_FAIL_OPEN | NFQA_CFG_F_UID_GID;
    ::nfq_set_queue_flags(queue_, flags, flags);
}

PacketQueue::~PacketQueue() {
    Stop();
    ::nfq_destroy_queue(queue_);
    ::nfq_close(handle_);
}

void PacketQueue::Start() {
    thread_ = std::thread([this] { Run(); });
}

void PacketQueue::Stop() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    while (::write(wake_.Get(), &one, sizeof(one)) < 0 && errno == EINTR) {
    }
    thread_.join();
}

int PacketQueue::Handle(nfq_q_handle* queue, ::nfgenmsg*, ::nfq_data* data, void* self) {
    auto* packetQueue = static_cast<PacketQueue*>(self);
    const nfqnl_msg_packet_hdr* header = ::nfq_get_msg_packet_hdr(data);
    if (!header) return 0;
    const uint32_t id = ntohl(header->packet_id);
    QueuedPacket packet;
    packet.inbound = header->hook == NF_INET_LOCAL_IN;
    packet.interfaceIndex = packet.inbound ? ::nfq_get_indev(data) : ::nfq_get_outdev(data);
    unsigned char* payload = nullptr;
    const int length = ::nfq_get_payload(data, &payload);
    bool allowed = true;
    if (Detail::ParsePacket(payload, length, packet.inbound, packet.flow)) {
        try {
            allowed = packetQueue->allow_(packet);
        } catch (...) {
            // A decision that failed lets the connection through, as a queue that falls behind does.
        }
    }
    // Sent back through the table, which marks the connection and accepts or refuses it there.
    return ::nfq_set_verdict2(queue, id, NF_REPEAT, allowed ? AllowedFlowMark : DeniedFlowMark, 0, nullptr);
}

void PacketQueue::Run() {
    const int socket = ::nfq_fd(handle_);
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        pollfd waits[2] = {{socket, POLLIN, 0}, {wake_.Get(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waits[1].revents) return;
        const ssize_t received = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        // ENOBUFS: the kernel dropped messages for a reader that fell behind; the queue fails open meanwhile.
        if (received > 0) ::nfq_handle_packet(handle_, buffer.data(), static_cast<int>(received));
    }
}

}  // namespace Firewall
