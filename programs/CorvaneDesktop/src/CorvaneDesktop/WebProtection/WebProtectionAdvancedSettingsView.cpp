#include "CorvaneDesktop/WebProtection/WebProtectionAdvancedSettingsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested.
enum WebProtectionAdvancedSettingsSelector {
    WebProtectionAdvancedSettingsWebProtection,
    AntiPhishingNotInstalled,
    AntiPhishingEnabled,
    AntiPhishingDisabled,
    MalwareScannerNotInstalled,
    MalwareScannerEnabled,
    MalwareScannerDisabled,
    MalwareScannerAdvancedSettings,
    MalwareUrlsNotInstalled,
    MalwareUrlsEnabled,
    MalwareUrlsDisabled
};

const wchar_t* const WebProtectionAdvancedSettingsPage = L"web-protection-advanced-settings";

const bool WebProtectionAdvancedSettingsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"WebProtectionAdvancedSettings", [] { return boost::make_shared<WebProtectionAdvancedSettings>(); }),
     true);

}  // namespace

WebProtectionAdvancedSettings::WebProtectionAdvancedSettings()
    : BaseView(L"WebProtectionAdvancedSettings.htm",
               {L"#web-protection-advanced-settings-web-protection",
                L"#web-protection-advanced-settings-anti-phishing-not-installed",
                L"#web-protection-advanced-settings-anti-phishing-enabled",
                L"#web-protection-advanced-settings-anti-phishing-disabled",
                L"#web-protection-advanced-settings-malware-scanner-not-installed",
                L"#web-protection-advanced-settings-malware-scanner-enabled",
                L"#web-protection-advanced-settings-malware-scanner-disabled",
                L"#web-protection-advanced-settings-malware-scanner-advanced-settings",
                L"#web-protection-advanced-settings-malware-urls-not-installed",
                L"#web-protection-advanced-settings-malware-urls-enabled",
                L"#web-protection-advanced-settings-malware-urls-disabled"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection WebProtectionAdvancedSettings::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectWebProtectionClicked(const Slot& slot) {
    return ConnectClicked(WebProtectionAdvancedSettingsWebProtection, slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectAntiPhishingNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(AntiPhishingNotInstalled, slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectAntiPhishingEnabledClicked(const Slot& slot) {
    return ConnectClicked(AntiPhishingEnabled, slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectAntiPhishingDisabledClicked(const Slot& slot) {
    return ConnectClicked(AntiPhishingDisabled, slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectMalwareScannerNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(MalwareScannerNotInstalled, slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectMalwareScannerEnabledClicked(const Slot& slot) {
    return ConnectClicked(MalwareScannerEnabled, slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectMalwareScannerDisabledClicked(const Slot& slot) {
    return ConnectClicked(MalwareScannerDisabled, slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectMalwareScannerAdvancedSettingsClicked(
    const Slot& slot) {
    return ConnectClicked(MalwareScannerAdvancedSettings, slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectMalwareUrlsNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(MalwareUrlsNotInstalled, slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectMalwareUrlsEnabledClicked(const Slot& slot) {
    return ConnectClicked(MalwareUrlsEnabled, slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectMalwareUrlsDisabledClicked(const Slot& slot) {
    return ConnectClicked(MalwareUrlsDisabled, slot);
}

void WebProtectionAdvancedSettings::ShowAntiPhishing(std::int32_t state) {
    standings_.ShowFeature(Document(), L"anti-phishing", state);
}

void WebProtectionAdvancedSettings::ShowAntiPhishingNotStarted(bool show) {
    PageElement(Document(), L"#web-protection-advanced-settings-anti-phishing-not-started").Show(show);
}

void WebProtectionAdvancedSettings::ShowMalwareScanner(std::int32_t state) {
    standings_.ShowFeature(Document(), L"malware-scanner", state);
}

void WebProtectionAdvancedSettings::ShowMalwareUrls(std::int32_t state) {
    standings_.ShowFeature(Document(), L"malware-urls", state);
}

void WebProtectionAdvancedSettings::EnableMalwareScannerAdvancedSettings(bool enable) {
    PageElement(Document(), L"#web-protection-advanced-settings-malware-scanner-advanced-settings")
        .SetDisabled(!enable);
}

void WebProtectionAdvancedSettings::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void WebProtectionAdvancedSettings::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop
