#include "CorvaneDesktop/Scan/ScanComputerManageExclusionsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum ScanComputerManageExclusionsClicked : std::size_t {
    ScanComputerManageExclusionsScanComputerClicked,
    ScanComputerManageExclusionsBackClicked,
    AddPathClicked,
    DeletePathClicked,
    AddExtensionClicked,
    DeleteExtensionClicked
};

const wchar_t* const PathHolder = L"#scan-computer-manage-exclusions-path-table";
const wchar_t* const ExtensionHolder = L"#scan-computer-manage-exclusions-extension-table";

// Each entry as the scan pages show what came from outside: a path's control characters and the marks that turn or
// hide text written escaped, so a folder named with a right-to-left override reads as it is named.
template <class Entry>
std::vector<std::pair<std::uint64_t, std::wstring>> Entries(const std::vector<Entry>& list, std::wstring Entry::*text) {
    std::vector<std::pair<std::uint64_t, std::wstring>> entries;
    for (const Entry& entry : list) entries.emplace_back(entry.Id, ScanTexts::ShownPath(entry.*text));
    return entries;
}

const bool ScanComputerManageExclusionsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"ScanComputerManageExclusions", [] { return boost::make_shared<ScanComputerManageExclusions>(); }),
     true);

}  // namespace

ScanComputerManageExclusions::ScanComputerManageExclusions()
    : BaseView(
          L"ScanComputerManageExclusions.htm",
          {L"#scan-computer-manage-exclusions-scan-computer", L"#scan-computer-manage-exclusions-back",
           L"#scan-computer-manage-exclusions-add-path", L"#scan-computer-manage-exclusions-delete-path",
           L"#scan-computer-manage-exclusions-add-extension", L"#scan-computer-manage-exclusions-delete-extension"},
          MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ScanComputerManageExclusions::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection ScanComputerManageExclusions::ScanComputerClick(const Slot& slot) {
    return ConnectClicked(ScanComputerManageExclusionsScanComputerClicked, slot);
}
boost::signals2::connection ScanComputerManageExclusions::BackClick(const Slot& slot) {
    return ConnectClicked(ScanComputerManageExclusionsBackClicked, slot);
}
boost::signals2::connection ScanComputerManageExclusions::AddPathClick(const Slot& slot) {
    return ConnectClicked(AddPathClicked, slot);
}
boost::signals2::connection ScanComputerManageExclusions::DeletePathClick(const Slot& slot) {
    return ConnectClicked(DeletePathClicked, slot);
}
boost::signals2::connection ScanComputerManageExclusions::AddExtensionClick(const Slot& slot) {
    return ConnectClicked(AddExtensionClicked, slot);
}
boost::signals2::connection ScanComputerManageExclusions::DeleteExtensionClick(const Slot& slot) {
    return ConnectClicked(DeleteExtensionClicked, slot);
}

template <class ChangeFunction>
void ScanComputerManageExclusions::Change(const boost::shared_ptr<Table>& store, const wchar_t* holder,
                                          ChangeFunction change) {
    if (!store) return;
    change(*store);
    MarkupFrame::Detail::PageElements::RefreshTable(Document(), holder);
    UpdateDeleteButtons();
}

void ScanComputerManageExclusions::AddExtensions(const std::vector<CorvaneIgnoreList::ExcludeExtension>& extensions) {
    Change(extensions_, ExtensionHolder,
           [&](Table& store) { store.Add(Entries(extensions, &CorvaneIgnoreList::ExcludeExtension::Extension)); });
}
void ScanComputerManageExclusions::DeleteExtensions(const std::vector<std::uint64_t>& ids) {
    Change(extensions_, ExtensionHolder, [&](Table& store) { store.Delete(ids); });
}
void ScanComputerManageExclusions::ClearExtensions() {
    Change(extensions_, ExtensionHolder, [](Table& store) { store.Clear(); });
}
void ScanComputerManageExclusions::GetSelectedExtensions(std::vector<std::uint64_t>& ids) {
    if (extensions_) extensions_->CollectSelected(ids);
}
void ScanComputerManageExclusions::AddPaths(const std::vector<CorvaneIgnoreList::ExcludePath>& paths) {
    Change(paths_, PathHolder, [&](Table& store) { store.Add(Entries(paths, &CorvaneIgnoreList::ExcludePath::Path)); });
}
void ScanComputerManageExclusions::DeletePaths(const std::vector<std::uint64_t>& ids) {
    Change(paths_, PathHolder, [&](Table& store) { store.Delete(ids); });
}
void ScanComputerManageExclusions::ClearPaths() {
    Change(paths_, PathHolder, [](Table& store) { store.Clear(); });
}
void ScanComputerManageExclusions::GetSelectedPaths(std::vector<std::uint64_t>& ids) {
    if (paths_) paths_->CollectSelected(ids);
}

void ScanComputerManageExclusions::Ready() {
    paths_ = boost::make_shared<Table>();
    extensions_ = boost::make_shared<Table>();
    BaseView::Ready();
}

void ScanComputerManageExclusions::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    boost::shared_ptr<Table> store;
    if (element->Matches(L"#scan-computer-manage-exclusions-path-table table > tr"))
        store = paths_;
    else if (element->Matches(L"#scan-computer-manage-exclusions-extension-table table > tr"))
        store = extensions_;
    if (store) {
        // The page model has toggled the row's check mark before it reports the click.
        store->SetChecked(element->GetAttribute("id"), element->IsChecked());
        UpdateDeleteButtons();
        return;
    }
    BaseView::ButtonClick(element);
}

void ScanComputerManageExclusions::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                                    MarkupFrame::TableRequest& request) {
    if (!table) return;
    if (table->Matches(L"#scan-computer-manage-exclusions-path-table table")) {
        if (paths_) paths_->TableDataRequest(table, request);
    } else if (table->Matches(L"#scan-computer-manage-exclusions-extension-table table")) {
        if (extensions_) extensions_->TableDataRequest(table, request);
    }
}

void ScanComputerManageExclusions::UpdateDeleteButtons() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    standings_.Enable(document, L"scan-computer-manage-exclusions-delete-path", paths_ && !paths_->SelectionEmpty());
    standings_.Enable(document, L"scan-computer-manage-exclusions-delete-extension",
                      extensions_ && !extensions_->SelectionEmpty());
}

void ScanComputerManageExclusions::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void ScanComputerManageExclusions::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop
