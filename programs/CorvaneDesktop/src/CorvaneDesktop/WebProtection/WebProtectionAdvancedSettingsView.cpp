#include "CorvaneDesktop/WebProtection/WebProtectionAdvancedSettingsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements of the page's own, in the order a click is tested.
enum WebProtectionAdvancedSettingsSelector {
    WebProtectionAdvancedSettingsWebProtection,
    MalwareScannerAdvancedSettings
};

const bool WebProtectionAdvancedSettingsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"WebProtectionAdvancedSettings", [] { return boost::make_shared<WebProtectionAdvancedSettings>(); }),
     true);

}  // namespace

WebProtectionAdvancedSettings::WebProtectionAdvancedSettings()
    : SettingControlsView(L"WebProtectionAdvancedSettings.htm",
                          {L"#web-protection-advanced-settings-web-protection",
                           L"#web-protection-advanced-settings-malware-scanner-advanced-settings"},
                          MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection WebProtectionAdvancedSettings::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectWebProtectionClicked(const Slot& slot) {
    return ConnectClicked(WebProtectionAdvancedSettingsWebProtection, slot);
}
boost::signals2::connection WebProtectionAdvancedSettings::ConnectMalwareScannerAdvancedSettingsClicked(
    const Slot& slot) {
    return ConnectClicked(MalwareScannerAdvancedSettings, slot);
}

}  // namespace View
}  // namespace CorvaneDesktop
