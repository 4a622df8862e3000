#include "CorvaneDesktop/WebProtection/WebProtectionView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested.
enum WebProtectionSelector {
    WebProtectionNotInstalled,
    WebProtectionWebProtectionAdvancedSettings,
    ParentalControlNotInstalled,
    ParentalControlEnabled,
    ParentalControlDisabled,
    WebProtectionParentalControlAdvancedSettings
};

const wchar_t* const WebProtectionPage = L"web-protection";

const bool WebProtectionViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                              L"WebProtection", [] { return boost::make_shared<WebProtection>(); }),
                                          true);

}  // namespace

WebProtection::WebProtection()
    : SettingControlsView(
          L"WebProtection.htm",
          {L"#web-protection-web-protection-not-installed", L"#web-protection-advanced-settings",
           L"#web-protection-parental-control-not-installed", L"#web-protection-parental-control-enabled",
           L"#web-protection-parental-control-disabled", L"#web-protection-parental-control-advanced-settings"},
          MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection WebProtection::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection WebProtection::ConnectWebProtectionNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(WebProtectionNotInstalled, slot);
}
boost::signals2::connection WebProtection::ConnectAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(WebProtectionWebProtectionAdvancedSettings, slot);
}
boost::signals2::connection WebProtection::ConnectParentalControlNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(ParentalControlNotInstalled, slot);
}
boost::signals2::connection WebProtection::ConnectParentalControlEnabledClicked(const Slot& slot) {
    return ConnectClicked(ParentalControlEnabled, slot);
}
boost::signals2::connection WebProtection::ConnectParentalControlDisabledClicked(const Slot& slot) {
    return ConnectClicked(ParentalControlDisabled, slot);
}
boost::signals2::connection WebProtection::ConnectParentalControlAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(WebProtectionParentalControlAdvancedSettings, slot);
}

void WebProtection::ShowAntiPhishing(std::int32_t state) {
    standings_.ShowFeature(Document(), L"anti-phishing", state);
}

void WebProtection::ShowParentalControl(std::int32_t state) {
    standings_.ShowFeature(Document(), L"parental-control", state);
}

void WebProtection::EnableParentalControlAdvancedSettings(bool enable) {
    PageElement(Document(), L"#web-protection-parental-control-advanced-settings").SetDisabled(!enable);
}

void WebProtection::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void WebProtection::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop
