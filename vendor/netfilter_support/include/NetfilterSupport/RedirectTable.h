#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

namespace NetfilterSupport {

// A proxy's transparent redirect: an nftables table of the proxy's own (`inet <name>`), whose NAT output chain
// sends this machine's IPv4 TCP connections to the intercepted ports to the proxy's loopback listener, except the
// proxies' own upstream connections, which carry ProxyUpstreamMark. Nothing else of the packet filter is read or
// changed. Only IPv4: the listeners are on 127.0.0.1, and IPv6 traffic redirected to ::1 would find no listener.
//
// Threads: made and destroyed by the thread that starts and stops the proxy.
class RedirectTable {
  public:
    // Installs the table in one transaction, replacing one a crashed run left; throws std::runtime_error with the
    // packet filter's message.
    RedirectTable(std::string name, const std::vector<std::uint16_t>& ports, std::uint16_t listenerPort);
    // Removes the table.
    ~RedirectTable();
    RedirectTable(const RedirectTable&) = delete;
    RedirectTable& operator=(const RedirectTable&) = delete;

  private:
    const std::string name_;
};

// Runs libnftables commands as one transaction; false with the packet filter's message.
bool RunPacketFilter(const std::string& commands, std::string& error);

// Where a redirected connection was going (SO_ORIGINAL_DST); false when the socket was not redirected or the
// original destination is `listener` itself, that is when a program connected straight to the listener.
bool RedirectedDestination(int socket, const sockaddr_in& listener, sockaddr_in& destination);

}  // namespace NetfilterSupport
