#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneNetworkProtection/Settings.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneNetworkProtection {

// The firewall's signals. Each operation connects the handler at the back of its signal and returns the
// connection. A setting's signal fires after every successful store, also when the value did not change, on the
// thread that made the change; adapter changes and pending rules fire on the firewall core's own threads.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Each setting's (CorvaneNetworkProtection/Settings.h), named after its Announce, with the new value.
    CORVANE_NETWORKPROTECTION_SETTINGS(CORVANE_SETTING_SIGNALS, _)
    // The system's network adapters changed.
    virtual boost::signals2::connection AdapterChanged(const boost::function<void()>& handler) = 0;
    // The profile of the adapter of that name was stored.
    virtual boost::signals2::connection ProfileChanged(
        const boost::function<void(const std::string& adapterName)>& handler) = 0;
    virtual boost::signals2::connection RulesChanged(const boost::function<void()>& handler) = 0;
    // Traffic of a program matched no rule: a pending rule waits for an answer (GetPendingRule). Fired again for
    // a program whose rule is already waiting, without a second rule.
    virtual boost::signals2::connection PendingVerdictRuleAvailable(const boost::function<void()>& handler) = 0;
};

}  // namespace CorvaneNetworkProtection
