#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/IFeatureInstallOffers.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace CorvaneDesktop {
namespace View {

class IRealTimeProtectionBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IRealTimeProtectionBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRealTimeProtectionNotInstalledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRealTimeProtectionEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRealTimeProtectionDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectActiveVirusControlNotInstalledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectActiveVirusControlEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectActiveVirusControlDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectShowHistoryClicked(const Slot& slot) = 0;
};

// The real-time protection section's main page: the switches of real-time protection and of active virus control,
// the advanced settings link and the history button. For the user-interface loop's thread only.
class IRealTimeProtection : public IRealTimeProtectionBase, public IFeatureInstallOffers, public IStandings {
  public:
    // The switch in that state (View::FeatureState); the advanced settings link is usable only while it is on.
    virtual void ShowRealTimeProtection(std::int32_t state) = 0;
    virtual void ShowActiveVirusControl(std::int32_t state) = 0;
    // The history button stays visible; disabled, it cannot be clicked.
    virtual void EnableShowHistory(bool enable) = 0;

    std::vector<boost::signals2::connection> ConnectInstallOffers(const Preparation& prepare) final {
        return {ConnectRealTimeProtectionNotInstalledClicked(prepare(Feature::RealTimeProtection)),
                ConnectActiveVirusControlNotInstalledClicked(prepare(Feature::ActiveVirusControl))};
    }
};

}  // namespace View
}  // namespace CorvaneDesktop
