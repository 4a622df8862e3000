#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/IFeatureInstallOffers.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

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
    virtual boost::signals2::connection ConnectEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectDisabledClicked(const Slot& slot) = 0;
};

// The network protection section's main page: the firewall's switch and the advanced settings link. For the
// user-interface loop's thread only.
class INetworkProtection : public INetworkProtectionBase, public IFeatureInstallOffers, public IStandings {
  public:
    // The switch in that state (View::FeatureState); another value changes nothing.
    virtual void SetState(std::int32_t state) = 0;
    // The link stays drawn; disabled, it cannot be clicked.
    virtual void EnableAdvancedSettings(bool enable) = 0;

    std::vector<boost::signals2::connection> ConnectInstallOffers(const Preparation& prepare) final {
        return {ConnectNotInstalledClicked(prepare(Feature::NetworkProtection))};
    }
};

}  // namespace View
}  // namespace CorvaneDesktop
