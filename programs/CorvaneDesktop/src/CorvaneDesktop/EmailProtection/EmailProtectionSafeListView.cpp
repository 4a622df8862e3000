/*
 * Draws the safe-sender table on request and keeps the user's check marks in an in-memory SQLite
 * table, apart from the drawn rows. A table request asks the subscribed handlers for the total and
 * then for the visible rows, and each row gets its mark back from the store. A row click travels
 * the other way and writes the mark under the element's id. Both paths end in a recount of the
 * marks that enables or disables Edit and Remove.
 */
#include "CorvaneDesktop/EmailProtection/EmailProtectionSafeListView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "CorvaneDesktop/Shell/RowSelectionStore.h"
#include "CorvaneDesktop/Shell/RowWindow.h"
#include "MarkupFrame/IDocument.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/make_shared.hpp>

#include <limits>
#include <stdexcept>

namespace CorvaneDesktop {
namespace View {

namespace {

// The values are positions in the selector list given to the constructor, so the two must keep the
// same order: a selector inserted in the middle of only one of them would connect the later slots
// to the wrong buttons.
enum EmailProtectionSafeListClicked : std::size_t {
    EmailProtectionSafeListEmailProtectionClicked,
    EmailProtectionSafeListBackClicked,
    EmailProtectionSafeListAddClicked,
    EditClicked,
    EmailProtectionSafeListRemoveClicked
};

const wchar_t* const EmailProtectionSafeListTableSelector = L"#email-protection-safe-list-table";
const wchar_t* const EmailProtectionSafeListRowSelector = L"#email-protection-safe-list-table > tr";
const char* const CheckedQuery = "SELECT checked FROM white_list where id=:id";
// Stands for "no handler wrote a count", which 0 cannot do because an empty list is a valid
// answer.
const std::uint64_t UnknownCount = std::numeric_limits<std::uint64_t>::max();

// Registration happens while the program's static objects are initialised; the comma expression
// drops the call's result and yields true, so there is a constant to initialise.
const bool EmailProtectionSafeListViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"EmailProtectionSafeList", [] { return boost::make_shared<EmailProtectionSafeList>(); }),
     true);

// The row's "element-id": the decimal text of the element's unsigned 64-bit id, nothing else.
std::uint64_t ParseId(const std::wstring& text) {
    // The largest unsigned 64-bit value, 18446744073709551615, has 20 digits, so longer text can
    // be refused at once. Text of exactly 20 digits may still be too large and is caught in the
    // loop.
    if (text.empty() || text.size() > 20) throw std::invalid_argument("the row carries no element id");
    std::uint64_t id = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') throw std::invalid_argument("the row's element id is not a number");
        const std::uint64_t digit = static_cast<std::uint64_t>(c - L'0');
        // Tested before the multiplication because unsigned arithmetic wraps silently. With id
        // 1844674407370955161, a next digit of 5 gives the limit 1844674407370955161 and passes; a
        // 6 gives the limit 1844674407370955160 and throws.
        if (id > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            throw std::out_of_range("the row's element id is out of range");
        id = id * 10 + digit;
    }
    return id;
}

}  // namespace

// The store is opened together with the view, so the marks last as long as this object and not
// just as long as one drawing of the table.
EmailProtectionSafeList::EmailProtectionSafeList()
    : BaseView(L"EmailProtectionSafeList.htm",
               {L"#email-protection-safe-list-email-protection", L"#email-protection-safe-list-back",
                L"#email-protection-safe-list-add", L"#email-protection-safe-list-edit",
                L"#email-protection-safe-list-remove"},
               MarkupFrame::ClickDispatch::EveryMatch),
      store_(RowSelectionStore::Open(
          "CorvaneDesktop::View::EmailProtectionSafeList::CreateMemoryDataBase",
          "CREATE TABLE IF NOT EXISTS white_list (id INTEGER PRIMARY KEY,checked INTEGER NOT NULL)")) {}

boost::signals2::connection EmailProtectionSafeList::OnPageReady(const Slot& slot) { return ConnectLoaded(slot); }
boost::signals2::connection EmailProtectionSafeList::OnEmailProtectionClicked(const Slot& slot) {
    return ConnectClicked(EmailProtectionSafeListEmailProtectionClicked, slot);
}
boost::signals2::connection EmailProtectionSafeList::OnBackClicked(const Slot& slot) {
    return ConnectClicked(EmailProtectionSafeListBackClicked, slot);
}
boost::signals2::connection EmailProtectionSafeList::OnAddClicked(const Slot& slot) {
    return ConnectClicked(EmailProtectionSafeListAddClicked, slot);
}
boost::signals2::connection EmailProtectionSafeList::OnEditClicked(const Slot& slot) {
    return ConnectClicked(EditClicked, slot);
}
boost::signals2::connection EmailProtectionSafeList::OnRemoveClicked(const Slot& slot) {
    return ConnectClicked(EmailProtectionSafeListRemoveClicked, slot);
}
// The count and the rows are signals of this class, raised by TableDataRequest, and so do not go
// through the click positions.
boost::signals2::connection EmailProtectionSafeList::OnCountRequested(const CountSlot& slot) {
    return countRequested_.connect(slot);
}
boost::signals2::connection EmailProtectionSafeList::OnRowsRequested(const RowsSlot& slot) {
    return rowsRequested_.connect(slot);
}

// Appends without clearing the caller's vector; if the query fails midway, the ids read so far
// stay in it.
void EmailProtectionSafeList::GetSelectedElements(std::vector<std::uint64_t>& ids) {
    if (!store_) return;
    try {
        std::uint64_t id = 0;
        sqlitepp::statement select(*store_);
        // The result is bound to id once; each successful exec puts the next row's value there,
        // and the loop ends when no row is left.
        select << "SELECT id FROM white_list WHERE checked = 1 ORDER BY id", sqlitepp::into(id);
        while (select.exec()) ids.push_back(id);
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::EmailProtectionSafeList::GetSelectedElements", error);
    }
}

void EmailProtectionSafeList::DeleteElements(const std::vector<std::uint64_t>& ids) {
    if (!store_) return;
    try {
        // Each id is removed by a statement of its own, outside any transaction opened here. A
        // failure therefore keeps the earlier deletions and skips the remaining ids. An id without
        // a mark deletes nothing and is no error.
        for (std::uint64_t id : ids) {
            sqlitepp::statement remove(*store_);
            remove << "DELETE FROM white_list WHERE id=:id", sqlitepp::use(id);
            remove.exec();
        }
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::EmailProtectionSafeList::DeleteElements", error);
    }
}

// Removes the rows but keeps the SQL table, which later clicks still insert into.
void EmailProtectionSafeList::ClearTable() {
    if (!store_) return;
    try {
        store_->exec("DELETE FROM white_list");
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::EmailProtectionSafeList::ClearTable", error);
    }
}

void EmailProtectionSafeList::RefreshTable() {
    MarkupFrame::Detail::PageElements::RefreshTable(Document(), EmailProtectionSafeListTableSelector);
}

void EmailProtectionSafeList::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    // Clicks outside the table's rows belong to the base class, which handles the page's buttons.
    if (!element->Matches(EmailProtectionSafeListRowSelector)) {
        BaseView::ButtonClick(element);
        return;
    }
    // The page model has toggled the row's mark before it reports the click.
    try {
        // Thrown inside the try so that a click whose mark cannot be kept is logged, whereas the
        // other methods return quietly without a store.
        if (!store_) throw std::runtime_error("the mark store could not be opened");
        std::uint64_t id = ParseId(element->GetAttribute("element-id"));
        std::int64_t checked = element->IsChecked() ? 1 : 0;
        sqlitepp::statement insert(*store_);
        // The id is the primary key, so a repeated click replaces its row: checking and then
        // unchecking element 7 leaves the single row (7, 0). Unchecked elements can thus remain in
        // the table, which is why the queries filter on checked = 1.
        insert << "INSERT OR REPLACE INTO white_list(id, checked) values(:id, :checked)", sqlitepp::use(id),
            sqlitepp::use(checked);
        insert.exec();
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::EmailProtectionSafeList::ButtonClick", error);
    }
    // Also runs after a failed insert, since the buttons follow the stored marks and not the row's
    // look.
    UpdateButtons();
}

void EmailProtectionSafeList::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                               MarkupFrame::TableRequest& request) {
    if (!table || !table->Matches(EmailProtectionSafeListTableSelector)) return;
    // Left as it is when no handler could count: a count that failed must not empty the table and forget the marks.
    std::uint64_t total = UnknownCount;
    // Handlers answer through the pointer; with no subscriber the value simply stays UnknownCount.
    countRequested_(&total);
    if (total == UnknownCount) return;
    request.total = total;
    MarkListEmpty(table, total == 0);
    const std::uint64_t rows = RowWindow::Fit(request, total);
    // Stays empty when the total is 0, and Draw is still called so that rows drawn earlier can be
    // reset.
    std::vector<CorvaneServiceKernel::WhiteListElement> batch;
    if (total != 0)
        rowsRequested_(request.offset, rows, &batch);
    else
        ClearTable();
    // The first callback fills a row from its element, the second turns a row back into a blank
    // one.
    RowWindow::Draw(
        table, request, batch,
        [this](const boost::intrusive_ptr<MarkupFrame::IElement>& row,
               const CorvaneServiceKernel::WhiteListElement& element) {
            // The mark comes from the store because the same page row can show a different element
            // after scrolling.
            row->SetChecked(RowSelectionStore::Checked(store_, CheckedQuery, element.Id));
            // Written in decimal because ButtonClick reads it back through ParseId when the row is
            // clicked.
            row->SetAttribute("element-id", std::to_wstring(element.Id));
            // As the scan pages show names: what turns or hides text is written escaped.
            RowWindow::SetCellText(row, 0, ShownText(element.Description));
            RowWindow::SetCellText(row, 1, ShownText(element.Email));
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            row->SetChecked(false);
            // A blank row must not keep the id of the element it showed before, or a click on it
            // would store a mark for that element.
            row->RemoveAttribute("element-id");
            RowWindow::SetCellText(row, 0, L"");
            RowWindow::SetCellText(row, 1, L"");
        });
    UpdateButtons();
}

// Counts the marks in the store, so checked elements scrolled out of sight count too. With 0 marks
// both buttons are disabled, with 1 both are enabled, and with 3 only Remove is.
void EmailProtectionSafeList::UpdateButtons() {
    if (!store_) return;
    std::uint64_t checked = 0;
    try {
        sqlitepp::statement count(*store_);
        count << "SELECT COUNT(*) FROM white_list WHERE checked=1", sqlitepp::into(checked);
        // COUNT(*) yields exactly one row, even for an empty table, so a single exec is enough.
        count.exec();
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::EmailProtectionSafeList::UpdateButtons", error);
        // After a failed count the buttons keep their last state, as the 0 in checked would
        // wrongly disable both.
        return;
    }
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const auto edit = document->QuerySelector(L"#email-protection-safe-list-edit")) edit->SetDisabled(checked != 1);
    if (const auto remove = document->QuerySelector(L"#email-protection-safe-list-remove"))
        remove->SetDisabled(checked == 0);
}

}  // namespace View
}  // namespace CorvaneDesktop
