#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/IFeatureInstallOffers.h"
#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class IEmailProtectionBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IEmailProtectionBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectNotInstalledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectManageWhiteListClicked(const Slot& slot) = 0;
};

// The e-mail protection section's main page: the e-mail protection switch (prefix "email-protection", no feature
// word), the anti-spam level, a control of its setting by name (ISettingControls), and the button to the safe list.
// The switch is the feature's own (not installed, starting, on, off: whether the module is there and started, beside
// its setting), so it is drawn by hand. For the user-interface loop's thread only.
class IEmailProtection : public IEmailProtectionBase,
                         public IFeatureInstallOffers,
                         public IStandings,
                         public ISettingControls {
  public:
    // The switch in that state (View::FeatureState); the dependent controls are left as they are.
    virtual void ShowEmailProtectionState(std::int32_t state) = 0;
    // Why the protection is not on although the service answered: its engines could not start.
    virtual void ShowNotStarted(bool show) = 0;
    // The level list is usable only while the protection is on.
    virtual void EnableProtectionLevel(bool enable) = 0;
    virtual void EnableManageWhiteList(bool enable) = 0;

    std::vector<boost::signals2::connection> ConnectInstallOffers(const Preparation& prepare) final {
        return {ConnectNotInstalledClicked(prepare(Feature::EmailProtection))};
    }
};

}  // namespace View
}  // namespace CorvaneDesktop
