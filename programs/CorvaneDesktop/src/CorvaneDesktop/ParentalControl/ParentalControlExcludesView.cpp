/*
 * Shows a preset's excluded addresses as a table whose ticks outlive the rows on screen. Records
 * come from subscribers of two signals, one giving the count and one a window of rows, while ticks
 * are kept in the store that the constructor opens. Clicks and select-all write ticks, drawing a
 * row reads its tick back, and the remove button and select-all row are then set from the stored
 * ticks. The ticks listed and counted are those of the current preset id, so that id has to be set
 * before the table is used.
 */
#include "CorvaneDesktop/ParentalControl/ParentalControlExcludesView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Shell/RowSelectionStore.h"
#include "CorvaneDesktop/Shell/RowWindow.h"
#include "MarkupFrame/IDocument.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/make_shared.hpp>

#include <stdexcept>

namespace CorvaneDesktop {
namespace View {

namespace {

// The values index the selector list given to BaseView in the constructor, so both must keep the
// same order: RemoveUrl is 5 and stands for the sixth selector.
enum ParentalControlExcludesClicked : std::size_t {
    ParentalControlExcludesWebProtection,
    ParentalControlExcludesParentalControlSettings,
    ParentalControlExcludesManageParentalControl,
    ParentalControlExcludesBack,
    ParentalControlExcludesAddUrl,
    RemoveUrl
};

const wchar_t* const Holder = L"#parental-control-excludes-table";
const wchar_t* const ParentalControlExcludesTableSelector = L"#parental-control-excludes-table table";
const wchar_t* const ParentalControlExcludesRowSelector = L"#parental-control-excludes-table table > tr";
const wchar_t* const SelectAllRow = L"#parental-control-excludes-select-all";
// The id is the table's primary key, so a second tick of the same record replaces its row, preset
// id included, instead of adding another.
const char* const InsertTick =
    "insert or replace into exclude_urls(id, preset_id, checked) values(:id, :preset_id, :checked)";
// How many records select-all asks for at a time.
const std::uint64_t SelectAllPage = 100;

// Initialising this constant registers the view during static initialisation; the comma expression
// discards the call's result and yields true.
const bool ParentalControlExcludesViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"ParentalControlExcludes", [] { return boost::make_shared<ParentalControlExcludes>(); }),
     true);

// Joins adjacent literals at compile time, so the argument must itself be a string literal.
#define CORVANE_VIEW_FUNCTION(name) "CorvaneDesktop::View::ParentalControlExcludes::" name

// A template because select-all passes a numeric id and a row click passes the id attribute's
// text. SQLite turns text such as "42" into the integer 42 for the INTEGER key, so both reach the
// same row. Failures are thrown to the caller, which logs them.
template <class Id>
void StoreTick(sqlitepp::session& store, const Id& id, const std::wstring& presetId, bool checked) {
    std::int64_t value = checked ? 1 : 0;
    sqlitepp::statement insert(store);
    insert << InsertTick, sqlitepp::use(id), sqlitepp::use(presetId), sqlitepp::use(value);
    insert.exec();
}

}  // namespace

ParentalControlExcludes::ParentalControlExcludes()
    : BaseView(L"ParentalControlExcludes.htm",
               {L"#parental-control-excludes-web-protection", L"#parental-control-excludes-parental-control-settings",
                L"#parental-control-excludes-manage-parental-control", L"#parental-control-excludes-back",
                L"#parental-control-excludes-add-url", L"#parental-control-excludes-remove-url"},
               MarkupFrame::ClickDispatch::EveryMatch),
      store_(RowSelectionStore::Open(CORVANE_VIEW_FUNCTION("CreateMemoryDataBase"),
                                     "CREATE TABLE IF NOT EXISTS exclude_urls (id INTEGER PRIMARY KEY,preset_id TEXT "
                                     "NOT NULL,checked INTEGER NOT NULL)")) {}

boost::signals2::connection ParentalControlExcludes::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection ParentalControlExcludes::ConnectWebProtectionClicked(const Slot& slot) {
    return ConnectClicked(ParentalControlExcludesWebProtection, slot);
}
boost::signals2::connection ParentalControlExcludes::ConnectParentalControlSettingsClicked(const Slot& slot) {
    return ConnectClicked(ParentalControlExcludesParentalControlSettings, slot);
}
boost::signals2::connection ParentalControlExcludes::ConnectManageParentalControlClicked(const Slot& slot) {
    return ConnectClicked(ParentalControlExcludesManageParentalControl, slot);
}
boost::signals2::connection ParentalControlExcludes::ConnectBackClicked(const Slot& slot) {
    return ConnectClicked(ParentalControlExcludesBack, slot);
}
boost::signals2::connection ParentalControlExcludes::ConnectAddUrlClicked(const Slot& slot) {
    return ConnectClicked(ParentalControlExcludesAddUrl, slot);
}
boost::signals2::connection ParentalControlExcludes::ConnectRemoveUrlClicked(const Slot& slot) {
    return ConnectClicked(RemoveUrl, slot);
}
boost::signals2::connection ParentalControlExcludes::ConnectCountRequested(const CountSlot& slot) {
    return countRequested_.connect(slot);
}
boost::signals2::connection ParentalControlExcludes::ConnectRowsRequested(const RowsSlot& slot) {
    return rowsRequested_.connect(slot);
}

// The signal runs its slots before returning, and they write the count through the pointer.
// Without a subscriber the total stays 0, which the callers treat as an empty table.
std::uint64_t ParentalControlExcludes::Count() {
    std::uint64_t total = 0;
    countRequested_(&total);
    return total;
}

// Appends to the vector without emptying it first. Ids read before a failure stay in it, so a
// caller can't tell a partial list from a full one by the result alone.
void ParentalControlExcludes::GetSelectedUrls(std::vector<std::uint64_t>& ids) {
    try {
        // Throwing here sends a missing store down the same logging path as a failing statement.
        if (!store_) throw std::runtime_error("the tick store could not be opened");
        std::uint64_t id = 0;
        sqlitepp::statement select(*store_);
        select << "SELECT id FROM exclude_urls WHERE checked = 1 AND preset_id=:preset_id;", sqlitepp::into(id),
            sqlitepp::use(presetId_);
        while (select.exec()) ids.push_back(id);
    } catch (const std::exception& error) {
        RowSelectionStore::LogError(CORVANE_VIEW_FUNCTION("GetSelectedUrls"), error);
    }
}

// Forgets the ticks of these ids, whatever their preset; the records themselves aren't touched.
// Each id has its own statement, so a failure keeps the deletions already made and skips the
// remaining ids. Neither the table nor the buttons are redrawn here.
void ParentalControlExcludes::DeleteUrls(const std::vector<std::uint64_t>& ids) {
    try {
        if (!store_) throw std::runtime_error("the tick store could not be opened");
        for (std::uint64_t id : ids) {
            sqlitepp::statement remove(*store_);
            remove << "DELETE FROM exclude_urls WHERE id=:id", sqlitepp::use(id);
            remove.exec();
        }
    } catch (const std::exception& error) {
        RowSelectionStore::LogError(CORVANE_VIEW_FUNCTION("DeleteUrls"), error);
    }
}

// Drops the ticks of every preset, not just the current one.
void ParentalControlExcludes::ClearTable() {
    try {
        if (!store_) throw std::runtime_error("the tick store could not be opened");
        store_->exec("DELETE FROM exclude_urls");
    } catch (const std::exception& error) {
        RowSelectionStore::LogError(CORVANE_VIEW_FUNCTION("ClearTable"), error);
    }
}

// Writes a tick row for every record delivered, also when unticking, where checked becomes 0 and
// the row stays. With 250 records and full pages the offsets are 0, 100 and 200, and the last page
// of 50 ends the loop.
void ParentalControlExcludes::SelectAll(bool checked) {
    const std::uint64_t total = Count();
    for (std::uint64_t offset = 0; offset < total;) {
        std::vector<CorvaneParentalControl::ExcludeUrl> page;
        rowsRequested_(offset, SelectAllPage, &page);
        // Without this, a subscriber that delivers nothing would leave the offset unchanged and
        // the loop would never end.
        if (page.empty()) break;
        for (const CorvaneParentalControl::ExcludeUrl& record : page) {
            // The try block sits inside the loop, so a record that fails is logged and the
            // following ones are still stored.
            try {
                if (!store_) throw std::runtime_error("the tick store could not be opened");
                StoreTick(*store_, record.Id, presetId_, checked);
            } catch (const std::exception& error) {
                RowSelectionStore::LogError(CORVANE_VIEW_FUNCTION("SelectAll"), error);
            }
        }
        // Advances by what was delivered rather than by what was asked for, so a short page skips
        // no records.
        offset += page.size();
    }
    // The redraw makes the visible rows read their ticks back from the store.
    RefreshTable();
    UpdateButtons();
}

void ParentalControlExcludes::RefreshTable() { MarkupFrame::Detail::PageElements::RefreshTable(Document(), Holder); }

void ParentalControlExcludes::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    // Anything that isn't a table row, such as the page's buttons, goes to the base class and its
    // click signals.
    if (!element->Matches(ParentalControlExcludesRowSelector)) {
        BaseView::ButtonClick(element);
        return;
    }
    // The page model has toggled the row's tick before it reports the click.
    if (element->Matches(SelectAllRow)) {
        // The select-all row matches the row selector too, so it has to be handled before the code
        // below takes its id for a record's.
        SelectAll(element->IsChecked());
        return;
    }
    try {
        if (!store_) throw std::runtime_error("the tick store could not be opened");
        // A row without a record has no id, which the store refuses as a key.
        StoreTick(*store_, element->GetAttribute("id"), presetId_, element->IsChecked());
    } catch (const std::exception& error) {
        RowSelectionStore::LogError(CORVANE_VIEW_FUNCTION("ButtonClick"), error);
    }
    UpdateButtons();
}

// Fills the visible part of the table. The total is set in the request before the window is
// fitted, and rows are asked for only when there are records; an empty list also discards the
// stored ticks.
void ParentalControlExcludes::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                               MarkupFrame::TableRequest& request) {
    if (!table || !table->Matches(ParentalControlExcludesTableSelector)) return;
    const std::uint64_t total = Count();
    request.total = total;
    const std::uint64_t rows = RowWindow::Fit(request, total);
    std::vector<CorvaneParentalControl::ExcludeUrl> records;
    if (total > 0)
        rowsRequested_(request.offset, rows, &records);
    else
        ClearTable();
    RowWindow::Draw(
        table, request, records,
        [this](const boost::intrusive_ptr<MarkupFrame::IElement>& row,
               const CorvaneParentalControl::ExcludeUrl& record) {
            row->SetAttribute("id", std::to_wstring(record.Id));
            // The tick comes from the store, not from the row, which may have shown another record
            // before.
            row->SetChecked(
                RowSelectionStore::Checked(store_, "select checked from exclude_urls where id=:id", record.Id));
            RowWindow::SetCellText(row, 1, record.Url);
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            // A row with no record is wiped completely, so that no tick, id or address of an
            // earlier record remains on it.
            row->SetChecked(false);
            row->RemoveAttribute("id");
            RowWindow::SetCellText(row, 1, L"");
        });
    UpdateButtons();
}

// Enables removal when at least one tick is stored, and ticks select-all when all records are
// ticked. With 3 records, 2 ticks enable removal only, while 3 ticks also tick select-all.
void ParentalControlExcludes::UpdateButtons() {
    const std::uint64_t total = Count();
    std::uint64_t ticked = 0;
    try {
        if (!store_) throw std::runtime_error("the tick store could not be opened");
        sqlitepp::statement count(*store_);
        count << "SELECT COUNT(*) FROM exclude_urls WHERE checked=1 AND preset_id=:preset_id", sqlitepp::into(ticked),
            sqlitepp::use(presetId_);
        count.exec();
    } catch (const std::exception& error) {
        RowSelectionStore::LogError(CORVANE_VIEW_FUNCTION("UpdateButtons"), error);
        // When the ticks can't be counted, the controls keep their present state rather than
        // follow a false zero.
        return;
    }
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    standings_.Enable(document, L"parental-control-excludes-remove-url", ticked != 0);
    // The test for zero matters because an empty list has 0 ticks of 0 records, which would
    // otherwise count as all ticked.
    if (const auto all = document->QuerySelector(SelectAllRow)) all->SetChecked(total != 0 && ticked == total);
}

void ParentalControlExcludes::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void ParentalControlExcludes::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop

#undef CORVANE_VIEW_FUNCTION
