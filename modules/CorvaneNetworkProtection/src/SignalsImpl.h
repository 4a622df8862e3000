#pragma once

#include "CorvaneNetworkProtection/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneNetworkProtection {
namespace Detail {

// The module's nine signals. boost::signals2 guards its slot lists itself, so connecting and raising may happen
// on any threads at once; the director raises them directly.
class SignalsImpl : public ISignals {
  public:
    template <typename... Arguments>
    using Signal = boost::signals2::signal<void(Arguments...)>;

    boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) override {
        return enabled.connect(handler);
    }
    boost::signals2::connection DefaultActionChanged(const boost::function<void(Action::Enum)>& handler) override {
        return defaultActionChanged.connect(handler);
    }
    boost::signals2::connection MonitorProcessChangesEnabled(const boost::function<void(bool)>& handler) override {
        return monitorProcessChangesEnabled.connect(handler);
    }
    boost::signals2::connection IscEnabled(const boost::function<void(bool)>& handler) override {
        return iscEnabled.connect(handler);
    }
    boost::signals2::connection BlockPortScansEnabled(const boost::function<void(bool)>& handler) override {
        return blockPortScansEnabled.connect(handler);
    }
    boost::signals2::connection AdapterChanged(const boost::function<void()>& handler) override {
        return adapterChanged.connect(handler);
    }
    boost::signals2::connection ProfileChanged(const boost::function<void(const std::string&)>& handler) override {
        return profileChanged.connect(handler);
    }
    boost::signals2::connection RulesChanged(const boost::function<void()>& handler) override {
        return rulesChanged.connect(handler);
    }
    boost::signals2::connection PendingVerdictRuleAvailable(const boost::function<void()>& handler) override {
        return pendingVerdictRuleAvailable.connect(handler);
    }

    Signal<bool> enabled;
    Signal<Action::Enum> defaultActionChanged;
    Signal<bool> monitorProcessChangesEnabled;
    Signal<bool> iscEnabled;
    Signal<bool> blockPortScansEnabled;
    Signal<> adapterChanged;
    Signal<const std::string&> profileChanged;
    Signal<> rulesChanged;
    Signal<> pendingVerdictRuleAvailable;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
