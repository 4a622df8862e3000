#include "CorvaneDesktop/Scan/ScanCompleteView.h"

#include "CorvaneClient/CorvaneCommon/ScanEndWords.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum ScanCompleteClicked : std::size_t { ScanCompleteScanComputerClicked, ScanCompleteBackClicked, ViewReportClicked };

const bool ScanCompleteViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                             L"ScanComplete", [] { return boost::make_shared<ScanComplete>(); }),
                                         true);

// The service's UTC time text in any form it writes; not-a-date-time for an empty or unreadable one, which is
// logged.
boost::posix_time::ptime ReportTime(const std::wstring& text) {
    if (text.empty()) return {};
    const boost::posix_time::ptime time = StringHelper::ParseTimeText(StringHelper::ToNarrow(text));
    if (time.is_special())
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::ScanComplete::SetReport", Logger::LevelError,
                             L"Unreadable report time \"" << text << L"\"");
    return time;
}

}  // namespace

ScanComplete::ScanComplete()
    : BaseView(L"ScanComplete.htm",
               {L"#scan-complete-scan-computer", L"#scan-complete-back", L"#scan-complete-view-report"},
               MarkupFrame::ClickDispatch::EveryMatch) {
    viewReport_ = ConnectClicked(ViewReportClicked, [this] { viewReportRequested_(info_.ReportId); });
}

boost::signals2::connection ScanComplete::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection ScanComplete::ConnectScanComputer(const Slot& slot) {
    return ConnectClicked(ScanCompleteScanComputerClicked, slot);
}
boost::signals2::connection ScanComplete::ConnectBack(const Slot& slot) {
    return ConnectClicked(ScanCompleteBackClicked, slot);
}
boost::signals2::connection ScanComplete::ConnectViewReport(const Slot& slot) {
    return ConnectClicked(ViewReportClicked, slot);
}
boost::signals2::connection ScanComplete::ConnectViewReportRequested(const ReportSlot& slot) {
    return viewReportRequested_.connect(slot);
}

void ScanComplete::SetReport(const ScanCompleteInfo& info) {
    info_ = info;
    using MarkupFrame::Detail::PageElements;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    PageElements::SetShown(
        document,
        L"#scan-complete-summary, #scan-complete-total-note, #scan-complete-view-report, #scan-complete-verdict", true);
    PageElements::SetText(document, L"#scan-complete-mode", info.ScanModeText);
    PageElements::SetNote(document, L"#scan-complete-started-by", L"#scan-complete-started-by", info.StartedBy);
    const boost::posix_time::ptime start = ReportTime(info.StartTime);
    if (!start.is_special())
        PageElements::SetText(document, L"#scan-complete-date-time", StringHelper::LocalTimeText(start));
    const boost::posix_time::ptime end = ReportTime(info.EndTime);
    if (!start.is_special() && !end.is_special())
        PageElements::SetText(document, L"#scan-complete-duration", ScanTexts::RunDuration(end - start));
    PageElements::SetText(document, L"#scan-complete-type", info.ScanTypeText);
    const ScanOutcome::Counts& counts = info.Counts;
    const std::pair<const wchar_t*, std::uint64_t> figures[] = {
        {L"#scan-complete-deleted", counts.Deleted},
        {L"#scan-complete-quarantined", counts.Quarantined},
        {L"#scan-complete-waiting", counts.Waiting},
        {L"#scan-complete-failed", counts.Failed},
        {L"#scan-complete-ignored", counts.Ignored},
        {L"#scan-complete-restored", counts.Restored},
        {L"#scan-complete-total", counts.Total},
        {L"#scan-complete-disinfected", counts.Disinfected},
        {L"#scan-complete-not-judged", counts.NotJudged},
        {L"#scan-complete-not-readable", counts.NotReadableByCaller},
        {L"#scan-complete-engine-failed", counts.NotJudgedByEngine},
        {L"#scan-complete-files-scanned", counts.FilesScanned}};
    for (const auto& [selector, count] : figures) PageElements::SetText(document, selector, std::to_wstring(count));
    PageElements::SetShown(document, L"#scan-complete-not-readable-row", counts.NotReadableByCaller != 0);
    PageElements::SetShown(document, L"#scan-complete-engine-failed-row", counts.NotJudgedByEngine != 0);
    PageElements::SetText(document, L"#scan-complete-verdict", ScanOutcome::Verdict(counts));
    if (const boost::intrusive_ptr<MarkupFrame::IElement> verdict = document->QuerySelector(L"#scan-complete-verdict"))
        verdict->SetAttribute("state", ScanOutcome::VerdictState(counts));
    // A threat still there is never shown as a job done.
    const bool attention = counts.Remaining() > 0;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> page = document->QuerySelector(L"#scan-complete"))
        page->SetAttribute("state", attention ? L"attention" : L"done");
    // A scan that did not run to its end is never called complete, whatever it found.
    const std::wstring endTitle = ScanOutcome::EndTitle(counts);
    PageElements::SetText(
        document, L"#scan-complete-title",
        !endTitle.empty() ? endTitle : Presenter::Translate(attention ? "Threats remain" : "Scan complete"));
    if (const boost::intrusive_ptr<MarkupFrame::IElement> title = document->QuerySelector(L"#scan-complete-title"))
        title->SetAttribute("state", counts.Whole() ? L"whole" : L"partial");
    PageElements::SetNote(document, L"#scan-complete-coverage", L"#scan-complete-coverage",
                          ScanOutcome::Coverage(counts));
    PageElements::SetNote(document, L"#scan-complete-archives-not-opened", L"#scan-complete-archives-not-opened",
                          ScanOutcome::ArchivesNotOpenedWords(counts));
    PageElements::SetNote(document, L"#scan-complete-failures-list", L"#scan-complete-failures",
                          ScanOutcome::JoinLines(info.Failures));
    PageElements::SetNote(document, L"#scan-complete-not-scanned-list", L"#scan-complete-not-scanned",
                          ScanOutcome::JoinLines(info.NotScanned));
    PageElements::SetShown(document, L"#scan-complete-attention", attention);
    if (attention)
        PageElements::SetText(
            document, L"#scan-complete-attention",
            Presenter::TranslatePlural("{1} threat is still there and needs your attention.",
                                       "{1} threats are still there and need your attention.", counts.Remaining()));
}

void ScanComplete::SetFailure(const std::wstring& reason) {
    info_ = ScanCompleteInfo();
    using MarkupFrame::Detail::PageElements;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    // Nothing of the run was stored: no counts, no report to open, and no verdict on what it did not scan.
    PageElements::Hide(document, L"#scan-complete-started-by");
    PageElements::SetShown(
        document,
        L"#scan-complete-summary, #scan-complete-total-note, #scan-complete-view-report, #scan-complete-verdict",
        false);
    if (const boost::intrusive_ptr<MarkupFrame::IElement> page = document->QuerySelector(L"#scan-complete"))
        page->SetAttribute("state", L"attention");
    PageElements::SetText(document, L"#scan-complete-title", Presenter::Translate("Scan failed"));
    if (const boost::intrusive_ptr<MarkupFrame::IElement> title = document->QuerySelector(L"#scan-complete-title"))
        title->SetAttribute("state", L"partial");
    PageElements::SetNote(document, L"#scan-complete-coverage", L"#scan-complete-coverage",
                          CorvaneCommon::ScanEndWords::Failure(reason) + L" " +
                              Presenter::Translate("Nothing of the scan could be stored."));
    for (const wchar_t* note : {L"#scan-complete-archives-not-opened", L"#scan-complete-attention"})
        PageElements::SetShown(document, note, false);
    PageElements::SetNote(document, L"#scan-complete-failures-list", L"#scan-complete-failures", std::wstring());
    PageElements::SetNote(document, L"#scan-complete-not-scanned-list", L"#scan-complete-not-scanned", std::wstring());
}

}  // namespace View
}  // namespace CorvaneDesktop
