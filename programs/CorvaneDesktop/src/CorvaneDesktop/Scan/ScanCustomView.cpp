#include "CorvaneDesktop/Scan/ScanCustomView.h"

#include "CorvaneDesktop/Scan/ScanTexts.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/RowSelectionStore.h"
#include "Logger/Log.h"
#include "MarkupFrame/IElement.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum ScanCustomClicked : std::size_t {
    ScanCustomScanComputerClicked,
    ScanCustomBackClicked,
    ScanCustomAddClicked,
    ScanCustomRemoveClicked,
    StartScanClicked
};

const wchar_t* const OptionSelectors[] = {
    L"#scan-custom-archives-option",  L"#scan-custom-rootkits-option", L"#scan-custom-email-option",
    L"#scan-custom-processes-option", L"#scan-custom-cookies-option",  L"#scan-custom-registry-option",
    L"#scan-custom-deep-scan-option", L"#scan-custom-smart-option",    L"#scan-custom-boot-sectors"};

// A scan of these objects needs no path.
const wchar_t* const ObjectOptions[] = {L"#scan-custom-processes-option", L"#scan-custom-cookies-option",
                                        L"#scan-custom-registry-option", L"#scan-custom-boot-sectors"};

const wchar_t* const PathTable = L"#scan-custom-path-table";

const bool ScanCustomViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                           L"ScanCustom", [] { return boost::make_shared<ScanCustom>(); }),
                                       true);

}  // namespace

ScanCustom::ScanCustom()
    : BaseView(L"ScanCustom.htm",
               {L"#scan-custom-scan-computer", L"#scan-custom-back", L"#scan-custom-add", L"#scan-custom-remove",
                L"#scan-custom-start-scan"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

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
boost::signals2::connection ScanCustom::ArchivesOptionClick(const OptionSlot& slot) {
    return options_[Archives].connect(slot);
}
boost::signals2::connection ScanCustom::RootkitsOptionClick(const OptionSlot& slot) {
    return options_[Rootkits].connect(slot);
}
boost::signals2::connection ScanCustom::EmailOptionClick(const OptionSlot& slot) {
    return options_[Email].connect(slot);
}
boost::signals2::connection ScanCustom::ProcessesOptionClick(const OptionSlot& slot) {
    return options_[Processes].connect(slot);
}
boost::signals2::connection ScanCustom::CookiesOptionClick(const OptionSlot& slot) {
    return options_[Cookies].connect(slot);
}
boost::signals2::connection ScanCustom::RegistryOptionClick(const OptionSlot& slot) {
    return options_[Registry].connect(slot);
}
boost::signals2::connection ScanCustom::DeepScanOptionClick(const OptionSlot& slot) {
    return options_[DeepScanOption].connect(slot);
}
boost::signals2::connection ScanCustom::SmartOptionClick(const OptionSlot& slot) {
    return options_[Smart].connect(slot);
}
boost::signals2::connection ScanCustom::BootSectorsOptionClick(const OptionSlot& slot) {
    return options_[BootSectors].connect(slot);
}
boost::signals2::connection ScanCustom::PathsCountRequest(const CountSlot& slot) { return countRequest_.connect(slot); }
boost::signals2::connection ScanCustom::PathsRequest(const PathsSlot& slot) { return pathsRequest_.connect(slot); }

void ScanCustom::SetOption(Option option, bool on) {
    if (const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document())
        if (const boost::intrusive_ptr<MarkupFrame::IElement> box = document->QuerySelector(OptionSelectors[option]))
            box->SetChecked(on);
}

void ScanCustom::ScanArchives(bool on) { SetOption(Archives, on); }
void ScanCustom::ScanEmail(bool on) { SetOption(Email, on); }
void ScanCustom::DeepScan(bool on) { SetOption(DeepScanOption, on); }
void ScanCustom::ScanProcesses(bool on) {
    SetOption(Processes, on);
    UpdateStartButton();
}
// This system has no tracking cookies and the engine no record of files found clean: the two options do nothing
// here, and their cards show only while one is ticked (an older version's setting), so it can be unticked.
void ScanCustom::ScanCookies(bool on) {
    SetOption(Cookies, on);
    MarkupFrame::Detail::PageElements::SetShown(Document(), L"#scan-custom-cookies-card", on);
    UpdateStartButton();
}
void ScanCustom::ScanRegistry(bool on) {
    SetOption(Registry, on);
    UpdateStartButton();
}
void ScanCustom::ScanRootkits(bool on) { SetOption(Rootkits, on); }
void ScanCustom::SmartScan(bool on) {
    SetOption(Smart, on);
    MarkupFrame::Detail::PageElements::SetShown(Document(), L"#scan-custom-smart-card", on);
}
void ScanCustom::ScanBootSectors(bool on) {
    SetOption(BootSectors, on);
    UpdateStartButton();
}

void ScanCustom::Ready() {
    store_ = RowSelectionStore::Open("CorvaneDesktop::View::ScanCustom::Ready",
                                     "create table if not exists noname(id integer primary key, checked integer)");
    BaseView::Ready();
}

void ScanCustom::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    if (element->Matches(L"#scan-custom-path-table > tr")) {
        if (!store_) return;
        try {
            // The page model has toggled the row's check mark before it reports the click.
            sqlitepp::statement insert(*store_);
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
    for (std::size_t option = 0; option < OptionCount; ++option)
        // A check box reports its click before it toggles: the new state is the other one.
        if (element->Matches(OptionSelectors[option])) options_[option](!element->IsChecked());
}

void ScanCustom::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                  MarkupFrame::TableRequest& request) {
    if (!table || !table->Matches(PathTable) || !store_) return;
    countRequest_(&request.total);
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
    for (const wchar_t* option : ObjectOptions) {
        if (startable) break;
        const boost::intrusive_ptr<MarkupFrame::IElement> box = document->QuerySelector(option);
        startable = box && box->IsChecked();
    }
    start->SetDisabled(!startable);
}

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
