#pragma once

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
    virtual boost::signals2::connection ConnectParentalControlAdvancedSettingsClicked(const Slot& slot) = 0;
};

// The web protection section's main page: the switches of web protection and of parental control (adult-content
// detection), each with its advanced settings link, and an anti-phishing switch nothing drives here (its working
// switch is on the advanced settings page). Both switches and their links are controls of their settings by name
// (ISettingControls: their faces of a module not installed and not started are the binding's). For the
// user-interface loop's thread only.
class IWebProtection : public IWebProtectionBase, public IFeatureInstallOffers, public ISettingControls {
  public:
    // The switch in that state (View::FeatureState).
    virtual void ShowAntiPhishing(std::int32_t state) = 0;

    // Parental control comes with web protection.
    std::vector<boost::signals2::connection> ConnectInstallOffers(const Preparation& prepare) final {
        return {ConnectWebProtectionNotInstalledClicked(prepare(Feature::WebProtection)),
                ConnectParentalControlNotInstalledClicked(prepare(Feature::WebProtection))};
    }
};

}  // namespace View
}  // namespace CorvaneDesktop
