#pragma once

#include <cstdint>
#include <string>

namespace Firewall {

// Adds the rule that sends a packet to the netfilter queue, with the bypass flag (queued traffic passes while no
// reader is bound), at the end of a chain of the engine's inet table. The kernel here has no native queue
// statement, and libnftables cannot write the xtables NFQUEUE target that stands in for it, so the rule is made
// with libnftnl. False with the reason.
bool AddQueueRule(const std::string& table, const std::string& chain, std::uint16_t queue, std::string& error);

}  // namespace Firewall
