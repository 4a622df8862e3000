#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/IFeatureInstallOffers.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class IEmailProtectionBase {
  public:
    typedef boost::function<void()> Slot;
    typedef boost::function<void(std::int32_t)> LevelSlot;

    virtual ~IEmailProtectionBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectNotInstalledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectManageWhiteListClicked(const Slot& slot) = 0;
    // The user chose another anti-spam level (0, 1 or 2: the option's position).
    virtual boost::signals2::connection ConnectProtectionLevelChanged(const LevelSlot& slot) = 0;
};

// The e-mail protection section's main page: the e-mail protection switch (prefix "email-protection", no feature
// word), the anti-spam level and the button to the safe list. For the user-interface loop's thread only.
class IEmailProtection : public IEmailProtectionBase, public IFeatureInstallOffers, public IStandings {
  public:
    // The switch in that state (View::FeatureState); the dependent controls are left as they are.
    virtual void ShowEmailProtectionState(std::int32_t state) = 0;
    // Why the protection is not on although the service answered: its engines could not start.
    virtual void ShowNotStarted(bool show) = 0;
    virtual void EnableProtectionLevel(bool enable) = 0;
    // Selects option n of the level list and writes n into the text's "protection-level".
    virtual void SetProtectionLevel(std::int32_t level) = 0;
    // The levels below the one shown are disabled while `refusal` says who may lower it (empty: every level offered).
    virtual void RefuseLowerLevels(const std::wstring& refusal) = 0;
    virtual void EnableManageWhiteList(bool enable) = 0;

    std::vector<boost::signals2::connection> ConnectInstallOffers(const Preparation& prepare) final {
        return {ConnectNotInstalledClicked(prepare(Feature::EmailProtection))};
    }
};

}  // namespace View
}  // namespace CorvaneDesktop
