#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAdvancedSettingsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "Logger/Log.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/ISelectElement.h"

#include <boost/make_shared.hpp>

#include <initializer_list>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested.
enum NetworkProtectionAdvancedSettingsSelector {
    NetworkProtectionAdvancedSettingsNetworkProtectionClicked,
    NetworkProtectionAdvancedSettingsBackClicked,
    InternetConnectionSharingEnabled,
    InternetConnectionSharingDisabled,
    BlockPortScansEnabled,
    BlockPortScansDisabled,
    MonitorProcessChangesEnabled,
    MonitorProcessChangesDisabled,
    ManageApplicationsRules,
    ManageAdaptersSettings
};

const wchar_t* const InternetConnectionSharing = L"#network-protection-advanced-settings-internet-connection-sharing";
const wchar_t* const BlockPortScans = L"#network-protection-advanced-settings-block-port-scans";
const wchar_t* const MonitorProcessChanges = L"#network-protection-advanced-settings-monitor-process-changes";
const wchar_t* const DefaultActionList = L"#network-protection-advanced-settings-default-action";

#define CORVANE_VIEW_FUNCTION(name) "CorvaneDesktop::View::NetworkProtectionAdvancedSettings::" name

const bool NetworkProtectionAdvancedSettingsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"NetworkProtectionAdvancedSettings", [] { return boost::make_shared<NetworkProtectionAdvancedSettings>(); }),
     true);

std::wstring Joined(const std::wstring& prefix, std::initializer_list<const wchar_t*> suffixes) {
    std::wstring list;
    for (const wchar_t* suffix : suffixes) list += (list.empty() ? L"" : L", ") + prefix + L"-" + suffix;
    return list;
}

}  // namespace

NetworkProtectionAdvancedSettings::NetworkProtectionAdvancedSettings()
    : BaseView(
          L"NetworkProtectionAdvancedSettings.htm",
          {L"#network-protection-advanced-settings-network-protection", L"#network-protection-advanced-settings-back",
           L"#network-protection-advanced-settings-internet-connection-sharing-enabled",
           L"#network-protection-advanced-settings-internet-connection-sharing-disabled",
           L"#network-protection-advanced-settings-block-port-scans-enabled",
           L"#network-protection-advanced-settings-block-port-scans-disabled",
           L"#network-protection-advanced-settings-monitor-process-changes-enabled",
           L"#network-protection-advanced-settings-monitor-process-changes-disabled",
           L"#network-protection-advanced-settings-manage-applications-rules",
           L"#network-protection-advanced-settings-manage-adapters-settings"},
          MarkupFrame::ClickDispatch::EveryMatch) {}

boost::optional<std::pair<std::wstring, std::wstring>> NetworkProtectionAdvancedSettings::SwitchSelectors(
    const std::wstring& prefix, std::int32_t state) {
    switch (state) {
        case FeatureState::NotInitialized:
            return std::make_pair(Joined(prefix, {L"on", L"enabled", L"disabled"}),
                                  Joined(prefix, {L"off", L"not-initialized"}));
        case FeatureState::Enabled:
            return std::make_pair(Joined(prefix, {L"off", L"not-initialized", L"disabled"}),
                                  Joined(prefix, {L"on", L"enabled"}));
        case FeatureState::Disabled:
            return std::make_pair(Joined(prefix, {L"on", L"enabled", L"not-initialized"}),
                                  Joined(prefix, {L"off", L"disabled"}));
        default:
            return boost::none;
    }
}

boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectNetworkProtectionClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAdvancedSettingsNetworkProtectionClicked, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectBackClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAdvancedSettingsBackClicked, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectInternetConnectionSharingEnabledClicked(
    const Slot& slot) {
    return ConnectClicked(InternetConnectionSharingEnabled, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectInternetConnectionSharingDisabledClicked(
    const Slot& slot) {
    return ConnectClicked(InternetConnectionSharingDisabled, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectBlockPortScansEnabledClicked(const Slot& slot) {
    return ConnectClicked(BlockPortScansEnabled, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectBlockPortScansDisabledClicked(const Slot& slot) {
    return ConnectClicked(BlockPortScansDisabled, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectMonitorProcessChangesEnabledClicked(
    const Slot& slot) {
    return ConnectClicked(MonitorProcessChangesEnabled, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectMonitorProcessChangesDisabledClicked(
    const Slot& slot) {
    return ConnectClicked(MonitorProcessChangesDisabled, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectManageApplicationsRulesClicked(const Slot& slot) {
    return ConnectClicked(ManageApplicationsRules, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectManageAdaptersSettingsClicked(const Slot& slot) {
    return ConnectClicked(ManageAdaptersSettings, slot);
}
boost::signals2::connection NetworkProtectionAdvancedSettings::ConnectDefaultActionSelected(const ActionSlot& slot) {
    return defaultActionSelected_.connect(slot);
}

void NetworkProtectionAdvancedSettings::ShowSwitch(const char* function, const wchar_t* prefix, std::int32_t state) {
    const auto lists = SwitchSelectors(prefix, state);
    if (!lists) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, L"unsupported button state. state=" << state);
        return;
    }
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    MarkupFrame::Detail::PageElements::Hide(document, lists->first);
    MarkupFrame::Detail::PageElements::Show(document, lists->second);
}

void NetworkProtectionAdvancedSettings::InternetConnectionSharingState(std::int32_t state) {
    ShowSwitch(CORVANE_VIEW_FUNCTION("InternetConnectionSharingState"), InternetConnectionSharing, state);
    standings_.ShowFeature(Document(), L"internet-connection-sharing", state);
}

void NetworkProtectionAdvancedSettings::BlockPortScansState(std::int32_t state) {
    ShowSwitch(CORVANE_VIEW_FUNCTION("BlockPortScansState"), BlockPortScans, state);
    standings_.ShowFeature(Document(), L"block-port-scans", state);
}

void NetworkProtectionAdvancedSettings::MonitorProcessChangesState(std::int32_t state) {
    ShowSwitch(CORVANE_VIEW_FUNCTION("MonitorProcessChangesState"), MonitorProcessChanges, state);
    standings_.ShowFeature(Document(), L"monitor-process-changes", state);
}

void NetworkProtectionAdvancedSettings::DefaultAction(CorvaneNetworkProtection::Action::Enum action) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> element = document->QuerySelector(DefaultActionList))
        if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element->AsSelect())
            list->SetSelectedValue(static_cast<std::int32_t>(action));
}

void NetworkProtectionAdvancedSettings::SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element || !element->Matches(DefaultActionList)) return;
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element->AsSelect();
    // A list without a chosen entry names no action.
    const std::int32_t chosen = list ? list->SelectedValue() : -1;
    if (chosen >= 0) defaultActionSelected_(static_cast<CorvaneNetworkProtection::Action::Enum>(chosen));
}

void NetworkProtectionAdvancedSettings::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void NetworkProtectionAdvancedSettings::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop

#undef CORVANE_VIEW_FUNCTION
