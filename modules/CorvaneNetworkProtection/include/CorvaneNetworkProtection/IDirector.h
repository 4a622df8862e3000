#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneNetworkProtection/IAdapter.h"
#include "CorvaneNetworkProtection/INetwork.h"
#include "CorvaneNetworkProtection/IPortRange.h"
#include "CorvaneNetworkProtection/IProfile.h"
#include "CorvaneNetworkProtection/IRule.h"
#include "CorvaneNetworkProtection/ISignals.h"
#include "CorvaneNetworkProtection/Settings.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneNetworkProtection {

// The firewall. Every setting below is stored and applied. A change that fails fires no signal and is thrown to the
// caller with the reason: one the core does not take ("the firewall did not take the change"), one the store
// refuses (CorvaneCommon::StoreWriteFailed; the core then goes back to what is stored, so what is in force is what
// the next start rebuilds), a rule the firewall cannot take as it means it, a position with no rule.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // The settings of CorvaneNetworkProtection/Settings.h, a getter and a setter each, in row order.
    CORVANE_NETWORKPROTECTION_SETTINGS(CORVANE_SETTING_VIRTUALS, _)
    // Appends the adapters from the first index on; a limit of 0 means all of them.
    virtual void QueryAdapters(std::int32_t first, std::int32_t limit,
                               std::vector<boost::intrusive_ptr<IAdapter>>& adapters) = 0;
    // Appends the rules from the first index on, in the order whose positions EditRule and RemoveRule take; a
    // limit of 0 means all of them.
    virtual void QueryRules(std::int32_t first, std::int32_t limit,
                            std::vector<boost::intrusive_ptr<IRule>>& rules) = 0;
    // A new profile for that adapter with flags 1, stealth 1 and no zones; the firewall is not touched.
    virtual boost::intrusive_ptr<IProfile> NewProfile(const std::string& adapterName) = 0;
    // The profile of the adapter of that name; for an adapter without one, a profile with that name, flags 1,
    // stealth 1 and no zones. Stored back and applied with the setter, which replaces the adapter's profile.
    virtual boost::intrusive_ptr<IProfile> Profile(const std::string& adapterName) = 0;
    virtual void Profile(const boost::intrusive_ptr<IProfile>& profile) = 0;
    // A new, empty rule that is not in the firewall yet.
    virtual boost::intrusive_ptr<IRule> NewRule() = 0;
    virtual void AddRule(const boost::intrusive_ptr<IRule>& rule) = 0;
    // Writes the program path of the oldest pending rule and answers true, leaving the rule waiting; answers
    // false and leaves the path untouched when none waits.
    virtual bool GetPendingRule(std::wstring& path) = 0;
    // Gives the first pending rule of exactly that program path the action Allow or Deny, adds it as AddRule
    // does and stops it waiting; a path with no pending rule changes nothing.
    virtual void SetPendingRuleAction(const std::wstring& path, bool allow) = 0;
    // Replaces the rule at that position; an index at or past the number of rules changes nothing and is thrown.
    virtual void EditRule(std::int32_t index, const boost::intrusive_ptr<IRule>& rule) = 0;
    // An index at or past the number of rules changes nothing and is thrown.
    virtual void RemoveRule(std::int32_t index) = 0;
    // A new network object with no address, and a new port range with both bounds 0, for a rule's lists.
    virtual boost::intrusive_ptr<INetwork> NewNetwork() = 0;
    virtual boost::intrusive_ptr<IPortRange> NewPortRange() = 0;
    // Why the firewall cannot take the rule or the profile as it means it, or empty when it can; nothing changes.
    // AddRule and EditRule refuse such a rule (logged, no signal, thrown); the profile setter leaves such a zone out.
    virtual std::wstring RuleRefusal(const boost::intrusive_ptr<IRule>& rule) = 0;
    virtual std::wstring ProfileRefusal(const boost::intrusive_ptr<IProfile>& profile) = 0;
};

}  // namespace CorvaneNetworkProtection
