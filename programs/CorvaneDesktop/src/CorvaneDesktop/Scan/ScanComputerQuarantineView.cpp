/*
 * Draws the quarantine table one window of rows at a time and keeps the check marks in an SQL
 * table keyed by record id. A click on a row writes its mark, path and threat to that store, and a
 * redraw reads the mark back. The selection getters query the store and not the page, so checked
 * records outside the drawn window are included. Counts and records come from whoever is connected
 * to the two request signals. The store exists only once Ready has run, and the getters and
 * removers do nothing without it.
 */
#include "CorvaneDesktop/Scan/ScanComputerQuarantineView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "CorvaneDesktop/Shell/RowSelectionStore.h"
#include "CorvaneDesktop/Shell/RowWindow.h"
#include "MarkupFrame/IElement.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/make_shared.hpp>

#include <limits>

namespace CorvaneDesktop {
namespace View {

namespace {

// The values are positions in the selector list given to BaseView in the constructor, so both must
// keep the same order: RestoreClicked is 2, and the third selector is the restore button.
// Inserting an entry in one alone would connect handlers to the wrong button.
enum ScanComputerQuarantineClicked : std::size_t {
    ScanComputerQuarantineScanComputerClicked,
    ScanComputerQuarantineBackClicked,
    RestoreClicked,
    DeleteClicked,
    ScanComputerQuarantineDeleteAllClicked
};

// The first selector recognizes the table in TableDataRequest, the second one of its rows in
// ButtonClick.
const wchar_t* const ScanComputerQuarantineTable = L"#scan-computer-quarantine-table table";
const wchar_t* const ScanComputerQuarantineRow = L"#scan-computer-quarantine-table table > tr";
// Registers the view during static initialization, with a function that makes a new view on each
// call.
const bool ScanComputerQuarantineViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"ScanComputerQuarantine", [] { return boost::make_shared<ScanComputerQuarantine>(); }),
     true);

}  // namespace

ScanComputerQuarantine::ScanComputerQuarantine()
    : BaseView(L"ScanComputerQuarantine.htm",
               {L"#scan-computer-quarantine-scan-computer", L"#scan-computer-quarantine-back",
                L"#scan-computer-quarantine-restore", L"#scan-computer-quarantine-delete",
                L"#scan-computer-quarantine-delete-all"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

// The store goes before the request signals.
ScanComputerQuarantine::~ScanComputerQuarantine() { store_.reset(); }

boost::signals2::connection ScanComputerQuarantine::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection ScanComputerQuarantine::ScanComputerClick(const Slot& slot) {
    return ConnectClicked(ScanComputerQuarantineScanComputerClicked, slot);
}
boost::signals2::connection ScanComputerQuarantine::BackClick(const Slot& slot) {
    return ConnectClicked(ScanComputerQuarantineBackClicked, slot);
}
boost::signals2::connection ScanComputerQuarantine::RestoreClick(const Slot& slot) {
    return ConnectClicked(RestoreClicked, slot);
}
boost::signals2::connection ScanComputerQuarantine::DeleteClick(const Slot& slot) {
    return ConnectClicked(DeleteClicked, slot);
}
boost::signals2::connection ScanComputerQuarantine::DeleteAllClick(const Slot& slot) {
    return ConnectClicked(ScanComputerQuarantineDeleteAllClicked, slot);
}
// Both request signals are emitted from TableDataRequest, which reads the answer as soon as the
// emission returns; a slot that answered later would be too late.
boost::signals2::connection ScanComputerQuarantine::RecordsCountRequest(const CountSlot& slot) {
    return countRequest_.connect(slot);
}
boost::signals2::connection ScanComputerQuarantine::RecordsRequest(const RecordsSlot& slot) {
    return recordsRequest_.connect(slot);
}

void ScanComputerQuarantine::Ready() {
    // The primary key on guid gives each record at most one row, which the insert or replace in
    // ButtonClick relies on.
    store_ = RowSelectionStore::Open(
        "CorvaneDesktop::View::ScanComputerQuarantine::Ready",
        "create table if not exists noname (guid text primary key not null, path text not null, threat text not null "
        "default '', checked integer not null)");
    // Comes after the store is opened, so that whatever the base sets off here already finds it.
    BaseView::Ready();
}

void ScanComputerQuarantine::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    if (element->Matches(ScanComputerQuarantineRow) && store_) {
        try {
            // The page model has toggled the row's check mark before it reports the click.
            const boost::intrusive_ptr<MarkupFrame::IElement> threatCell = element->Child(0);
            // Cells 0 and 1 are threat and path, in the order TableDataRequest writes them. A
            // missing cell is stored as empty text, because neither column accepts null.
            const boost::intrusive_ptr<MarkupFrame::IElement> pathCell = element->Child(1);
            const bool checked = element->IsChecked();
            sqlitepp::statement insert(*store_);
            // Unchecking overwrites the record's row and does not delete it: a row checked and
            // then unchecked stays once, with checked at 0, and the selection queries pass over
            // it.
            insert << "insert or replace into noname(guid, path, threat, checked) values(:guid, :path, :threat, "
                      ":checked)",
                sqlitepp::use(element->GetAttribute("guid")),
                sqlitepp::use(pathCell ? pathCell->GetText() : std::wstring()),
                sqlitepp::use(threatCell ? threatCell->GetText() : std::wstring()), sqlitepp::use(checked);
            insert.exec();
        } catch (const std::exception& error) {
            RowSelectionStore::LogError("CorvaneDesktop::View::ScanComputerQuarantine::ButtonClick", error);
        }
        // Runs after a failed write too, so the buttons follow what the store holds and not what
        // the click meant to store.
        UpdateButtons();
    }
    // Rows are passed on to the base as well as buttons; the return above is for a null element
    // only.
    BaseView::ButtonClick(element);
}

void ScanComputerQuarantine::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                              MarkupFrame::TableRequest& request) {
    // Requests for any other table are left unanswered.
    if (!table || !table->Matches(ScanComputerQuarantineTable)) return;
    // A count that did not come (the call failed) leaves this value: the list is then not said to be empty.
    constexpr std::uint64_t Unanswered = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t total = Unanswered;
    countRequest_(&total);
    // An unanswered count becomes 0 with the empty notice hidden, a reported 0 shows the notice,
    // and a reported 5 hides it and goes on to ask for records.
    const bool counted = total != Unanswered;
    if (!counted) total = 0;
    PageElement(Document(), L"#scan-computer-quarantine-empty").Show(counted && total == 0);
    request.total = total;
    // Kept for UpdateButtons, which also runs on clicks, when no request is at hand to give the
    // total.
    total_.store(total);
    const std::uint64_t rows = RowWindow::Fit(request, total);
    // Stays empty when the total is 0, as no records are asked for then.
    std::vector<CorvaneServiceKernel::QuarantineRecord> records;
    if (total != 0)
        recordsRequest_(static_cast<std::uint32_t>(request.offset), static_cast<std::uint32_t>(rows), &records);
    // The first function fills a row from its record, the second blanks a row that has none.
    RowWindow::Draw(
        table, request, records,
        [this](const boost::intrusive_ptr<MarkupFrame::IElement>& row,
               const CorvaneServiceKernel::QuarantineRecord& record) {
            // ButtonClick reads this attribute back as the key under which the row's mark is
            // stored.
            row->SetAttribute("guid", record.Id);
            // A row the store cannot answer for is drawn unchecked.
            row->SetChecked(
                RowSelectionStore::Checked(store_, "select checked from noname where guid=:guid", record.Id));
            RowWindow::SetCellText(row, 0, record.ThreatName);
            RowWindow::SetCellText(row, 1, ScanTexts::ShownPath(record.Path));
            RowWindow::SetCellText(row, 2, ScanTexts::QuarantineDate(record.QuarantineTime));
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            // Clears all that an earlier record may have left in the row: the mark, the key and
            // the three texts.
            row->SetChecked(false);
            row->RemoveAttribute("guid");
            RowWindow::SetCellText(row, 0, std::wstring());
            RowWindow::SetCellText(row, 1, std::wstring());
            RowWindow::SetCellText(row, 2, std::wstring());
        });
    // Comes after total_ has been stored, since the delete-all button depends on it.
    UpdateButtons();
}

// Restore and delete follow the number of checked records in the store, delete-all follows the
// total. With 12 records and none checked, the first two are disabled while delete-all has
// something to act on.
void ScanComputerQuarantine::UpdateButtons() {
    const std::uint64_t checked =
        RowSelectionStore::CheckedCount(store_, "CorvaneDesktop::View::ScanComputerQuarantine::UpdateButtons");
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    MarkupFrame::Detail::PageElements::SetDisabled(
        document, L"#scan-computer-quarantine-restore, #scan-computer-quarantine-delete", checked == 0);
    // Goes through standings_, which also receives this control's refusal, and not straight to the
    // page element as for the two buttons above.
    standings_.Enable(document, L"scan-computer-quarantine-delete-all", total_.load() != 0);
}

// Appends id and path of each checked record without clearing the vector first.
void ScanComputerQuarantine::GetSelectedRecords(std::vector<std::pair<std::wstring, std::wstring>>& records) {
    if (!store_) return;
    try {
        std::wstring guid;
        std::wstring path;
        sqlitepp::statement select(*store_);
        // Each exec that finds a row overwrites the two bound variables, so their values are
        // copied into the vector before the next step; the loop ends when no row is left.
        select << "select guid, path from noname where checked=1", sqlitepp::into(guid), sqlitepp::into(path);
        while (select.exec()) records.emplace_back(guid, path);
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::ScanComputerQuarantine::GetSelectedRecords", error);
    }
}

// The same selection with ids alone, which is all a deletion needs.
void ScanComputerQuarantine::GetSelectedRecords(std::vector<std::wstring>& ids) {
    if (!store_) return;
    try {
        std::wstring guid;
        sqlitepp::statement select(*store_);
        select << "select guid from noname where checked=1", sqlitepp::into(guid);
        while (select.exec()) ids.push_back(guid);
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::ScanComputerQuarantine::GetSelectedRecords", error);
    }
}

// Checked rows with threats B, A, A and an empty one give A, B: each name once, sorted, without
// the empty one. The presenter takes an empty result as nothing to warn about.
void ScanComputerQuarantine::GetSelectedThreats(std::vector<std::wstring>& threats) {
    if (!store_) return;
    try {
        std::wstring threat;
        sqlitepp::statement select(*store_);
        select << "select distinct threat from noname where checked=1 and threat<>'' order by threat",
            sqlitepp::into(threat);
        while (select.exec()) threats.push_back(threat);
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::ScanComputerQuarantine::GetSelectedThreats", error);
    }
}

void ScanComputerQuarantine::RemoveRecords(const std::vector<std::wstring>& ids) {
    if (!store_) return;
    // Each id has its own try block, so a failed delete is logged and the remaining ids are still
    // handled. An id whose row was never clicked has no entry, and its delete simply matches
    // nothing.
    const auto forget = [this](const std::wstring& guid) {
        try {
            sqlitepp::statement remove(*store_);
            remove << "delete from noname where guid=:guid", sqlitepp::use(guid);
            remove.exec();
        } catch (const std::exception& error) {
            RowSelectionStore::LogError(
                "CorvaneDesktop::View::ScanComputerQuarantine::RemoveRecords::<lambda_1>::operator ()", error);
        }
    };
    for (const std::wstring& guid : ids) forget(guid);
}

// Empties the store only; the rows on the page stay as drawn until the table is refreshed.
void ScanComputerQuarantine::RemoveAllRecords() {
    if (!store_) return;
    try {
        store_->exec("delete from noname");
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::ScanComputerQuarantine::RemoveAllRecords", error);
    }
}

// Separate from the removals, so that the presenter can wait for the new count before the table is
// drawn again.
void ScanComputerQuarantine::RefreshTable() {
    MarkupFrame::Detail::PageElements::RefreshTable(Document(), L"#scan-computer-quarantine-table");
}

void ScanComputerQuarantine::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

// The control is named without the leading #, as in UpdateButtons, so that the refusal and the
// enabled state meet on the same control.
void ScanComputerQuarantine::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop
