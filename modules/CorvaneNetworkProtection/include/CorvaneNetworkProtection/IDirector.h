#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneNetworkProtection/IAdapter.h"
#include "CorvaneNetworkProtection/INetwork.h"
#include "CorvaneNetworkProtection/IPortRange.h"
#include "CorvaneNetworkProtection/IProfile.h"
#include "CorvaneNetworkProtection/IRule.h"
#include "CorvaneNetworkProtection/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneNetworkProtection {

// The firewall. Every change goes to the firewall first and is stored and signalled only once the firewall has
// applied it; failures are logged inside, never raised. Reads come from the firewall, never from the store.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    virtual void Enable(bool enable) = 0;
    virtual bool Enabled() = 0;
    virtual Action::Enum DefaultAction() = 0;
    virtual void DefaultAction(Action::Enum action) = 0;
    virtual void EnableMonitorProcessChanges(bool enable) = 0;
    virtual bool EnabledMonitorProcessChanges() = 0;
    virtual void EnableIsc(bool enable) = 0;
    virtual bool EnabledIsc() = 0;
    virtual void EnableBlockPortScans(bool enable) = 0;
    virtual bool EnabledBlockPortScans() = 0;
    // Appends the adapters from the first index on, at most `limit` of them; a limit of 0 means all of them.
    virtual void QueryAdapters(std::int32_t first, std::int32_t limit,
                               std::vector<boost::intrusive_ptr<IAdapter>>& adapters) = 0;
    // Appends the rules from the first index on, at most `limit` of them; a limit of 0 means all of them.
    virtual void QueryRules(std::int32_t first, std::int32_t limit,
                            std::vector<boost::intrusive_ptr<IRule>>& rules) = 0;
    // A new default profile for the adapter, known to nobody until it is applied.
    virtual boost::intrusive_ptr<IProfile> NewProfile(std::string adapterName) = 0;
    // The profile of the adapter of that name; a default one when the firewall has none.
    virtual boost::intrusive_ptr<IProfile> Profile(const std::string& adapterName) = 0;
    // Applies and stores the profile, in place of the adapter's earlier one.
    virtual void Profile(const boost::intrusive_ptr<IProfile>& profile) = 0;
    virtual boost::intrusive_ptr<IRule> NewRule() = 0;
    // Appends the rule to the firewall's list.
    virtual void AddRule(const boost::intrusive_ptr<IRule>& rule) = 0;
    // The program of the oldest rule waiting for a verdict; false when none waits.
    virtual bool GetPendingRule(std::wstring& processPath) = 0;
    // The verdict for the program's waiting rule: it becomes a rule that allows or denies.
    virtual void SetPendingRuleAction(const std::wstring& processPath, bool allow) = 0;
    // Replaces the rule at the index, which counts in the order QueryRules gives.
    virtual void EditRule(std::int32_t index, const boost::intrusive_ptr<IRule>& rule) = 0;
    virtual void RemoveRule(std::int32_t index) = 0;
    virtual boost::intrusive_ptr<INetwork> NewNetwork() = 0;
    virtual boost::intrusive_ptr<IPortRange> NewPortRange() = 0;
};

}  // namespace CorvaneNetworkProtection
