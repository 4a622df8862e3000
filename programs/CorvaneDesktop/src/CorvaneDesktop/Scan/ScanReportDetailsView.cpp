/*
 * Fills the scan report page and serves its two tables, the threats and the objects not judged, a
 * window at a time. ShowReport stores the report id and both row totals, writes the summary's
 * texts and then refreshes the tables. TableDataRequest uses those stored values to work out which
 * rows are needed, raises objectsRequest_ for them and draws what the slot put in the vector.
 * Clicks go out as signals too: the download with the stored id, the navigation by its place in
 * the constructor's selector list.
 */
#include "CorvaneDesktop/Scan/ScanReportDetailsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/ScanOutcome.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/Shell/RowWindow.h"
#include "Logger/Log.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/ITableElement.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <locale>
#include <sstream>

namespace CorvaneDesktop {
namespace View {

namespace {

// Indexes into the selector list the constructor gives BaseView, so the two must keep the same
// order: 0 is scan-computer, 1 the report list, 2 back. A selector inserted in only one of them
// would tie clicks to the wrong slots.
enum ScanReportDetailsClicked : std::size_t {
    ScanReportDetailsScanComputerClicked,
    ScannedReportListClicked,
    ScanReportDetailsBackClicked
};

// These match the table element inside each container. ShowReport shows, hides and refreshes by
// the container's id, while TableDataRequest is handed an element and tells the two lists apart
// with these.
const wchar_t* const ScanReportDetailsTable = L"#scan-report-details-table table";
const wchar_t* const NotJudgedTable = L"#scan-report-details-not-judged table";

// Digits follow the global C++ locale: 1234567 becomes "1,234,567" where that locale groups by
// thousands with commas, and stays "1234567" in the classic one.
std::wstring Count(std::uint64_t value) {
    std::wostringstream text;
    text.imbue(std::locale());
    text << value;
    return text.str();
}

// The comma expression registers the creator while this constant is initialized and then yields
// true, so no explicit call is needed.
const bool ScanReportDetailsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"ScanReportDetails",
                                                               [] { return boost::make_shared<ScanReportDetails>(); }),
     true);

}  // namespace

ScanReportDetails::ScanReportDetails()
    : BaseView(L"ScanReportDetails.htm",
               {L"#scan-report-details-scan-computer", L"#scan-report-details-scanned-report-list",
                L"#scan-report-details-back"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ScanReportDetails::Ready(const Slot& slot) { return ConnectLoaded(slot); }
boost::signals2::connection ScanReportDetails::ScanComputerClick(const Slot& slot) {
    return ConnectClicked(ScanReportDetailsScanComputerClicked, slot);
}
boost::signals2::connection ScanReportDetails::ScannedReportListClick(const Slot& slot) {
    return ConnectClicked(ScannedReportListClicked, slot);
}
// The presenter answers this click and ScannedReportListClick alike, by showing the report list.
boost::signals2::connection ScanReportDetails::BackClick(const Slot& slot) {
    return ConnectClicked(ScanReportDetailsBackClicked, slot);
}
// Dropping a plain signals2 connection does not disconnect the slot, so the caller has to manage
// it; the presenter keeps it in a scoped_connection.
boost::signals2::connection ScanReportDetails::InfectedObjectsRequest(const ObjectsSlot& slot) {
    return objectsRequest_.connect(slot);
}
boost::signals2::connection ScanReportDetails::DownloadReportClick(const ReportSlot& slot) {
    return downloadClick_.connect(slot);
}

void ScanReportDetails::ShowReport(const ReportSummary& summary) {
    // The id and the totals are set before the refreshes at the end, because TableDataRequest
    // reads them. The presenter sets its own id before it calls here for the same reason: it
    // ignores requests for any other report.
    report_ = summary.ReportId;
    const ScanOutcome::Counts& counts = summary.Counts;
    // Each table counts what it can show: the threats and the files the caller could not read are only counted.
    threats_ = counts.ListedThreats();
    notJudged_ = counts.ListedNotJudged();
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    using MarkupFrame::Detail::PageElements;
    PageElements::SetText(document, L"#scan-report-details-scan-mode", summary.ScanMode);
    PageElements::SetText(document, L"#scan-report-details-date-time", summary.DateTime);
    PageElements::SetText(document, L"#scan-report-details-duration", summary.Duration);
    PageElements::SetText(document, L"#scan-report-details-type", summary.ScanType);
    PageElements::SetText(document, L"#scan-report-details-deleted", Count(counts.Deleted));
    PageElements::SetText(document, L"#scan-report-details-quarantined", Count(counts.Quarantined));
    PageElements::SetText(document, L"#scan-report-details-waiting", Count(counts.Waiting));
    PageElements::SetText(document, L"#scan-report-details-failed", Count(counts.Failed));
    PageElements::SetText(document, L"#scan-report-details-ignored", Count(counts.Ignored));
    PageElements::SetText(document, L"#scan-report-details-restored", Count(counts.Restored));
    PageElements::SetText(document, L"#scan-report-details-total", Count(counts.Total));
    PageElements::SetText(document, L"#scan-report-disinfected", Count(counts.Disinfected));
    PageElements::SetText(document, L"#scan-report-details-threats", Count(counts.Threats()));
    PageElements::SetText(document, L"#scan-report-details-not-judged-count", Count(counts.NotJudged));
    PageElements::SetText(document, L"#scan-report-details-files-scanned", Count(counts.FilesScanned));
    PageElements::SetText(document, L"#scan-report-details-not-readable", Count(counts.NotReadableByCaller));
    // One selector names the label and its figure, so they appear and vanish together; a count of
    // zero hides the pair.
    PageElements::SetShown(document, L"#scan-report-details-not-readable-label, #scan-report-details-not-readable",
                           counts.NotReadableByCaller != 0);
    PageElements::SetText(document, L"#scan-report-details-engine-failed", Count(counts.NotJudgedByEngine));
    PageElements::SetShown(document, L"#scan-report-details-engine-failed-label, #scan-report-details-engine-failed",
                           counts.NotJudgedByEngine != 0);
    PageElements::SetText(document, L"#scan-report-details-verdict", ScanOutcome::Verdict(counts));
    if (document)
        if (const boost::intrusive_ptr<MarkupFrame::IElement> verdict =
                document->QuerySelector(L"#scan-report-details-verdict"))
            verdict->SetAttribute("state", ScanOutcome::VerdictState(counts));
    PageElements::SetNote(document, L"#scan-report-details-coverage", L"#scan-report-details-coverage",
                          ScanOutcome::Coverage(counts));
    PageElements::SetNote(document, L"#scan-report-details-archives-not-opened",
                          L"#scan-report-details-archives-not-opened", ScanOutcome::ArchivesNotOpenedWords(counts));
    PageElements::SetNote(document, L"#scan-report-details-not-scanned-list", L"#scan-report-details-not-scanned",
                          ScanOutcome::JoinLines(summary.NotScanned));
    // A list with no rows hides its whole container: 3 threats and 0 not judged leave only the
    // first table on the page.
    PageElements::SetShown(document, L"#scan-report-details-table", threats_ != 0);
    PageElements::SetShown(document, L"#scan-report-details-not-judged", notJudged_ != 0);
    // Both tables are refreshed even when hidden, since both totals may have changed with the
    // report.
    PageElements::RefreshTable(document, L"#scan-report-details-table");
    PageElements::RefreshTable(document, L"#scan-report-details-not-judged");
}

void ScanReportDetails::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                         MarkupFrame::TableRequest& request) {
    if (!table) return;
    // An element that is neither table leaves the request as it came.
    const bool threats = table->Matches(ScanReportDetailsTable);
    if (!threats && !table->Matches(NotJudgedTable)) return;
    const std::uint64_t total = threats ? threats_ : notJudged_;
    request.total = total;
    // Both row numbers are inclusive, hence the 1: rows 0 to 19 make 20.
    const std::uint64_t rows = request.lastRow + 1 - request.firstRow;
    // When the whole list fits, the window starts at the top; an offset left from a longer list
    // would otherwise hide its first rows.
    if (rows >= total) request.offset = 0;
    std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> objects;
    // No more than the list holds from there: a shorter answer than asked reads on (LoadReportPage).
    const std::uint64_t wanted = request.offset < total ? std::min(rows, total - request.offset) : 0;
    // The emission is synchronous, so the slot has filled the local vector before Draw runs. With
    // 45 in the list, 20 rows and offset 40, it asks for 5. At offset 60 nothing is asked for, and
    // the test against the total also keeps the unsigned subtraction from wrapping.
    if (report_ && wanted != 0)
        objectsRequest_(*report_, threats ? Threats : NotJudged, request.offset, wanted, &objects);

    RowWindow::Draw(
        table, request, objects,
        [threats](const boost::intrusive_ptr<MarkupFrame::IElement>& row,
                  const CorvaneServiceKernel::ScannerHistoryInfectedObject& object) {
            // The short form is made from the shown path, not from the raw object path, and the
            // cell gets both.
            const std::wstring path = ScanTexts::ShownPath(object.ObjectPath);
            RowWindow::SetPathCell(row, 0, ScanTexts::ShortPath(path), path);
            if (threats) {
                RowWindow::SetCellText(row, 1, object.ThreatName);
                RowWindow::SetCellText(row, 2, ScanOutcome::StatusWords(object));
            } else {
                RowWindow::SetCellText(row, 1, ScanOutcome::NotJudgedReason(object));
            }
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            // Three is the width of a threat row; a row of the other table has only cells 0 and 1
            // filled.
            for (std::size_t cell = 0; cell < 3; ++cell) RowWindow::SetCellText(row, cell, std::wstring());
        });
}

void ScanReportDetails::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    // Before the first ShowReport there is no id to export, so any click is logged and no download
    // is raised.
    if (!report_)
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::ScanReportDetails::ButtonClick", Logger::LevelError,
                             L"No report id");
    else if (element->Matches(L"#scan-report-details-download-report"))
        downloadClick_(*report_);
    // Reached with or without a report, and after a download click too, so the navigation clicks
    // do not depend on a report being shown.
    BaseView::ButtonClick(element);
}

}  // namespace View
}  // namespace CorvaneDesktop
