/*
 * Declares the history page as its presenter sees it: subscriptions through the Connect methods,
 * and calls that read the ticks, drop deleted records, show details or redraw. Data flows the
 * other way through signals, whose subscribers write their answers into objects the page passes by
 * pointer. The count and records subscribers should be connected before the table is drawn, since
 * without them it is treated as empty.
 */
#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionHistory.h"

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

namespace sqlitepp {
// A forward declaration is enough here, as the header holds the session only through a shared_ptr.
class session;
}

namespace CorvaneDesktop {
namespace View {

// Page "RealTimeProtectionHistory". The tick marks live in the table `records` of a private in-memory database
// from construction on; a row's text cells and the details pane are set as text, never read as markup. For the
// user-interface loop's thread only.
class RealTimeProtectionHistory : public MarkupFrame::BaseView<MarkupFrame::FrameView, IRealTimeProtectionHistory> {
  public:
    RealTimeProtectionHistory();
    ~RealTimeProtectionHistory() override;

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectRealTimeProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override;
    boost::signals2::connection ConnectDeleteSelectedClicked(const Slot& slot) override;
    boost::signals2::connection ConnectDeleteAllClicked(const Slot& slot) override;
    boost::signals2::connection ConnectTotalRecordsCountRequested(const CountSlot& slot) override;
    boost::signals2::connection ConnectRecordsRequested(const RecordsSlot& slot) override;
    boost::signals2::connection ConnectRowTextRequested(const RowTextSlot& slot) override;
    boost::signals2::connection ConnectRowSelected(const RowSlot& slot) override;
    boost::signals2::connection ConnectSelectionCleared(const Slot& slot) override;
    void GetSelectedElements(std::vector<std::int32_t>& ids) override;
    void DeleteElements(const std::vector<std::int32_t>& ids) override;
    void SetEventDetails(const std::wstring& text) override;
    void RefreshTable() override;
    // Empty until a row is clicked and again after the selection is cleared. The record named may
    // lie outside the rows now drawn.
    boost::optional<std::int32_t> SelectedElement() override { return selectedElement_; }

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

    // The tick store, for tests that make it fail.
    const boost::shared_ptr<sqlitepp::session>& StoreForTesting() const { return memoryDataBase_; }

    // Accepted and ignored: this page keeps no state for switch refusals, only for those of single
    // controls.
    void SetSwitchRefusals(const std::wstring&, const SwitchRefusals&) override {}
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    void FillRow(const boost::intrusive_ptr<MarkupFrame::IElement>& row,
                 const CorvaneRealTimeProtectionHistory::Record& record);
    void UpdateButtons();
    void ClearTable();
    void ClearSelection();
    boost::intrusive_ptr<MarkupFrame::IElement> GetRow(std::int32_t id);

    // These three signals are questions, answered before the call returns; the pointers refer to
    // locals of the caller, so a subscriber must not keep them.
    boost::signals2::signal<void(std::uint64_t*)> totalRecordsCountRequested_;
    boost::signals2::signal<void(std::uint64_t, std::uint64_t, std::vector<CorvaneRealTimeProtectionHistory::Record>*)>
        recordsRequested_;
    boost::signals2::signal<void(const CorvaneRealTimeProtectionHistory::Record&, std::wstring*, std::wstring*)>
        rowTextRequested_;
    boost::signals2::signal<void(std::int32_t)> rowSelected_;
    boost::signals2::signal<void()> selectionCleared_;
    // Tested for null before a statement is run on it; the failure is then logged and the page
    // goes on.
    boost::shared_ptr<sqlitepp::session> memoryDataBase_;
    // A record id, not a row position, so the selection follows its record when the table scrolls.
    boost::optional<std::int32_t> selectedElement_;
    PageStandings standings_{L"real-time-protection-history"};
};

}  // namespace View
}  // namespace CorvaneDesktop
