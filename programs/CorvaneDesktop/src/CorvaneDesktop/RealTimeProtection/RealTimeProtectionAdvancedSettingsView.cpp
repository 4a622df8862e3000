#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionAdvancedSettingsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "CorvaneServiceKernel/DetectionRules.h"
#include "MarkupFrame/ISelectElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested.
enum RealTimeProtectionAdvancedSettingsSelector {
    RealTimeProtectionAdvancedSettingsRealTimeProtection,
    RealTimeProtectionAdvancedSettingsBack,
    RealTimeProtectionAdvancedSettingsScanArchivedFilesEnabled,
    RealTimeProtectionAdvancedSettingsScanArchivedFilesDisabled,
    ScanEmailsEnabled,
    ScanEmailsDisabled,
    RealTimeProtectionAdvancedSettingsDeepScanEnabled,
    RealTimeProtectionAdvancedSettingsDeepScanDisabled,
    RealTimeProtectionAdvancedSettingsSmartScanEnabled,
    RealTimeProtectionAdvancedSettingsSmartScanDisabled,
    ScanBootSectorsEnabled,
    ScanBootSectorsDisabled,
    ScanNetworkFilesEnabled,
    ScanNetworkFilesDisabled,
    ChooseFileSize,
    FileSizeLimitEnabled,
    FileSizeLimitDisabled
};

const wchar_t* const RealTimeProtectionAdvancedSettingsPage = L"real-time-protection-advanced-settings";
const wchar_t* const RealTimeProtectionAdvancedSettingsAction = L"#real-time-protection-advanced-settings-action";
const wchar_t* const ChooseFileSizeSelector = L"#real-time-protection-advanced-settings-choose-file-size";

const bool RealTimeProtectionAdvancedSettingsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"RealTimeProtectionAdvancedSettings",
         [] { return boost::make_shared<RealTimeProtectionAdvancedSettings>(); }),
     true);

std::vector<std::wstring> RealTimeProtectionAdvancedSettingsClickSelectors() {
    std::vector<std::wstring> selectors = {L"#real-time-protection-advanced-settings-real-time-protection",
                                           L"#real-time-protection-advanced-settings-back"};
    for (const wchar_t* setting : {L"scan-archived-files", L"scan-emails", L"deep-scan", L"smart-scan",
                                   L"scan-boot-sectors", L"scan-network-files"}) {
        selectors.push_back(std::wstring(L"#real-time-protection-advanced-settings-") + setting + L"-enabled");
        selectors.push_back(std::wstring(L"#real-time-protection-advanced-settings-") + setting + L"-disabled");
    }
    selectors.push_back(ChooseFileSizeSelector);
    selectors.push_back(L"#real-time-protection-advanced-settings-file-size-limit-enabled");
    selectors.push_back(L"#real-time-protection-advanced-settings-file-size-limit-disabled");
    return selectors;
}

}  // namespace

RealTimeProtectionAdvancedSettings::RealTimeProtectionAdvancedSettings()
    : BaseView(L"RealTimeProtectionAdvancedSettings.htm", RealTimeProtectionAdvancedSettingsClickSelectors(),
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectReady(const Slot& slot) {
    return ConnectLoaded(slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectRealTimeProtectionClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionAdvancedSettingsRealTimeProtection, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectBackClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionAdvancedSettingsBack, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectScanArchivedFilesEnabledClicked(
    const Slot& slot) {
    return ConnectClicked(RealTimeProtectionAdvancedSettingsScanArchivedFilesEnabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectScanArchivedFilesDisabledClicked(
    const Slot& slot) {
    return ConnectClicked(RealTimeProtectionAdvancedSettingsScanArchivedFilesDisabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectScanEmailsEnabledClicked(const Slot& slot) {
    return ConnectClicked(ScanEmailsEnabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectScanEmailsDisabledClicked(const Slot& slot) {
    return ConnectClicked(ScanEmailsDisabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectDeepScanEnabledClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionAdvancedSettingsDeepScanEnabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectDeepScanDisabledClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionAdvancedSettingsDeepScanDisabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectSmartScanEnabledClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionAdvancedSettingsSmartScanEnabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectSmartScanDisabledClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionAdvancedSettingsSmartScanDisabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectScanBootSectorsEnabledClicked(const Slot& slot) {
    return ConnectClicked(ScanBootSectorsEnabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectScanBootSectorsDisabledClicked(
    const Slot& slot) {
    return ConnectClicked(ScanBootSectorsDisabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectScanNetworkFilesEnabledClicked(
    const Slot& slot) {
    return ConnectClicked(ScanNetworkFilesEnabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectScanNetworkFilesDisabledClicked(
    const Slot& slot) {
    return ConnectClicked(ScanNetworkFilesDisabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectChooseFileSizeClicked(const Slot& slot) {
    return ConnectClicked(ChooseFileSize, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectFileSizeLimitEnabledClicked(const Slot& slot) {
    return ConnectClicked(FileSizeLimitEnabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectFileSizeLimitDisabledClicked(const Slot& slot) {
    return ConnectClicked(FileSizeLimitDisabled, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectActionChanged(const ActionSlot& slot) {
    return actionChanged_.connect(slot);
}

void RealTimeProtectionAdvancedSettings::ScanActionState(std::int32_t action) {
    action_ = action;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> element =
            document->QuerySelector(RealTimeProtectionAdvancedSettingsAction))
        if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element->AsSelect())
            list->SetSelectedValue(action);
}

void RealTimeProtectionAdvancedSettings::RefuseActionsLeavingDetections(const std::wstring& refusal) {
    const bool refused = !refusal.empty();
    DisableEntries(Document(), RealTimeProtectionAdvancedSettingsAction, [refused](long action) {
        return refused && CorvaneServiceKernel::DetectionRules::LeavesDetections(
                              static_cast<CorvaneAntiMalwareEngine::ScanAction::Enum>(action));
    });
    const std::wstring line = std::wstring(RealTimeProtectionAdvancedSettingsAction) + L"-administrator-only";
    MarkupFrame::Detail::PageElements::SetNote(Document(), line, line, refusal);
}

void RealTimeProtectionAdvancedSettings::ShowSetting(const wchar_t* setting, bool on) {
    standings_.ShowOption(Document(), setting, on);
}

void RealTimeProtectionAdvancedSettings::SetSwitchRefusals(const std::wstring& feature,
                                                           const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void RealTimeProtectionAdvancedSettings::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

void RealTimeProtectionAdvancedSettings::ScanArchivedFilesState(bool on) { ShowSetting(L"scan-archived-files", on); }
void RealTimeProtectionAdvancedSettings::ScanEmailsState(bool on) { ShowSetting(L"scan-emails", on); }
void RealTimeProtectionAdvancedSettings::DeepScanState(bool on) { ShowSetting(L"deep-scan", on); }
void RealTimeProtectionAdvancedSettings::SmartScanState(bool on) { ShowSetting(L"smart-scan", on); }
void RealTimeProtectionAdvancedSettings::ScanBootSectorsState(bool on) { ShowSetting(L"scan-boot-sectors", on); }
void RealTimeProtectionAdvancedSettings::ScanNetworkFilesState(bool on) { ShowSetting(L"scan-network-files", on); }

void RealTimeProtectionAdvancedSettings::FileSizeLimitState(bool on) {
    ShowSetting(L"file-size-limit", on);
    standings_.Enable(Document(), std::wstring(ChooseFileSizeSelector).substr(1), on);
}

void RealTimeProtectionAdvancedSettings::SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element || !element->Matches(RealTimeProtectionAdvancedSettingsAction)) return;
    // A refused action chosen all the same: the list goes back to the one the service holds.
    if (const boost::optional<std::int32_t> action = ChosenEntry(element, action_)) actionChanged_(*action);
}

}  // namespace View
}  // namespace CorvaneDesktop
