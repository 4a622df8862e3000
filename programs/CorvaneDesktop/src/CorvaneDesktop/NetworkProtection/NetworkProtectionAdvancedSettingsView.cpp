/*
 * Connects the advanced settings page's four links to slots and registers a factory for the page
 * during static initialisation. The switches and the list of the settings are left to
 * SettingControlsView, so nothing here reads or writes a setting.
 */
#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAdvancedSettingsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested.
enum NetworkProtectionAdvancedSettingsSelector {
    // Each value is the position of its selector in the constructor's list: ManageAdaptersSettings
    // is 3, the fourth. A link that is added or moved must change in both places.
    NetworkProtectionAdvancedSettingsNetworkProtectionClicked,
    NetworkProtectionAdvancedSettingsBackClicked,
    ManageApplicationsRules,
    ManageAdaptersSettings
};

const bool NetworkProtectionAdvancedSettingsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"NetworkProtectionAdvancedSettings", [] { return boost::make_shared<NetworkProtectionAdvancedSettings>(); }),
     true);

}  // namespace

NetworkProtectionAdvancedSettings::NetworkProtectionAdvancedSettings()
    : SettingControlsView(
          L"NetworkProtectionAdvancedSettings.htm",
          {L"#network-protection-advanced-settings-network-protection", L"#network-protection-advanced-settings-back",
           L"#network-protection-advanced-settings-manage-applications-rules",
           L"#network-protection-advanced-settings-manage-adapters-settings"},
          MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectLoaded(const Slot& slot) {
    // The base has a method of the same name; without the qualification this would call itself
    // without end.
    return SettingControlsView::ConnectLoaded(slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectNetworkProtectionClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAdvancedSettingsNetworkProtectionClicked, slot);
}
// Kept apart from the network protection link, though the presenter answers both by showing the
// same page.
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectBackClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAdvancedSettingsBackClicked, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectManageApplicationsRulesClicked(const Slot& slot) {
    return ConnectClicked(ManageApplicationsRules, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectManageAdaptersSettingsClicked(const Slot& slot) {
    return ConnectClicked(ManageAdaptersSettings, slot);
}

}  // namespace View
}  // namespace CorvaneDesktop
