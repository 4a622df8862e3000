#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlExcludes.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

namespace sqlitepp {
class session;
}

namespace CorvaneDesktop {
namespace View {

// Page "ParentalControlExcludes". The holder "#parental-control-excludes-table" holds the table, whose first row is
// the select-all row "#parental-control-excludes-select-all"; a record row carries the record's id as "id" and its
// address in cell 1. The ticks live in a private in-memory table `exclude_urls` (id, preset_id, checked), one row
// per record the user ticked or unticked; a store failure is logged at 4000 under the failing operation and ends
// it. For the user-interface loop's thread only.
class ParentalControlExcludes : public MarkupFrame::BaseView<MarkupFrame::FrameView, IParentalControlExcludes> {
  public:
    ParentalControlExcludes();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectWebProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectParentalControlSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectManageParentalControlClicked(const Slot& slot) override;
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAddUrlClicked(const Slot& slot) override;
    boost::signals2::connection ConnectRemoveUrlClicked(const Slot& slot) override;
    boost::signals2::connection ConnectCountRequested(const CountSlot& slot) override;
    boost::signals2::connection ConnectRowsRequested(const RowsSlot& slot) override;
    std::wstring PresetId() override { return presetId_; }
    void PresetId(const std::wstring& presetId) override { presetId_ = presetId; }
    void DeleteUrls(const std::vector<std::uint64_t>& ids) override;
    void GetSelectedUrls(std::vector<std::uint64_t>& ids) override;
    void SelectAll(bool checked) override;
    void RefreshTable() override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

    // The tick store, for tests that make it fail by dropping its table.
    const boost::shared_ptr<sqlitepp::session>& StoreForTesting() const { return store_; }

    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    std::uint64_t Count();
    void ClearTable();
    void UpdateButtons();

    boost::signals2::signal<void(std::uint64_t*)> countRequested_;
    boost::signals2::signal<void(std::uint64_t, std::uint64_t, std::vector<CorvaneParentalControl::ExcludeUrl>*)>
        rowsRequested_;
    boost::shared_ptr<sqlitepp::session> store_;
    std::wstring presetId_;
    PageStandings standings_{L"parental-control-excludes"};
};

}  // namespace View
}  // namespace CorvaneDesktop
