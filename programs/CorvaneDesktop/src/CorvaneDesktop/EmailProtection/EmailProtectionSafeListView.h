#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/EmailProtection/IEmailProtectionSafeList.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

namespace sqlitepp {
class session;
}

namespace CorvaneDesktop {
namespace View {

// Page "EmailProtectionSafeList". The marks live in a private in-memory table `white_list` (id, checked), one row
// per element the user clicked, keyed by the element's full unsigned 64-bit id; a store failure is logged at 4000
// under the failing operation and ends it. For the user-interface loop's thread only.
class EmailProtectionSafeList : public MarkupFrame::BaseView<MarkupFrame::FrameView, IEmailProtectionSafeList> {
  public:
    EmailProtectionSafeList();

    boost::signals2::connection OnPageReady(const Slot& slot) override;
    boost::signals2::connection OnEmailProtectionClicked(const Slot& slot) override;
    boost::signals2::connection OnBackClicked(const Slot& slot) override;
    boost::signals2::connection OnAddClicked(const Slot& slot) override;
    boost::signals2::connection OnEditClicked(const Slot& slot) override;
    boost::signals2::connection OnRemoveClicked(const Slot& slot) override;
    boost::signals2::connection OnCountRequested(const CountSlot& slot) override;
    boost::signals2::connection OnRowsRequested(const RowsSlot& slot) override;
    void GetSelectedElements(std::vector<std::uint64_t>& ids) override;
    void DeleteElements(const std::vector<std::uint64_t>& ids) override;
    void RefreshTable() override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

    // The mark store, for tests that make it fail by dropping its table.
    const boost::shared_ptr<sqlitepp::session>& StoreForTesting() const { return store_; }

  private:
    void ClearTable();
    void UpdateButtons();

    boost::signals2::signal<void(std::uint64_t*)> countRequested_;
    boost::signals2::signal<void(std::uint64_t, std::uint64_t, std::vector<CorvaneServiceKernel::WhiteListElement>*)>
        rowsRequested_;
    boost::shared_ptr<sqlitepp::session> store_;
};

}  // namespace View
}  // namespace CorvaneDesktop
