#pragma once

#include "Objects.h"

#include <optional>
#include <string>
#include <vector>

namespace Firewall {

struct Settings {
    int32_t enabled = 1;
    _FwAction defaultAction = FW_ACTION_ALLOW;
    int32_t monitorProcessChanges = 1;
    int32_t icsEnabled = 1;
    int32_t blockPortScans = 1;
};

// What FwCore_Update applies: the settings and the two lists the module fills.
struct CoreState {
    Settings settings;
    ProfileContainer profiles;
    RuleContainer rules;
};

// New inbound connections per second from one source above which it counts as scanning ports, the burst it
// may open first, and how long a scanning source stays blocked.
constexpr int PortScanRatePerSecond = 20;
constexpr int PortScanBurst = 40;
constexpr int PortScanBlockSeconds = 60;

// Which file a program is: device and inode say which file, size and modification time whether it was changed in
// place.
struct ExecutableIdentity {
    int64_t device = 0;
    int64_t inode = 0;
    int64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    int64_t links = 0;     // 0: the file was removed (a process still runs it); not part of the identity

    bool SameFile(const ExecutableIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator==(const ExecutableIdentity& other) const {
        return SameFile(other) && size == other.size && modified == other.modified;
    }
    bool operator!=(const ExecutableIdentity& other) const { return !(*this == other); }
};

// The identity of the file `path` names (following links), or of the file a process runs through
// "/proc/<pid>/exe", which keeps naming it after it was replaced, renamed or removed.
std::optional<ExecutableIdentity> IdentityOf(const std::string& path);

// A rule as both roads read it, the table compiler and the queue's matcher, so that they cannot disagree: checked,
// with its networks' host bits cleared and the families and protocols it can match spelled out.
struct CompiledRule {
    _FwAction action = FW_ACTION_ALLOW;
    bool inbound = false;
    bool outbound = false;
    bool ipv4 = false;
    bool ipv6 = false;
    std::vector<uint32_t> protocols;  // empty: any protocol
    bool hasLocal = false;
    _FwNetwork local{};
    std::vector<_FwNetwork> remote;  // empty: any address
    std::vector<_FwPortRange> localPorts;
    std::vector<_FwPortRange> remotePorts;
    // The real path of the rule's program (taken when the rule is compiled); empty for any program.
    std::string program;
    // The file at that path when the rule was compiled; absent when there was none.
    std::optional<ExecutableIdentity> executable;
};

// The rules of the state in list order, or the reason one of them cannot be applied.
std::vector<CompiledRule> CompileRules(const CoreState& state, std::string& refusal);

struct CompiledTable {
    // Empty when the state was refused.
    std::string commands;
    std::string refusal;
};

// The regular chains the queue rule goes into, when the state needs the queue.
constexpr const char* QueueChainInbound = "queue_inbound";
constexpr const char* QueueChainOutbound = "queue_outbound";

// Whether the state needs the engine to see each new connection: a rule that names a program, or the action
// report in a rule or as the default action.
bool NeedsQueue(const CoreState& state);

// Whether a table name may be written into the packet filter's input: letters, digits and '_', at most 64.
bool IsValidTableName(const std::string& name);

// The packet filter's input that replaces the table in one transaction ("add table", "delete table", then the
// table with its content), or the reason the state cannot be applied. Only numbers and names the engine listed
// itself reach the text: an adapter name that is not made of letters, digits and "._-" is matched by its
// interface index instead.
CompiledTable CompileTable(const CoreState& state, const std::vector<Adapter>& adapters, const std::string& table);

// The input that removes the table whether or not it exists.
std::string RemoveTableCommands(const std::string& table);

}  // namespace Firewall
