#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Pop3Proxy {

// The proxy's own packet-filter table, `inet corvane_pop3`: its NAT output chain redirects TCP to the POP3 ports
// to the loopback listener, except connections carrying the proxies' socket mark (the proxy's own upstream
// connections). Nothing else of the ruleset is read or changed.
//
// Threads: used by the thread that starts and stops the proxy.
class Redirect {
  public:
    static constexpr const char* Table = "inet corvane_pop3";

    // Replaces the table in one transaction; false with the packet filter's message.
    static bool Apply(const std::vector<std::uint16_t>& ports, std::uint16_t listenPort, std::string& error);
    // Removes the table when it is there.
    static void Remove();
};

}  // namespace Pop3Proxy
