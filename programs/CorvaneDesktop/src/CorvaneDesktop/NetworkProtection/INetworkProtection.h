#pragma once

#include "CorvaneDesktop/Shell/IFeatureInstallOffers.h"
#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace View {

class INetworkProtectionBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INetworkProtectionBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) = 0;
    // The offer to install the firewall. Besides this page's presenter, the feature installation confirmation
    // hooks the page ("NetworkProtection") and prepares itself for the firewall on this event: hooked when the
    // page is made, before the page's own presenter connects on load, its slot runs before the confirmation is
    // shown.
    virtual boost::signals2::connection ConnectNotInstalledClicked(const Slot& slot) = 0;
};

// The network protection section's main page: the firewall's switch and the advanced settings link, controls of the
// module's setting by name (ISettingControls: the switch's faces of a module not installed and not started are the
// binding's), and the switch's Install button. For the user-interface loop's thread only.
class INetworkProtection : public INetworkProtectionBase, public IFeatureInstallOffers, public ISettingControls {
  public:
    std::vector<boost::signals2::connection> ConnectInstallOffers(const Preparation& prepare) final {
        return {ConnectNotInstalledClicked(prepare(Feature::NetworkProtection))};
    }
};

}  // namespace View
}  // namespace CorvaneDesktop
