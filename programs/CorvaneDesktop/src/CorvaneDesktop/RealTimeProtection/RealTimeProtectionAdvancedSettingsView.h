#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionAdvancedSettings.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/SettingControls.h"

namespace CorvaneDesktop {
namespace View {

// Page "RealTimeProtectionAdvancedSettings": prefix "real-time-protection-advanced-settings", three clickable
// elements of its own (the two ways back, the size's button); every setting's control is the page's by name
// (SettingControls). For the user-interface loop's thread only.
class RealTimeProtectionAdvancedSettings
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, IRealTimeProtectionAdvancedSettings> {
  public:
    RealTimeProtectionAdvancedSettings();

    boost::signals2::connection ConnectReady(const Slot& slot) override;
    boost::signals2::connection ConnectRealTimeProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override;
    boost::signals2::connection ConnectChooseFileSizeClicked(const Slot& slot) override;

    boost::signals2::connection ConnectSettingChanged(const ChangeSlot& slot) override;
    std::vector<std::string> BoundSettings() override;
    std::vector<std::int64_t> SettingValues(const std::string& setting) override;
    void ShowSetting(const std::string& setting, std::int64_t value) override;
    void OfferSetting(const std::string& setting, std::int64_t value, bool offered) override;
    void ShowSettingBound(const std::string& setting, std::int64_t low, std::int64_t high) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    PageStandings standings_{L"real-time-protection-advanced-settings"};
    SettingControls settings_;
};

}  // namespace View
}  // namespace CorvaneDesktop
