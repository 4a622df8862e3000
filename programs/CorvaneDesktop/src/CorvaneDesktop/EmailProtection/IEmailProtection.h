#pragma once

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
    virtual boost::signals2::connection ConnectManageWhiteListClicked(const Slot& slot) = 0;
};

// The e-mail protection section's main page: the e-mail protection switch (prefix "email-protection", no feature
// word) and the anti-spam level, controls of their settings by name (ISettingControls: the switch's faces of a
// module not installed and not started are the binding's), the switch's Install button and the button to the safe
// list. For the user-interface loop's thread only.
class IEmailProtection : public IEmailProtectionBase, public IFeatureInstallOffers, public ISettingControls {
  public:
    std::vector<boost::signals2::connection> ConnectInstallOffers(const Preparation& prepare) final {
        return {ConnectNotInstalledClicked(prepare(Feature::EmailProtection))};
    }
};

}  // namespace View
}  // namespace CorvaneDesktop
