#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanComputerManageExclusions.h"
#include "CorvaneDesktop/Shell/Table.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "ScanComputerManageExclusions": the path list and the extension list, each in a Table made when the page is
// ready; until then the lists' operations and the tables' requests change nothing. For the user-interface loop's
// thread only.
class ScanComputerManageExclusions
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanComputerManageExclusions> {
  public:
    ScanComputerManageExclusions();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ScanComputerClick(const Slot& slot) override;
    boost::signals2::connection BackClick(const Slot& slot) override;
    boost::signals2::connection AddPathClick(const Slot& slot) override;
    boost::signals2::connection DeletePathClick(const Slot& slot) override;
    boost::signals2::connection AddExtensionClick(const Slot& slot) override;
    boost::signals2::connection DeleteExtensionClick(const Slot& slot) override;
    void AddExtensions(const std::vector<CorvaneIgnoreList::ExcludeExtension>& extensions) override;
    void DeleteExtensions(const std::vector<std::uint64_t>& ids) override;
    void ClearExtensions() override;
    void GetSelectedExtensions(std::vector<std::uint64_t>& ids) override;
    void AddPaths(const std::vector<CorvaneIgnoreList::ExcludePath>& paths) override;
    void DeletePaths(const std::vector<std::uint64_t>& ids) override;
    void ClearPaths() override;
    void GetSelectedPaths(std::vector<std::uint64_t>& ids) override;

    void Ready() override;
    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

    // The two stores (empty before Ready), for tests that make them fail.
    const boost::shared_ptr<Table>& PathStoreForTesting() const { return paths_; }
    const boost::shared_ptr<Table>& ExtensionStoreForTesting() const { return extensions_; }

    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    // Runs the change on the store when there is one, then redraws its table and both delete buttons.
    template <class ChangeFunction>
    void Change(const boost::shared_ptr<Table>& store, const wchar_t* holder, ChangeFunction change);
    void UpdateDeleteButtons();

    boost::shared_ptr<Table> paths_;
    boost::shared_ptr<Table> extensions_;
    PageStandings standings_{L"scan-computer-manage-exclusions"};
};

}  // namespace View
}  // namespace CorvaneDesktop
