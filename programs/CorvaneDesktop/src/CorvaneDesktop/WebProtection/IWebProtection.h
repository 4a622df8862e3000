#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/IFeatureInstallOffers.h"
#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace CorvaneDesktop {
namespace View {

class IWebProtectionBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IWebProtectionBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectWebProtectionNotInstalledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectParentalControlNotInstalledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectParentalControlEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectParentalControlDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectParentalControlAdvancedSettingsClicked(const Slot& slot) = 0;
};

// The web protection section's main page: the switches of web protection and of parental control (adult-content
// detection), each with its advanced settings link, and an anti-phishing switch nothing drives here (its working
// switch is on the advanced settings page). Web protection's switch and its link are controls of its setting by
// name (ISettingControls: its faces of a module not installed and not started are the binding's); parental
// control's is drawn by hand. For the user-interface loop's thread only.
class IWebProtection : public IWebProtectionBase,
                       public IFeatureInstallOffers,
                       public IStandings,
                       public ISettingControls {
  public:
    // The switch in that state (View::FeatureState).
    virtual void ShowAntiPhishing(std::int32_t state) = 0;
    virtual void ShowParentalControl(std::int32_t state) = 0;
    // The links stay drawn; disabled, they cannot be clicked.
    virtual void EnableParentalControlAdvancedSettings(bool enable) = 0;

    // Parental control comes with web protection.
    std::vector<boost::signals2::connection> ConnectInstallOffers(const Preparation& prepare) final {
        return {ConnectWebProtectionNotInstalledClicked(prepare(Feature::WebProtection)),
                ConnectParentalControlNotInstalledClicked(prepare(Feature::WebProtection))};
    }
};

}  // namespace View
}  // namespace CorvaneDesktop
