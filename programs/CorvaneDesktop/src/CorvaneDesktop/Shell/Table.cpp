/*
 * Keeps a list's entries and check marks in one SQLite table and draws the page's rows from it a
 * window at a time. The editing methods change the store, and TableDataRequest copies the
 * requested window onto the page's row elements. The id it writes on a row is the key by which
 * SetChecked finds the entry again. The methods share one session and run their SQL through Run,
 * which turns an exception into a log entry.
 */
#include "CorvaneDesktop/Shell/Table.h"

#include "CorvaneDesktop/Shell/PageElement.h"
#include "CorvaneDesktop/Shell/RowSelectionStore.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

namespace CorvaneDesktop {
namespace View {

namespace {

void SetCellText(const boost::intrusive_ptr<MarkupFrame::IElement>& row, const std::wstring& text) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> cell = row->Child(0)) cell->SetText(text);
}

// Runs the operation on the store, logging what fails; false when it failed or there is no store.
template <class Operation>
bool Run(const boost::shared_ptr<sqlitepp::session>& session, const char* function, Operation operation) {
    // A missing store is thrown inside the try so that it ends like a database error: logged under
    // the caller's name, then false. What the operation did before it threw is not undone here.
    try {
        if (!session) throw std::runtime_error("no store");
        operation(*session);
        return true;
    } catch (const std::exception& error) {
        RowSelectionStore::LogError(function, error);
        return false;
    }
}

}  // namespace

Table::Table()
    : session(RowSelectionStore::Open(
          "CorvaneDesktop::View::Table::Table",
          "create table if not exists noname (id integer primary key,data text not null,checked integer)")) {}

void Table::Add(const std::vector<std::pair<std::uint64_t, std::wstring>>& entries) {
    Run(session, "CorvaneDesktop::View::Table::Add", [&](sqlitepp::session& store) {
        for (const auto& [id, data] : entries) {
            sqlitepp::statement insert(store);
            // The closing 0 starts the entry unchecked, so CollectSelected and SelectionEmpty take
            // it into account only after SetChecked.
            insert << "insert into noname values(:id,:data,0)", sqlitepp::use(id), sqlitepp::use(data);
            insert.exec();
        }
    });
}

void Table::Delete(const std::vector<std::uint64_t>& ids) {
    Run(session, "CorvaneDesktop::View::Table::Delete", [&](sqlitepp::session& store) {
        for (const std::uint64_t id : ids) {
            sqlitepp::statement remove(store);
            remove << "delete from noname where id=:id", sqlitepp::use(id);
            remove.exec();
        }
    });
}

void Table::Clear() {
    Run(session, "CorvaneDesktop::View::Table::Clear",
        [](sqlitepp::session& store) { store.exec("delete from noname"); });
}

// Appends without emptying the vector first: ids the caller already held stay, and so do those
// read before a failure.
void Table::CollectSelected(std::vector<std::uint64_t>& ids) {
    Run(session, "CorvaneDesktop::View::Table::CollectSelected", [&](sqlitepp::session& store) {
        std::uint64_t id = 0;
        sqlitepp::statement select(store);
        select << "select id from noname where checked=1;", sqlitepp::into(id);
        while (select.exec()) ids.push_back(id);
    });
}

void Table::SetChecked(const std::wstring& id, bool checked) {
    Run(session, "CorvaneDesktop::View::Table::SetChecked", [&](sqlitepp::session& store) {
        // The id text compares with the integer column through the column's numeric affinity.
        sqlitepp::statement update(store);
        update << "update noname set checked=:checked where id=:id", sqlitepp::use(checked), sqlitepp::use(id);
        update.exec();
    });
}

void Table::TableDataRequest(const boost::intrusive_ptr<MarkupFrame::IElement>& table,
                             MarkupFrame::TableRequest& request) {
    if (!session || !table) return;
    const boost::intrusive_ptr<MarkupFrame::ITableElement> rows = table->AsTable();
    Run(session, "CorvaneDesktop::View::Table::TableDataRequest", [&](sqlitepp::session& store) {
        sqlitepp::statement count(store);
        count << "select count(*) from noname", sqlitepp::into(request.total);
        count.exec();
        MarkListEmpty(table, request.total == 0);
        // Both ends count, so rows 1 to 10 give a limit of 10. With 7 entries all fit, and an
        // offset left from a longer list returns to 0. With 25 entries and an offset of 20 the
        // offset stands: five rows are filled and the other five blanked.
        const std::uint64_t limit = request.lastRow + 1 - request.firstRow;
        if (limit >= request.total) request.offset = 0;

        std::uint64_t id = 0;
        std::wstring data;
        std::int64_t checked = 0;
        sqlitepp::statement select(store);
        select << "select id, data, checked from noname limit :limit offset :offset", sqlitepp::into(id),
            sqlitepp::into(data), sqlitepp::into(checked), sqlitepp::use(limit), sqlitepp::use(request.offset);
        bool more = true;
        for (std::uint64_t i = request.firstRow; rows && i <= request.lastRow; ++i) {
            const boost::intrusive_ptr<MarkupFrame::IElement> row = rows->Row(i);
            // Once the results run out they are not stepped again.
            more = more && select.exec();
            // The result was stepped before this check, so a missing row uses up its entry and the
            // rows after it still get the data for their position.
            if (!row) continue;
            if (more) {
                row->SetAttribute("id", std::to_wstring(id));
                row->SetDisabled(false);
                row->SetChecked(checked > 0);
                SetCellText(row, data);
            } else {
                // A blanked row must lose the id of an earlier fill, or it would still name an
                // entry it no longer shows.
                row->RemoveAttribute("id");
                SetCellText(row, std::wstring());
                row->SetDisabled(true);
                row->SetChecked(false);
            }
        }
    });
}

bool Table::SelectionEmpty() {
    std::uint64_t checked = 0;
    const bool answered = Run(session, "CorvaneDesktop::View::Table::SelectionEmpty", [&](sqlitepp::session& store) {
        sqlitepp::statement count(store);
        count << "select count(*) from noname where checked=1", sqlitepp::into(checked);
        count.exec();
    });
    // Three checked entries give false and none gives true; a failed query also gives true, so a
    // caller never takes an unknown state for a selection.
    return !answered || checked == 0;
}

}  // namespace View
}  // namespace CorvaneDesktop
