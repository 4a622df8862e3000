// The firewall queue's reader of a queued packet's first bytes: the IP version, addresses, protocol and ports of
// whatever packet a peer sent. Byte 0's low bit says whether the packet came in; the rest is the packet as the
// queue copied it. The bytes are copied to a buffer of their exact size so that a read past them is caught.

#include "PacketQueue.h"

#include <netinet/in.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool inbound = (data[0] & 1) != 0;
    const std::vector<unsigned char> packet(data + 1, data + size);
    NetfilterSupport::Flow flow;
    const int length = static_cast<int>(packet.size());
    if (!Firewall::Detail::ParsePacket(packet.empty() ? nullptr : packet.data(), length, inbound, flow)) return 0;
    // Whatever it took must agree with what it says it read.
    const int version = packet[0] >> 4;
    const int family = version == 4 ? AF_INET : AF_INET6;
    if ((version != 4 && version != 6) || flow.local.family != family || flow.remote.family != family) std::abort();
    if (flow.protocol != IPPROTO_TCP && flow.protocol != IPPROTO_UDP && (flow.local.port || flow.remote.port))
        std::abort();
    return 0;
}
