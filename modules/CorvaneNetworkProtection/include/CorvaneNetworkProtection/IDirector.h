#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneNetworkProtection/IAdapter.h"
#include "CorvaneNetworkProtection/IProfile.h"
#include "CorvaneNetworkProtection/IRule.h"
#include "CorvaneNetworkProtection/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneNetworkProtection {

// The firewall. Every setting below is stored and applied; failures are logged inside, never raised.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    virtual void Enable(bool enable) = 0;
    virtual void DefaultAction(Action::Enum action) = 0;
    virtual void EnableMonitorProcessChanges(bool enable) = 0;
    virtual void EnableIsc(bool enable) = 0;
    virtual void EnableBlockPortScans(bool enable) = 0;
    // Fills the list with the rules from the first index on; a limit of 0 means all of them.
    virtual void QueryRules(std::int32_t first, std::int32_t limit,
                            std::vector<boost::intrusive_ptr<IRule>>& rules) = 0;
    virtual void RemoveRule(std::int32_t index) = 0;
    // Fills the list with the adapters from the first index on; a limit of 0 means all of them.
    virtual void QueryAdapters(std::int32_t first, std::int32_t limit,
                               std::vector<boost::intrusive_ptr<IAdapter>>& adapters) = 0;
    // The profile of the adapter of that name; stored back and applied with the setter.
    virtual boost::intrusive_ptr<IProfile> Profile(const std::string& adapterName) = 0;
    virtual void Profile(const boost::intrusive_ptr<IProfile>& profile) = 0;
    virtual bool Enabled() = 0;
};

}  // namespace CorvaneNetworkProtection
