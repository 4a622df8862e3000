/*
 * Shows the list of past scan reports a window at a time and remembers which rows are checked. A
 * table request runs through TableDataRequest, which raises the count, reports and result signals
 * and draws what the slots wrote back, so a list without connected slots stays empty. A click on a
 * row stores its check mark under the report id, and a click on its button raises the report
 * signal. Deleting starts outside: the ids come from GetSelectedReports, and DeleteReports or
 * DeleteAllReports then drops the marks and refreshes the table. UpdateButtons follows both the
 * last total and the stored marks.
 */
#include "CorvaneDesktop/Scan/ScanReportListView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/ScanType.h"
#include "CorvaneDesktop/Shell/RowSelectionStore.h"
#include "CorvaneDesktop/Shell/RowWindow.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/ITableElement.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/make_shared.hpp>

#include <stdexcept>

namespace CorvaneDesktop {
namespace View {

namespace {

// Each value is the position of its selector in the list the constructor hands to BaseView, so the
// two must change in the same order.
enum ScanReportListClicked : std::size_t {
    ScanReportListScanComputerClicked,
    ScanReportListBackClicked,
    ScanReportListDeleteAllClicked,
    ScanReportListDeleteSelectedClicked
};

const wchar_t* const ScanReportListTable = L"#scan-report-list-table table";
const wchar_t* const ScanReportListRow = L"#scan-report-list-table table > tr";
// The row selector matches the row element itself, so a click on this button fails that test in
// ButtonClick and opens the report without touching the check mark.
const wchar_t* const ScanReportListRowButton = L"#scan-report-list-table table tr td button";

// A row's report id; a text that is no decimal number throws.
std::uint64_t ReportId(const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
    // The digits are tested first because stoull alone is more lenient: it would read "12x" as 12
    // and wrap "-1" to the largest value. The empty text needs its own test, since
    // find_first_not_of finds nothing wrong in it.
    const std::wstring text = row->GetAttribute("id");
    if (text.empty() || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        throw std::invalid_argument("not a report id: \"" + StringHelper::ToNarrow(text) + "\"");
    // A number beyond 64 bits throws std::out_of_range, which the callers catch together with the
    // exception above.
    return std::stoull(text);
}

// The comma operator makes the constant true whatever RegisterView returns; the constant exists so
// that the registration runs during static initialization. The lambda makes a new page on each
// call.
const bool ScanReportListViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                               L"ScanReportList", [] { return boost::make_shared<ScanReportList>(); }),
                                           true);

}  // namespace

ScanReportList::ScanReportList()
    : BaseView(L"ScanReportList.htm",
               {L"#scan-report-list-scan-computer", L"#scan-report-list-back", L"#scan-report-list-delete-all",
                L"#scan-report-list-delete-selected"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

// The store goes before the request signals.
ScanReportList::~ScanReportList() { store_.reset(); }

// This overload only connects a slot; the one without arguments is the page's own step that opens
// the store.
boost::signals2::connection ScanReportList::Ready(const Slot& slot) { return ConnectLoaded(slot); }
boost::signals2::connection ScanReportList::ScanComputerClick(const Slot& slot) {
    return ConnectClicked(ScanReportListScanComputerClicked, slot);
}
boost::signals2::connection ScanReportList::BackClick(const Slot& slot) {
    return ConnectClicked(ScanReportListBackClicked, slot);
}
boost::signals2::connection ScanReportList::DeleteAllClick(const Slot& slot) {
    return ConnectClicked(ScanReportListDeleteAllClicked, slot);
}
boost::signals2::connection ScanReportList::DeleteSelectedClick(const Slot& slot) {
    return ConnectClicked(ScanReportListDeleteSelectedClicked, slot);
}
// The slot answers by writing through the pointer it is given. Without a slot the caller's 0
// stands and the list counts as empty.
boost::signals2::connection ScanReportList::ReportsCountRequest(const CountSlot& slot) {
    return countRequest_.connect(slot);
}
boost::signals2::connection ScanReportList::ReportsRequest(const ReportsSlot& slot) {
    return reportsRequest_.connect(slot);
}
boost::signals2::connection ScanReportList::ResultRequest(const ResultSlot& slot) {
    return resultRequest_.connect(slot);
}
boost::signals2::connection ScanReportList::ReportClick(const ReportSlot& slot) { return reportClick_.connect(slot); }

void ScanReportList::Ready() {
    // The primary key allows one row per report. The store opens before the base class runs its
    // part of Ready, so anything that part sets off already finds it.
    store_ = RowSelectionStore::Open(
        "CorvaneDesktop::View::ScanReportList::Ready",
        "create table if not exists noname(id integer primary key not null, checked integer not null)");
    BaseView::Ready();
}

// Handles the clicks inside the table by the element's selector, then passes every element to the
// base class, the page's four fixed buttons among them.
void ScanReportList::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    const char* const function = "CorvaneDesktop::View::ScanReportList::ButtonClick";
    if (element->Matches(ScanReportListRow)) {
        try {
            // The page model has toggled the row's check mark before it reports the click.
            const std::uint64_t id = ReportId(element);
            // The mark is read from the page, not flipped in the store, so the two cannot drift
            // apart. "Insert or replace" keeps one row per id: checking report 17 and unchecking
            // it leaves the single row (17, 0), not two rows.
            const bool checked = element->IsChecked();
            if (store_) {
                sqlitepp::statement insert(*store_);
                insert << "insert or replace into noname(id, checked) values(:id, :checked)", sqlitepp::use(id),
                    sqlitepp::use(checked);
                insert.exec();
            }
        } catch (const std::exception& error) {
            RowSelectionStore::LogError(function, error);
        }
        // Runs after a failed write too, so the buttons follow what the store holds and not what
        // the page shows.
        UpdateButtons();
    } else if (element->Matches(ScanReportListRowButton)) {
        // The button sits three levels below its row.
        boost::intrusive_ptr<MarkupFrame::IElement> row = element;
        // The climb stops early at an element without a parent, and the click then opens nothing.
        for (int level = 0; level < 3 && row; ++level) row = row->Parent();
        if (row) {
            try {
                // The slots run inside this try as well, so a std::exception from one of them is
                // logged here and the base class still gets the click.
                reportClick_(ReportId(row));
            } catch (const std::exception& error) {
                RowSelectionStore::LogError(function, error);
            }
        }
    }
    BaseView::ButtonClick(element);
}

void ScanReportList::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                      MarkupFrame::TableRequest& request) {
    // A request from another table is left untouched for whoever answers it.
    if (!table || !table->Matches(ScanReportListTable)) return;
    std::uint64_t total = 0;
    countRequest_(&total);
    request.total = total;
    const std::uint64_t rows = RowWindow::Fit(request, total);
    // Kept for UpdateButtons, which has no request to read the total from.
    total_.exchange(total);
    std::vector<CorvaneServiceKernel::ScannerHistoryReport> reports;
    // With no reports the second signal is not raised, and Draw gets an empty list.
    if (total != 0) reportsRequest_(request.offset, rows, &reports);
    RowWindow::Draw(
        table, request, reports,
        [this](const boost::intrusive_ptr<MarkupFrame::IElement>& row,
               const CorvaneServiceKernel::ScannerHistoryReport& report) {
            // This attribute is what ReportId parses on a click: report 17 is written as "17" and
            // read back as 17.
            row->SetAttribute("id", std::to_wstring(report.Id));
            // A row the store cannot answer for is drawn unchecked.
            row->SetChecked(RowSelectionStore::Checked(store_, "select checked from noname where id=:id", report.Id));
            RowWindow::SetCellText(row, 0, CorvaneDesktop::ScanType::ToString(report.ScanType));
            RowWindow::SetCellText(row, 1, StringHelper::LocalTimeText(report.StartTime));
            // Starts empty for each row, so a report no slot answers for shows a blank cell and
            // not its neighbour's result.
            std::wstring result;
            resultRequest_(report, &result);
            RowWindow::SetCellText(row, 2, result);
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            // A row without a report loses its mark and id along with its text; otherwise a blank
            // row could still stand for the report it showed before.
            row->SetChecked(false);
            row->RemoveAttribute("id");
            RowWindow::SetCellText(row, 0, std::wstring());
            RowWindow::SetCellText(row, 1, std::wstring());
            RowWindow::SetCellText(row, 2, std::wstring());
        });
    UpdateButtons();
}

// Works from the total of the last table request, so a deletion shows here only once the refreshed
// table has asked for the count again. With 3 reports and none checked, "empty" is 0, "delete all"
// is on and "delete selected" is off.
void ScanReportList::UpdateButtons() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    // A list without reports says so in words, in place of a table of headers alone.
    if (document)
        if (const boost::intrusive_ptr<MarkupFrame::IElement> page = document->QuerySelector(L"#scan-report-list"))
            page->SetAttribute("empty", total_.load() == 0 ? L"1" : L"0");
    standings_.Enable(document, L"scan-report-list-delete-all", total_.load() != 0);
    // Counts the marks of the whole store, so a report checked on another page of the table keeps
    // the button on.
    const std::uint64_t checked =
        RowSelectionStore::CheckedCount(store_, "CorvaneDesktop::View::ScanReportList::UpdateButtons");
    standings_.Enable(document, L"scan-report-list-delete-selected", checked != 0);
}

// Appends to the vector without clearing it. If reading fails midway, the ids read so far stay in
// it. Unchecked reports may have rows too, with 0, hence the condition on checked.
void ScanReportList::GetSelectedReports(std::vector<std::uint64_t>& ids) {
    if (!store_) return;
    try {
        std::uint64_t id = 0;
        sqlitepp::statement select(*store_);
        select << "select id from noname where checked=1", sqlitepp::into(id);
        while (select.exec()) ids.push_back(id);
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::ScanReportList::GetSelectedReports", error);
    }
}

void ScanReportList::RefreshTable() {
    MarkupFrame::Detail::PageElements::RefreshTable(Document(), ScanReportListTable);
}

// Only forgets the marks of these reports; it asks no one to delete the reports themselves. The
// marks go before the refresh, because a mark left behind would still be counted and keep "delete
// selected" on for a report that is gone.
void ScanReportList::DeleteReports(const std::vector<std::uint64_t>& ids) {
    if (store_) {
        const auto forget = [this](std::uint64_t id) {
            try {
                sqlitepp::statement remove(*store_);
                remove << "delete from noname where id=:id", sqlitepp::use(id);
                remove.exec();
            } catch (const std::exception& error) {
                RowSelectionStore::LogError(
                    "CorvaneDesktop::View::ScanReportList::DeleteReports::<lambda_1>::operator ()", error);
            }
        };
        // Each id has its own try inside the lambda, so with ids 4, 5 and 6 a failure on 5 is
        // logged and 6 is still forgotten.
        for (const std::uint64_t id : ids) forget(id);
    }
    RefreshTable();
}

void ScanReportList::DeleteAllReports() {
    if (store_) {
        try {
            store_->exec("delete from noname");
        } catch (const std::exception& error) {
            RowSelectionStore::LogError("CorvaneDesktop::View::ScanReportList::DeleteAllReports", error);
        }
    }
    // The table is refreshed even when there is no store or clearing it failed.
    RefreshTable();
}

// Refusals go to the same object through which UpdateButtons enables the delete buttons, so both
// are settled in one place.
void ScanReportList::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void ScanReportList::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop
