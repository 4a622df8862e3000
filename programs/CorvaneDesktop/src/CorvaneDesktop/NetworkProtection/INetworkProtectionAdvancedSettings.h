#pragma once

#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class INetworkProtectionAdvancedSettingsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INetworkProtectionAdvancedSettingsBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBackClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectManageApplicationsRulesClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectManageAdaptersSettingsClicked(const Slot& slot) = 0;
};

// The firewall's advanced settings: connection sharing, port-scan blocking and the monitoring of changed programs,
// each a switch of three states (on, off, the firewall not started yet), and the default action (a list whose entries
// carry the action's number), each a control of its setting by name (ISettingControls). For the user-interface
// loop's thread only.
class INetworkProtectionAdvancedSettings : public INetworkProtectionAdvancedSettingsBase, public ISettingControls {};

}  // namespace View
}  // namespace CorvaneDesktop
