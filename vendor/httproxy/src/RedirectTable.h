#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HttpProxy {

// The transparent redirect: the nftables table `inet corvane_http`, whose NAT output chain sends this machine's
// TCP connections to the intercepted ports to the listener, except the proxy's own upstream connections, which
// carry the proxies' socket mark. The table is the stand-in's own; nothing else of the packet filter is touched.
class RedirectTable {
  public:
    static constexpr const char* TableName = "corvane_http";

    // Installs the table (replacing one a crashed run left); throws std::runtime_error with the packet filter's
    // message.
    RedirectTable(const std::vector<uint16_t>& ports, uint16_t listenerPort);
    ~RedirectTable();
    RedirectTable(const RedirectTable&) = delete;
    RedirectTable& operator=(const RedirectTable&) = delete;
};

// Runs libnftables commands as one transaction; false with the packet filter's message.
bool RunPacketFilter(const std::string& commands, std::string& error);

}  // namespace HttpProxy
