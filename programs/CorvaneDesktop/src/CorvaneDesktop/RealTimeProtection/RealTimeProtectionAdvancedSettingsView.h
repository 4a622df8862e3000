#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionAdvancedSettings.h"
#include "CorvaneDesktop/Shell/SettingControls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// Page "RealTimeProtectionAdvancedSettings": prefix "real-time-protection-advanced-settings", its navigation and the
// file size limit's own buttons clickable (a click raises the event of every one it matches), and the controls that
// name their settings (SettingControls). For the user-interface loop's thread only.
class RealTimeProtectionAdvancedSettings
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, IRealTimeProtectionAdvancedSettings> {
  public:
    RealTimeProtectionAdvancedSettings();

    boost::signals2::connection ConnectReady(const Slot& slot) override;
    boost::signals2::connection ConnectRealTimeProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override;
    boost::signals2::connection ConnectChooseFileSizeClicked(const Slot& slot) override;
    boost::signals2::connection ConnectFileSizeLimitDisabledClicked(const Slot& slot) override;

    boost::signals2::connection ConnectSettingChanged(const ChangeSlot& slot) override;
    std::vector<std::string> BoundSettings() override;
    void ShowSetting(const std::string& setting, std::int64_t value) override;
    void OfferSetting(const std::string& setting, std::int64_t value, bool offered) override;
    void ShowSettingBound(const std::string& setting, std::int64_t low, std::int64_t high) override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    SettingControls settings_;
};

}  // namespace View
}  // namespace CorvaneDesktop
