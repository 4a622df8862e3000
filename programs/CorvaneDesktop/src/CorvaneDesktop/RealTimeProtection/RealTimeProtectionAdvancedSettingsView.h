#pragma once

#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionAdvancedSettings.h"
#include "CorvaneDesktop/Shell/BoundSettingsView.h"
#include "CorvaneDesktop/Shell/FeatureState.h"

namespace CorvaneDesktop {
namespace View {

// Page "RealTimeProtectionAdvancedSettings": prefix "real-time-protection-advanced-settings", three clickable
// elements of its own (the two ways back, the size's button); every setting's control is the page's by name
// (BoundSettingsView). For the user-interface loop's thread only.
class RealTimeProtectionAdvancedSettings : public BoundSettingsView<IRealTimeProtectionAdvancedSettings> {
  public:
    RealTimeProtectionAdvancedSettings();

    boost::signals2::connection ConnectReady(const Slot& slot) override;
    boost::signals2::connection ConnectRealTimeProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override;
    boost::signals2::connection ConnectChooseFileSizeClicked(const Slot& slot) override;

    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    PageStandings standings_{L"real-time-protection-advanced-settings"};
};

}  // namespace View
}  // namespace CorvaneDesktop
