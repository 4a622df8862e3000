#pragma once

#include <cstdint>
#include <string>

namespace Firewall {

// The two ways a rule can send a packet to the netfilter queue, with the bypass flag (queued traffic passes while
// no reader is bound): the native nftables queue statement, and the xtables NFQUEUE target through the
// compatibility layer for kernels without it. A kernel may have either without the other.
enum class QueueRoad { Native, Xtables };

const char* NameOf(QueueRoad road);

// The packet filter's input that inserts the native queue rule at the head of a chain of the engine's inet table
// (a valid table name, see IsValidTableName; the chain is one of the compiler's), ahead of the chain's drop.
std::string NativeQueueRuleCommands(const std::string& table, const std::string& chain, std::uint16_t queue);

// Input that tries the native queue statement in the engine's own table and leaves nothing behind: one
// transaction that adds the table with a rule of the statement and deletes it again, which the kernel refuses
// whole when it lacks the statement.
std::string NativeQueueProbeCommands(const std::string& table, std::uint16_t queue);

// Inserts the xtables road's rule at the head of a chain of the engine's inet table, ahead of the chain's drop.
// libnftables cannot write the NFQUEUE target, so the rule is made with libnftnl. False with the reason.
bool InsertQueueRule(const std::string& table, const std::string& chain, std::uint16_t queue, std::string& error);

}  // namespace Firewall
