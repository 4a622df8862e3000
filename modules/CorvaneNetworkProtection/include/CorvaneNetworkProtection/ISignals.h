#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNetworkProtection/Action.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneNetworkProtection {

// The firewall's signals. Each connects a handler and hands back the connection; disconnecting is the holder's
// business. Handlers run on the thread that made the change, inside the firewall's lock of what changed.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Fired with the new state when the firewall is switched on or off.
    virtual boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) = 0;
    virtual boost::signals2::connection DefaultActionChanged(
        const boost::function<void(Action::Enum)>& handler) = 0;
    virtual boost::signals2::connection MonitorProcessChangesEnabled(const boost::function<void(bool)>& handler) = 0;
    virtual boost::signals2::connection IscEnabled(const boost::function<void(bool)>& handler) = 0;
    virtual boost::signals2::connection BlockPortScansEnabled(const boost::function<void(bool)>& handler) = 0;
    // The firewall's adapters changed.
    virtual boost::signals2::connection AdapterChanged(const boost::function<void()>& handler) = 0;
    // Fired with the adapter name of a profile that was applied.
    virtual boost::signals2::connection ProfileChanged(
        const boost::function<void(const std::string&)>& handler) = 0;
    virtual boost::signals2::connection RulesChanged(const boost::function<void()>& handler) = 0;
    // A program made traffic that no rule matches; its rule waits for a verdict.
    virtual boost::signals2::connection PendingVerdictRuleAvailable(const boost::function<void()>& handler) = 0;
};

}  // namespace CorvaneNetworkProtection
