#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"
#include "CorvaneDesktop/WebProtection/IWebProtectionAdvancedSettings.h"

namespace CorvaneDesktop {
namespace View {

// Page "WebProtectionAdvancedSettings": prefix "web-protection-advanced-settings", the links
// "#web-protection-advanced-settings-web-protection" and
// "#web-protection-advanced-settings-malware-scanner-advanced-settings" (a click raises the event of every selector
// it matches); the switches of "anti-phishing", "malware-scanner" and "malware-urls" and the scanner link's enabling
// are the page's by name (SettingControlsView). For the user-interface loop's thread only.
class WebProtectionAdvancedSettings
    : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, IWebProtectionAdvancedSettings>> {
  public:
    WebProtectionAdvancedSettings();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectWebProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectMalwareScannerAdvancedSettingsClicked(const Slot& slot) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
