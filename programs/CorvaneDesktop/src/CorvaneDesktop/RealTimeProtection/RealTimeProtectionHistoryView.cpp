/*
 * Draws the real-time protection history page: a table filled one window of rows at a time, with
 * ticks, one selected row, two delete buttons and a details pane. The view holds no records: on a
 * redraw TableDataRequest asks its subscribers for the total, then for the window's records, and
 * FillRow asks them for the texts. Ticks go to an SQLite table and the selection to
 * selectedElement_, both by record id, so they outlast rows being refilled with other records.
 * ButtonClick changes both, DeleteElements and ClearTable drop them, and UpdateButtons sets the
 * delete buttons from the ticks and the total.
 */
#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionHistoryView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Shell/RowSelectionStore.h"
#include "CorvaneDesktop/Shell/RowWindow.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The values are positions in the selector list the constructor hands to BaseView: 0 is its first
// selector, 3 its last. An entry added or moved here must be added or moved there too, or a
// subscriber gets another control's clicks.
enum RealTimeProtectionHistoryClicked : std::size_t {
    RealTimeProtectionClicked,
    RealTimeProtectionHistoryBackClicked,
    RealTimeProtectionHistoryDeleteSelectedClicked,
    RealTimeProtectionHistoryDeleteAllClicked
};

const wchar_t* const RealTimeProtectionHistoryTable = L"#real-time-protection-history-table";
const wchar_t* const RealTimeProtectionHistoryRow = L"#real-time-protection-history-table > tr";
const wchar_t* const CheckBox = L"button[type='checkbox']";
const wchar_t* const Details = L"#real-time-protection-history-event-details";
// A row and its check box both carry this attribute with the same record id, so a click on either
// leads to the record without looking at the other.
const char* const ElementId = "element-id";

// The comma expression registers the creator while the program's globals are initialised; the
// constant's own value is simply true.
const bool RealTimeProtectionHistoryViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"RealTimeProtectionHistory", [] { return boost::make_shared<RealTimeProtectionHistory>(); }),
     true);

// The record id an element carries: the whole attribute is a 32-bit number or the element carries none.
std::int32_t ElementIdOf(const boost::intrusive_ptr<MarkupFrame::IElement>& element) {
    // lexical_cast throws unless the whole text is a number in range: "12" gives 12, "12a" throws.
    // Call this inside a try block, as ButtonClick does.
    return boost::lexical_cast<std::int32_t>(element->GetAttribute(ElementId));
}

}  // namespace

RealTimeProtectionHistory::RealTimeProtectionHistory()
    : BaseView(L"RealTimeProtectionHistory.htm",
               {L"#real-time-protection-history-real-time-protection", L"#real-time-protection-history-back",
                L"#real-time-protection-history-delete-selected", L"#real-time-protection-history-delete-all"},
               MarkupFrame::ClickDispatch::EveryMatch) {
    // The primary key allows one row per record id, which lets the INSERT OR REPLACE in
    // ButtonClick overwrite an earlier tick instead of adding a second.
    memoryDataBase_ =
        RowSelectionStore::Open("CorvaneDesktop::View::RealTimeProtectionHistory::CreateMemoryDataBase",
                                "CREATE TABLE IF NOT EXISTS records(id INTEGER PRIMARY KEY,checked INTEGER NOT NULL)");
}

// The selection and the store go before the request signals.
RealTimeProtectionHistory::~RealTimeProtectionHistory() {
    selectedElement_.reset();
    memoryDataBase_.reset();
}

boost::signals2::connection RealTimeProtectionHistory::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection RealTimeProtectionHistory::ConnectRealTimeProtectionClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionClicked, slot);
}
boost::signals2::connection RealTimeProtectionHistory::ConnectBackClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionHistoryBackClicked, slot);
}
boost::signals2::connection RealTimeProtectionHistory::ConnectDeleteSelectedClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionHistoryDeleteSelectedClicked, slot);
}
boost::signals2::connection RealTimeProtectionHistory::ConnectDeleteAllClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionHistoryDeleteAllClicked, slot);
}
boost::signals2::connection RealTimeProtectionHistory::ConnectTotalRecordsCountRequested(const CountSlot& slot) {
    return totalRecordsCountRequested_.connect(slot);
}
boost::signals2::connection RealTimeProtectionHistory::ConnectRecordsRequested(const RecordsSlot& slot) {
    return recordsRequested_.connect(slot);
}
boost::signals2::connection RealTimeProtectionHistory::ConnectRowTextRequested(const RowTextSlot& slot) {
    return rowTextRequested_.connect(slot);
}
boost::signals2::connection RealTimeProtectionHistory::ConnectRowSelected(const RowSlot& slot) {
    return rowSelected_.connect(slot);
}
boost::signals2::connection RealTimeProtectionHistory::ConnectSelectionCleared(const Slot& slot) {
    return selectionCleared_.connect(slot);
}

// Tells three cases apart by what the element itself matches: a check box changes a tick, a table
// row changes the selection, and the rest goes to BaseView, which serves the ConnectClicked
// subscribers.
void RealTimeProtectionHistory::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    const char* const function = "CorvaneDesktop::View::RealTimeProtectionHistory::ButtonClick";
    if (element->Matches(CheckBox)) {
        try {
            // A check box inside a row has toggled by the time its click is reported: this is the new state.
            const std::int32_t id = ElementIdOf(element);
            const bool checked = element->IsChecked();
            if (!memoryDataBase_) throw std::runtime_error("no tick store");
            sqlitepp::statement insert(*memoryDataBase_);
            // Unticking stores 0 and leaves the row in place, so the queries for ticked records
            // must filter on checked and not just count rows.
            insert << "INSERT OR REPLACE INTO records(id, checked) values(:id, :checked)", sqlitepp::use(id),
                sqlitepp::use(checked);
            insert.exec();
        } catch (const std::exception& error) {
            RowSelectionStore::LogError(function, error);
        }
        UpdateButtons();
    } else if (element->Matches(RealTimeProtectionHistoryRow)) {
        try {
            const std::int32_t id = ElementIdOf(element);
            // With 7 selected and 9 clicked, row 9 gains the attribute, row 7 loses it and 9 is
            // remembered. Clicking 7 again skips the removal, so its mark stays. Either row may be
            // absent from the page, hence the null tests.
            if (const boost::intrusive_ptr<MarkupFrame::IElement> row = GetRow(id))
                row->SetAttribute("selected", std::wstring());
            if (selectedElement_ && *selectedElement_ != id)
                if (const boost::intrusive_ptr<MarkupFrame::IElement> row = GetRow(*selectedElement_))
                    row->RemoveAttribute("selected");
            selectedElement_ = id;
        } catch (const std::exception& error) {
            RowSelectionStore::LogError(function, error);
            return;
        }
        // Raised outside the try block, so an exception from a subscriber is not logged as a bad
        // row id. A click on the row already selected raises it again.
        rowSelected_(*selectedElement_);
    } else {
        BaseView::ButtonClick(element);
    }
}

void RealTimeProtectionHistory::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                                 MarkupFrame::TableRequest& request) {
    if (!table || !table->Matches(RealTimeProtectionHistoryTable)) return;
    // Starts at zero so that the page counts as empty when no subscriber writes a total.
    std::uint64_t count = 0;
    totalRecordsCountRequested_(&count);
    request.total = count;
    const std::uint64_t rows = RowWindow::Fit(request, count);
    std::vector<CorvaneRealTimeProtectionHistory::Record> records;
    // No records are requested from an empty history. Ticks and selection are dropped instead,
    // since the records they name are gone; Draw still runs, with an empty list.
    if (count != 0)
        recordsRequested_(request.offset, rows, &records);
    else
        ClearTable();
    // A block longer than asked for shows no more than the window.
    if (records.size() > rows) records.resize(rows);
    RowWindow::Draw(
        table, request, records,
        [this](const boost::intrusive_ptr<MarkupFrame::IElement>& row,
               const CorvaneRealTimeProtectionHistory::Record& record) {
            // Row elements can hold another record after a redraw, so the mark is removed as
            // explicitly as it is set; otherwise it would stay at a position instead of following
            // its record.
            if (selectedElement_ && *selectedElement_ == record.Id)
                row->SetAttribute("selected", std::wstring());
            else
                row->RemoveAttribute("selected");
            FillRow(row, record);
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            row->RemoveAttribute("selected");
            // Without its id an emptied row can no longer be found by GetRow or taken for the
            // record it showed before.
            row->RemoveAttribute(ElementId);
            if (const boost::intrusive_ptr<MarkupFrame::IElement> box = row->QuerySelector(L"button")) {
                box->SetChecked(false);
                box->RemoveAttribute(ElementId);
            }
            RowWindow::SetCellText(row, 1, std::wstring());
            RowWindow::SetCellText(row, 2, std::wstring());
        });
    // Comes last because the total may have changed and ClearTable may have removed the ticks. It
    // asks for the total once more by itself.
    UpdateButtons();
}

void RealTimeProtectionHistory::FillRow(const boost::intrusive_ptr<MarkupFrame::IElement>& row,
                                        const CorvaneRealTimeProtectionHistory::Record& record) {
    const std::wstring id = std::to_wstring(record.Id);
    // The tick is read back from the store, as the box may still show the state of the record this
    // row held earlier.
    const bool checked =
        RowSelectionStore::Checked(memoryDataBase_, "SELECT checked FROM records where id=:id", record.Id);
    if (const boost::intrusive_ptr<MarkupFrame::IElement> box = row->QuerySelector(L"button")) {
        box->SetChecked(checked);
        box->SetAttribute(ElementId, id);
    }
    std::wstring subject;
    std::wstring time;
    rowTextRequested_(record, &subject, &time);
    row->SetAttribute(ElementId, id);
    RowWindow::SetCellText(row, 1, subject);
    RowWindow::SetCellText(row, 2, time);
}

// Sets the page's "empty" mark and both delete buttons. With 40 records and no ticks, "empty" is
// 0, deleting the selected ones is off and deleting all is on.
void RealTimeProtectionHistory::UpdateButtons() {
    std::uint64_t total = 0;
    totalRecordsCountRequested_(&total);
    std::uint64_t ticked = 0;
    try {
        if (!memoryDataBase_) throw std::runtime_error("no tick store");
        sqlitepp::statement select(*memoryDataBase_);
        // An aggregate without GROUP BY yields exactly one row, so a single exec fills the
        // variable. Ticks on records outside the drawn window count too.
        select << "SELECT COUNT(*) FROM records WHERE checked=1", sqlitepp::into(ticked);
        select.exec();
    } catch (const std::exception& error) {
        // Both buttons keep their state.
        RowSelectionStore::LogError("CorvaneDesktop::View::RealTimeProtectionHistory::UpdateButtons", error);
        return;
    }
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    // An empty history says so in words, in place of an empty table and details pane.
    if (document)
        if (const boost::intrusive_ptr<MarkupFrame::IElement> page =
                document->QuerySelector(L"#real-time-protection-history"))
            page->SetAttribute("empty", total == 0 ? L"1" : L"0");
    standings_.Enable(document, L"real-time-protection-history-delete-selected", ticked != 0);
    standings_.Enable(document, L"real-time-protection-history-delete-all", total != 0);
}

// Refusals go to the same standings_ object as the Enable calls in UpdateButtons, so both kinds of
// state for a control meet in one place.
void RealTimeProtectionHistory::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

void RealTimeProtectionHistory::GetSelectedElements(std::vector<std::int32_t>& ids) {
    try {
        if (!memoryDataBase_) throw std::runtime_error("no tick store");
        std::int32_t id = 0;
        sqlitepp::statement select(*memoryDataBase_);
        // Each exec steps to the next ticked record and writes its id into the bound variable,
        // until it returns false. The ids are appended; what the caller's vector already held
        // stays.
        select << "SELECT id FROM records WHERE checked = 1", sqlitepp::into(id);
        while (select.exec()) ids.push_back(id);
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::RealTimeProtectionHistory::GetSelectedElements", error);
    }
}

// Forgets the ticks and, where it is among the ids, the selection. It neither deletes records from
// the history nor redraws the table. An id that was never ticked matches no row and changes
// nothing.
void RealTimeProtectionHistory::DeleteElements(const std::vector<std::int32_t>& ids) {
    try {
        for (const std::int32_t id : ids) {
            if (selectedElement_ && *selectedElement_ == id) ClearSelection();
            if (!memoryDataBase_) throw std::runtime_error("no tick store");
            sqlitepp::statement remove(*memoryDataBase_);
            remove << "DELETE FROM records WHERE id=:id", sqlitepp::use(id);
            remove.exec();
        }
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::RealTimeProtectionHistory::DeleteElements", error);
    }
}

void RealTimeProtectionHistory::ClearTable() {
    try {
        if (!memoryDataBase_) throw std::runtime_error("no tick store");
        memoryDataBase_->exec("DELETE FROM records");
    } catch (const std::exception& error) {
        // The tick marks and the selection stay.
        RowSelectionStore::LogError("CorvaneDesktop::View::RealTimeProtectionHistory::ClearTable", error);
        return;
    }
    // Reached only once the ticks are gone, so a failed delete leaves ticks and selection as they
    // were together.
    ClearSelection();
}

void RealTimeProtectionHistory::ClearSelection() {
    // Returning early keeps selectionCleared_ to real changes; repeated redraws of an empty
    // history would otherwise raise it each time.
    if (!selectedElement_) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> row = GetRow(*selectedElement_))
        row->RemoveAttribute("selected");
    // The row had to be looked up before this, as the id is lost here. The signal follows the
    // reset, so a subscriber calling SelectedElement() already finds none.
    selectedElement_.reset();
    selectionCleared_();
}

boost::intrusive_ptr<MarkupFrame::IElement> RealTimeProtectionHistory::GetRow(std::int32_t id) {
    try {
        const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
        if (!document) return nullptr;
        // For id 12 the selector is tr[element-id="12"]. The tr matters, because the check box
        // inside carries the same id. Null means no such row is on the page, which callers must
        // expect.
        return document->QuerySelector(L"tr[element-id=\"" + std::to_wstring(id) + L"\"]");
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::RealTimeProtectionHistory::GetRow", error);
        return nullptr;
    }
}

void RealTimeProtectionHistory::SetEventDetails(const std::wstring& text) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    // Without a document the text is dropped, not kept for later.
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> pane = document->QuerySelector(Details))
        pane->SetValue(text);
}

void RealTimeProtectionHistory::RefreshTable() {
    MarkupFrame::Detail::PageElements::RefreshTable(Document(), RealTimeProtectionHistoryTable);
}

}  // namespace View
}  // namespace CorvaneDesktop
