/*
 * Serves the custom scan page: it passes clicks on to whoever is connected, fills the path table
 * row by row, and enables the remove and start buttons to match what is there. The paths
 * themselves come through the two request signals; what the view keeps is the check marks, in a
 * database table keyed by path id, so that a mark survives its row being refilled with another
 * path. Clicks write the marks and table requests read them back, and both then update the
 * buttons. Ready has to open the store first: without it a table request is dropped.
 */
#include "CorvaneDesktop/Scan/ScanCustomView.h"

#include "CorvaneDesktop/Scan/ScanTexts.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/RowSelectionStore.h"
#include "CorvaneScanner/Settings.h"
#include "Logger/Log.h"
#include "MarkupFrame/IElement.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The values are positions in the selector list that the constructor hands to BaseView, so both
// must keep the same order: ScanCustomAddClicked is 2, and "#scan-custom-add" is the third
// selector.
enum ScanCustomClicked : std::size_t {
    ScanCustomScanComputerClicked,
    ScanCustomBackClicked,
    ScanCustomAddClicked,
    ScanCustomRemoveClicked,
    StartScanClicked
};

// Whether the option named scans the machine itself: a scan with it on needs no path (CorvaneScanner/Settings.h).
bool ScansWholeMachine(const std::string& option) {
    bool whole = false;
    // Each setting is a type of its own, while the option is named at run time, so the table is
    // walked and the names compared. A name that matches no row gives false.
    CorvaneCommon::Settings::ForEach(CorvaneScanner::Setting::All(), [&](auto row) {
        using Row = decltype(row);
        if (option == Row::name) whole = CorvaneScanner::ColumnsOf<Row>().wholeMachine;
    });
    return whole;
}

const wchar_t* const PathTable = L"#scan-custom-path-table";

// Runs while this file's statics are initialized. The comma operator drops whatever RegisterView
// returns, so the constant just gives the call a place to happen.
const bool ScanCustomViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                           L"ScanCustom", [] { return boost::make_shared<ScanCustom>(); }),
                                       true);

}  // namespace

// options_ receives a callable and not a document: Document() is then asked when a control is
// needed, not while the view is still being constructed.
ScanCustom::ScanCustom()
    : BaseView(L"ScanCustom.htm",
               {L"#scan-custom-scan-computer", L"#scan-custom-back", L"#scan-custom-add", L"#scan-custom-remove",
                L"#scan-custom-start-scan"},
               MarkupFrame::ClickDispatch::EveryMatch),
      options_([this] { return Document(); }) {}

// The request signals go first, then the store.
ScanCustom::~ScanCustom() {
    pathsRequest_.disconnect_all_slots();
    countRequest_.disconnect_all_slots();
    store_.reset();
}

boost::signals2::connection ScanCustom::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection ScanCustom::ScanComputerClick(const Slot& slot) {
    return ConnectClicked(ScanCustomScanComputerClicked, slot);
}
boost::signals2::connection ScanCustom::BackClick(const Slot& slot) {
    return ConnectClicked(ScanCustomBackClicked, slot);
}
boost::signals2::connection ScanCustom::AddClick(const Slot& slot) {
    return ConnectClicked(ScanCustomAddClicked, slot);
}
boost::signals2::connection ScanCustom::RemoveClick(const Slot& slot) {
    return ConnectClicked(ScanCustomRemoveClicked, slot);
}
boost::signals2::connection ScanCustom::StartScanClick(const Slot& slot) {
    return ConnectClicked(StartScanClicked, slot);
}
boost::signals2::connection ScanCustom::PathsCountRequest(const CountSlot& slot) { return countRequest_.connect(slot); }
boost::signals2::connection ScanCustom::PathsRequest(const PathsSlot& slot) { return pathsRequest_.connect(slot); }

boost::signals2::connection ScanCustom::ConnectSettingChanged(const ChangeSlot& slot) { return options_.Connect(slot); }
std::vector<std::string> ScanCustom::BoundSettings() { return options_.Names(); }
std::vector<std::int64_t> ScanCustom::SettingValues(const std::string& setting) { return options_.Values(setting); }
void ScanCustom::ShowSetting(const std::string& setting, std::int64_t value) {
    options_.Show(setting, value);
    // The value may have switched a whole-machine option, which decides the start button while the
    // table holds no path.
    UpdateStartButton();
}
void ScanCustom::OfferSetting(const std::string& setting, std::int64_t value, bool offered) {
    options_.Offer(setting, value, offered);
}
void ScanCustom::ShowSettingBound(const std::string& setting, std::int64_t low, std::int64_t high) {
    options_.Bound(setting, low, high);
}

void ScanCustom::Ready() {
    // The store is opened before the base class's part runs, so anything that part sets off
    // already finds it. The primary key on id is what lets a later click replace a path's mark
    // instead of adding a second one.
    store_ = RowSelectionStore::Open("CorvaneDesktop::View::ScanCustom::Ready",
                                     "create table if not exists noname(id integer primary key, checked integer)");
    BaseView::Ready();
}

void ScanCustom::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    // A click on a path row ends here; any other click goes on to the base class and to the option
    // controls.
    if (element->Matches(L"#scan-custom-path-table > tr")) {
        if (!store_) return;
        try {
            // The page model has toggled the row's check mark before it reports the click.
            sqlitepp::statement insert(*store_);
            // Unchecking stores 0 and leaves the entry in place, which is why the queries for
            // marked paths test checked=1 and not mere presence.
            insert << "insert or replace into noname(id, checked) values(:id, :checked)",
                sqlitepp::use(element->GetAttribute("id")), sqlitepp::use(element->IsChecked());
            insert.exec();
        } catch (const std::exception& error) {
            RowSelectionStore::LogError("CorvaneDesktop::View::ScanCustom::ButtonClick", error);
        }
        UpdateRemoveButton();
        return;
    }
    BaseView::ButtonClick(element);
    options_.Click(element);
}

void ScanCustom::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                  MarkupFrame::TableRequest& request) {
    if (!table || !table->Matches(PathTable) || !store_) return;
    // The slot writes the number of paths through the pointer; the window below is worked out from
    // it, so this call has to come first.
    countRequest_(&request.total);
    // Both ends count: rows 1 to 10 make 10. With 25 paths and an offset of 20 the window would
    // run past the end, so the offset becomes 15; with 8 paths it becomes 0 and two rows stay
    // blank. The first branch also keeps the subtraction in the second from going below zero.
    const std::uint64_t rows = request.lastRow + 1 - request.firstRow;
    // The window ends at the last path and is as full as the list allows.
    if (rows >= request.total)
        request.offset = 0;
    else if (request.offset + rows >= request.total)
        request.offset = request.total - rows;
    std::vector<CorvaneScanner::ScanPath> paths;
    if (request.total != 0) pathsRequest_(&paths, rows, request.offset);

    const boost::intrusive_ptr<MarkupFrame::ITableElement> rowsOf = table->AsTable();
    std::size_t j = 0;
    // i numbers the table's rows and j the paths fetched. Both advance even when a row is missing,
    // so the paths after it keep their places.
    for (std::uint64_t i = request.firstRow; rowsOf && i <= request.lastRow; ++i, ++j) {
        const boost::intrusive_ptr<MarkupFrame::IElement> row = rowsOf->Row(i);
        if (!row) {
            CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::ScanCustom::TableDataRequest", Logger::LevelError,
                                 L"couldn't find row. index=" << i);
            continue;
        }
        const boost::intrusive_ptr<MarkupFrame::IElement> cell = row->Child(0);
        if (j < paths.size()) {
            const std::wstring id = std::to_wstring(paths[j].Id);
            row->SetAttribute("id", id);
            row->SetDisabled(false);
            row->SetChecked(RowChecked(id));
            if (cell) cell->SetText(ScanTexts::ShownPath(paths[j].Path));
        } else {
            // The id must go as well as the text: UpdateStartButton takes an id on row 1 as the
            // sign that there is a path to scan.
            row->RemoveAttribute("id");
            if (cell) cell->SetText(std::wstring());
            row->SetDisabled(true);
            row->SetChecked(false);
        }
    }
    UpdateRemoveButton();
    UpdateStartButton();
}

bool ScanCustom::RowChecked(const std::wstring& id) {
    return RowSelectionStore::Checked(store_, "select checked from noname where id=:id", id,
                                      "CorvaneDesktop::View::ScanCustom::RowChecked");
}

// Asks the store and not the rows on screen, so a marked path outside the visible window still
// enables the button. Without a store, or when the query fails, the button is disabled.
void ScanCustom::UpdateRemoveButton() {
    bool anyChecked = false;
    if (store_) {
        try {
            sqlitepp::statement select(*store_);
            select << "select 1 from noname where checked=1";
            anyChecked = select.exec();
        } catch (const std::exception& error) {
            RowSelectionStore::LogError("CorvaneDesktop::View::ScanCustom::UpdateRemoveButton", error);
            anyChecked = false;
        }
    }
    MarkupFrame::Detail::PageElements::SetDisabled(Document(), L"#scan-custom-remove", !anyChecked);
}

// A scan can start when row 1 of the table carries a path id or, failing that, when a
// whole-machine option is shown as 1. The answer is read from the page, so the rows must be filled
// before this is called.
void ScanCustom::UpdateStartButton() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    const boost::intrusive_ptr<MarkupFrame::IElement> start = document->QuerySelector(L"#scan-custom-start-scan");
    if (!start) return;
    bool startable = false;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> table = document->QuerySelector(PathTable))
        if (const boost::intrusive_ptr<MarkupFrame::ITableElement> rows = table->AsTable())
            if (const boost::intrusive_ptr<MarkupFrame::IElement> first = rows->Row(1))
                startable = !first->GetAttribute("id").empty();
    for (const std::string& option : options_.Names()) {
        if (startable) break;
        startable = ScansWholeMachine(option) && options_.Shown(option) == 1;
    }
    start->SetDisabled(!startable);
}

// The marks go before the table is refreshed: a mark left for a deleted path would keep the remove
// button enabled and be returned by GetSelectedPath.
void ScanCustom::ScanPathsDeleted(const std::vector<std::uint64_t>& ids) {
    if (store_) {
        try {
            for (const std::uint64_t id : ids) {
                sqlitepp::statement remove(*store_);
                remove << "delete from noname where id=:id", sqlitepp::use(id);
                remove.exec();
            }
        } catch (const std::exception& error) {
            RowSelectionStore::LogError("CorvaneDesktop::View::ScanCustom::ScanPathsDeleted", error);
        }
    }
    RefreshTable();
}

void ScanCustom::ScanPathsCleared() {
    if (store_) {
        try {
            store_->exec("delete from noname");
        } catch (const std::exception& error) {
            RowSelectionStore::LogError("CorvaneDesktop::View::ScanCustom::ScanPathsCleared", error);
        }
    }
    RefreshTable();
}

// Appends to ids without clearing it. Each exec steps to the next marked path and writes it into
// id; after a failure the ids read up to then stay in the list.
void ScanCustom::GetSelectedPath(std::vector<std::uint64_t>& ids) {
    if (!store_) return;
    try {
        std::uint64_t id = 0;
        sqlitepp::statement select(*store_);
        select << "select id from noname where checked=1;", sqlitepp::into(id);
        while (select.exec()) ids.push_back(id);
    } catch (const std::exception& error) {
        RowSelectionStore::LogError("CorvaneDesktop::View::ScanCustom::GetSelectedPath", error);
    }
}

void ScanCustom::RefreshTable() { MarkupFrame::Detail::PageElements::RefreshTable(Document(), PathTable); }

}  // namespace View
}  // namespace CorvaneDesktop
