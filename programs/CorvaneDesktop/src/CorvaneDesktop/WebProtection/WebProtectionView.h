#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"
#include "CorvaneDesktop/WebProtection/IWebProtection.h"

namespace CorvaneDesktop {
namespace View {

// Page "WebProtection": prefix "web-protection", switches "web-protection", "anti-phishing" and
// "parental-control", the links "#web-protection-advanced-settings" and
// "#web-protection-parental-control-advanced-settings". A click raises the event of every selector it matches;
// the switches of web protection and parental control and their links' enabling are the page's by name
// (SettingControlsView). For the user-interface loop's thread only.
class WebProtection : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, IWebProtection>> {
  public:
    WebProtection();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectWebProtectionNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectParentalControlNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectParentalControlAdvancedSettingsClicked(const Slot& slot) override;

    void ShowAntiPhishing(std::int32_t state) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
