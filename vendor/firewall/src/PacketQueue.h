#pragma once

#include "FileSystemHelper/Descriptor.h"
#include "NetfilterSupport/OwnerLookup.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

struct nfq_handle;
struct nfq_q_handle;
struct nfgenmsg;
struct nfq_data;

namespace Firewall {

// The first packet of a new connection, as the queue handed it over.
struct QueuedPacket {
    bool inbound = false;         // taken in the input chain; else the output chain
    NetfilterSupport::Flow flow;  // `local` is this machine's end
    std::uint32_t interfaceIndex = 0;
};

namespace Detail {
// The addresses of an IPv4 or IPv6 packet, and its ports when a TCP or UDP header follows the IP header right
// away (other protocols, and IPv6 extension headers, leave the ports 0); false for anything else. `data` is the
// packet's copied range, `length` its size (negative when the queue copied nothing).
bool ParsePacket(const unsigned char* data, int length, bool inbound, NetfilterSupport::Flow& flow);
}  // namespace Detail

// The packet marks the queue's verdicts put on a packet it sends back through the table, which turns them into
// the connection's mark: the flow's later packets are decided in the kernel.
constexpr std::uint32_t AllowedFlowMark = 0x436F7201u;
constexpr std::uint32_t DeniedFlowMark = 0x436F7202u;

// The netfilter queue of the engine: bounded, failing open (a packet the reader cannot take in time passes), with
// the owner's uid reported.
//
// Threads: Start begins the reader thread, which calls `decide` for each packet; Stop wakes and joins it. After
// Stop, the queue stays bound until the object goes, and packets queued meanwhile wait (the table's queue rule
// bypasses the queue only when no reader is bound at all).
class PacketQueue {
  public:
    // How many packets may wait in the kernel for the reader.
    static constexpr std::uint32_t Length = 1024;

    // Binds the queue; throws std::runtime_error.
    PacketQueue(std::uint16_t number, std::function<bool(const QueuedPacket&)> allow);
    ~PacketQueue();
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    void Start();
    void Stop();

  private:
    void Run();
    static int Handle(nfq_q_handle* queue, ::nfgenmsg*, ::nfq_data* data, void* self);

    std::function<bool(const QueuedPacket&)> allow_;
    nfq_handle* handle_ = nullptr;
    nfq_q_handle* queue_ = nullptr;
    FileSystemHelper::Descriptor wake_;
    std::thread thread_;
};

}  // namespace Firewall
