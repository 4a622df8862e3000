#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneNetworkProtection/Action.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace CorvaneDesktop {
namespace View {

class INetworkProtectionAdvancedSettingsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INetworkProtectionAdvancedSettingsBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBackClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectInternetConnectionSharingEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectInternetConnectionSharingDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBlockPortScansEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBlockPortScansDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectMonitorProcessChangesEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectMonitorProcessChangesDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectManageApplicationsRulesClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectManageAdaptersSettingsClicked(const Slot& slot) = 0;
};

// The firewall's advanced settings: connection sharing, port-scan blocking and the monitoring of changed programs,
// each a switch of three states, and the default action. The "-enabled" element of a switch is the one shown while
// it is on, "-disabled" while it is off. For the user-interface loop's thread only.
class INetworkProtectionAdvancedSettings : public INetworkProtectionAdvancedSettingsBase, public IStandings {
  public:
    typedef boost::function<void(CorvaneNetworkProtection::Action::Enum)> ActionSlot;

    // The switch in that state: View::FeatureState NotInitialized (2), Enabled (3) or Disabled (4); another value
    // is logged and changes nothing.
    virtual void InternetConnectionSharingState(std::int32_t state) = 0;
    virtual void BlockPortScansState(std::int32_t state) = 0;
    virtual void MonitorProcessChangesState(std::int32_t state) = 0;
    // Chooses the list's option at the action's position (allow, deny, report); another value changes nothing.
    virtual void DefaultAction(CorvaneNetworkProtection::Action::Enum action) = 0;
    // The user's choice in the list: the chosen option's position.
    virtual boost::signals2::connection ConnectDefaultActionSelected(const ActionSlot& slot) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
