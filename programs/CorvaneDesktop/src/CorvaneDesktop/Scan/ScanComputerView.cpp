/*
 * Connects the elements of ScanComputer.htm to the page's events and shows when the next automated
 * scan runs. The constructor gives the base a list of selectors, and each click method connects
 * its slot by the position of its element in that list. Calls in the other direction change the
 * loaded document directly and keep no state here. The page is registered by name during static
 * initialisation, so it can be created without naming this class.
 */
#include "CorvaneDesktop/Scan/ScanComputerView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "MarkupFrame/IElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested against them; every match raises its event.
enum ScanComputerClicked : std::size_t {
    // The values count from 0 and are positions in the constructor's selector list: StartQuickScan
    // is 0 and its selector comes first, ShowCustomScan is 8 and its selector comes ninth. Adding
    // or moving an entry in one place only would tie later events to the wrong elements.
    StartQuickScan,
    StartFullScan,
    StartCustomScan,
    ShowReportList,
    ShowQuarantine,
    ShowManageExclusions,
    DefinitionFileSettings,
    EditSchedule,
    ShowCustomScan
};

// The seven elements EnableScanControls acts on. The definition file settings and the schedule's
// edit link are not among them, so they stay as they are when the scan controls are disabled.
const wchar_t* const ScanControls =
    L"#scan-computer-start-quick-scan, #scan-computer-start-full-scan, #scan-computer-show-custom-scan, "
    L"#scan-computer-start-custom-scan, #scan-computer-show-report-list, #scan-computer-show-quarantine, "
    L"#scan-computer-show-manage-exclusions";

// The comma operator drops the result of RegisterView and yields true; the constant exists so that
// the registration runs before the page is first asked for.
const bool ScanComputerViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                             L"ScanComputer", [] { return boost::make_shared<ScanComputer>(); }),
                                         true);

}  // namespace

ScanComputer::ScanComputer()
    : SettingControlsView(
          L"ScanComputer.htm",
          {L"#scan-computer-start-quick-scan", L"#scan-computer-start-full-scan", L"#scan-computer-start-custom-scan",
           L"#scan-computer-show-report-list", L"#scan-computer-show-quarantine",
           L"#scan-computer-show-manage-exclusions", L"#scan-computer-definition-file-settings",
           L"#scan-computer-edit-schedule", L"#scan-computer-show-custom-scan"},
          MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ScanComputer::ConnectLoaded(const Slot& slot) {
    // The class name in front is needed: without it the method would call itself without end.
    return SettingControlsView::ConnectLoaded(slot);
}
boost::signals2::connection ScanComputer::StartQuickScanClick(const Slot& slot) {
    return ConnectClicked(StartQuickScan, slot);
}
boost::signals2::connection ScanComputer::StartFullScanClick(const Slot& slot) {
    return ConnectClicked(StartFullScan, slot);
}
boost::signals2::connection ScanComputer::StartCustomScanClick(const Slot& slot) {
    return ConnectClicked(StartCustomScan, slot);
}
boost::signals2::connection ScanComputer::ShowReportListClick(const Slot& slot) {
    return ConnectClicked(ShowReportList, slot);
}
boost::signals2::connection ScanComputer::ShowQuarantineClick(const Slot& slot) {
    return ConnectClicked(ShowQuarantine, slot);
}
boost::signals2::connection ScanComputer::ShowManageExclusionsClick(const Slot& slot) {
    return ConnectClicked(ShowManageExclusions, slot);
}
boost::signals2::connection ScanComputer::DefinitionFileSettingsClick(const Slot& slot) {
    return ConnectClicked(DefinitionFileSettings, slot);
}
boost::signals2::connection ScanComputer::EditScheduleClick(const Slot& slot) {
    return ConnectClicked(EditSchedule, slot);
}
boost::signals2::connection ScanComputer::ShowCustomScanClick(const Slot& slot) {
    return ConnectClicked(ShowCustomScan, slot);
}

// One argument carries three cases: no value hides the whole notice, an empty string shows only
// that the scan cannot run, and other text, such as "Monday 10:00", is shown as the next time.
void ScanComputer::AutomatedScanNext(const boost::optional<std::wstring>& when) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    // Without a document the call is dropped and not remembered, so the caller has to repeat it
    // once there is one.
    if (!document) return;
    // Tests the optional, not the text; it must come before when->empty(), since an optional
    // without a value may not be dereferenced.
    if (!when) {
        MarkupFrame::Detail::PageElements::Hide(
            document,
            L"#scan-computer-automated-scan-on, #scan-computer-automated-scan-next, "
            L"#scan-computer-automated-scan-cannot-run");
        return;
    }
    if (when->empty()) {
        MarkupFrame::Detail::PageElements::Hide(
            document, L"#scan-computer-automated-scan-on, #scan-computer-automated-scan-next");
        MarkupFrame::Detail::PageElements::Show(document, L"#scan-computer-automated-scan-cannot-run");
        return;
    }
    // The time is set before its line is shown, so an outdated one does not appear first. If the
    // element is absent, the rest of the notice still changes.
    if (const auto next = document->QuerySelector(L"#scan-computer-automated-scan-next-time")) next->SetText(*when);
    MarkupFrame::Detail::PageElements::Hide(document, L"#scan-computer-automated-scan-cannot-run");
    MarkupFrame::Detail::PageElements::Show(document,
                                            L"#scan-computer-automated-scan-on, #scan-computer-automated-scan-next");
}

void ScanComputer::EnableScanControls(bool enabled) {
    MarkupFrame::Detail::PageElements::SetDisabled(Document(), ScanControls, !enabled);
}

}  // namespace View
}  // namespace CorvaneDesktop
