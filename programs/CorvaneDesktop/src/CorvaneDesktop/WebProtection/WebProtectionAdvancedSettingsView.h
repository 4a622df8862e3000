#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/WebProtection/IWebProtectionAdvancedSettings.h"

namespace CorvaneDesktop {
namespace View {

// Page "WebProtectionAdvancedSettings": prefix "web-protection-advanced-settings", switches "anti-phishing",
// "malware-scanner" and "malware-urls", the links "#web-protection-advanced-settings-web-protection" and
// "#web-protection-advanced-settings-malware-scanner-advanced-settings". A click raises the event of every selector
// it matches. For the user-interface loop's thread only.
class WebProtectionAdvancedSettings
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, IWebProtectionAdvancedSettings> {
  public:
    WebProtectionAdvancedSettings();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectWebProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAntiPhishingNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAntiPhishingEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAntiPhishingDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectMalwareScannerNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectMalwareScannerEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectMalwareScannerDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectMalwareScannerAdvancedSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectMalwareUrlsNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectMalwareUrlsEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectMalwareUrlsDisabledClicked(const Slot& slot) override;

    void ShowAntiPhishing(std::int32_t state) override;
    void ShowAntiPhishingNotStarted(bool show) override;
    void ShowMalwareScanner(std::int32_t state) override;
    void ShowMalwareUrls(std::int32_t state) override;
    void EnableMalwareScannerAdvancedSettings(bool enable) override;
    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    PageStandings standings_{L"web-protection-advanced-settings"};
};

}  // namespace View
}  // namespace CorvaneDesktop
