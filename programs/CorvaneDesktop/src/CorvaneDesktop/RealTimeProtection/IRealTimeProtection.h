#pragma once

#include "CorvaneDesktop/Shell/IFeatureInstallOffers.h"
#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace View {

class IRealTimeProtectionBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IRealTimeProtectionBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRealTimeProtectionNotInstalledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectActiveVirusControlNotInstalledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectShowHistoryClicked(const Slot& slot) = 0;
};

// The real-time protection section's main page: the switches of real-time protection and of active virus control
// and the advanced settings link, controls of their modules' settings by name (ISettingControls: each switch's faces
// of a module not installed and not started are the binding's; the two modules' switches, both `Enabled` in their
// tables, are `RealTimeProtection.Enabled` and `ActiveVirusControl.Enabled` on the page), each switch's Install
// button, and the history button. For the user-interface loop's thread only.
class IRealTimeProtection : public IRealTimeProtectionBase, public IFeatureInstallOffers, public ISettingControls {
  public:
    // The history button stays visible; disabled, it cannot be clicked.
    virtual void EnableShowHistory(bool enable) = 0;

    std::vector<boost::signals2::connection> ConnectInstallOffers(const Preparation& prepare) final {
        return {ConnectRealTimeProtectionNotInstalledClicked(prepare(Feature::RealTimeProtection)),
                ConnectActiveVirusControlNotInstalledClicked(prepare(Feature::ActiveVirusControl))};
    }
};

}  // namespace View
}  // namespace CorvaneDesktop
