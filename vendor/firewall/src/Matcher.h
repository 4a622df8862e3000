#pragma once

#include "PacketQueue.h"
#include "TableCompiler.h"

#include <string>
#include <vector>

namespace Firewall {

// The address of one end of a queued connection, IPv4 stored IPv4-mapped.
_FwIp IpOf(const NetfilterSupport::Endpoint& endpoint);

// Decides a queued connection with the ordered rule list and the default action of an applied state: the same
// rules, checked the same way, that the compiler writes into the table when no rule needs the queue.
class Matcher {
  public:
    struct Decision {
        _FwAction action = FW_ACTION_ALLOW;
        // False when no rule matched and the default action decided.
        bool matched = false;
        // The rule that matched, and whether it names a program.
        std::size_t rule = 0;
        bool namesProgram = false;
    };

    // The rules as the compiler read them (CompileRules) and the state's default action.
    Matcher(std::vector<CompiledRule> rules, const Settings& settings);

    // `program` is the owner's program path, empty when the owner is unknown.
    Decision Decide(const QueuedPacket& packet, const std::string& program) const;
    // The decision for a connection no rule matches.
    Decision Unmatched() const { return {defaultAction_, false, 0, false}; }
    // Whether a program whose executable changed since its rule last matched counts as unmatched again.
    bool MonitorsProcessChanges() const { return monitorProcessChanges_; }

  private:
    std::vector<CompiledRule> rules_;
    _FwAction defaultAction_ = FW_ACTION_ALLOW;
    bool monitorProcessChanges_ = false;
};

}  // namespace Firewall
