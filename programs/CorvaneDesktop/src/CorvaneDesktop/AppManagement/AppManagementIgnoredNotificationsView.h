#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/AppManagement/IAppManagementIgnoredNotifications.h"

#include <boost/signals2/signal.hpp>

#include <array>

namespace CorvaneDesktop {
namespace View {

// Page "AppManagementIgnoredNotifications". A check box reports its click before it toggles, so a row's click
// carries the negation of the state it reads, and while the click's slots run the row answers that state, so the
// remove button follows the click. Each link and row is tested on its own. For the user-interface loop's thread
// only.
class AppManagementIgnoredNotifications
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, IAppManagementIgnoredNotifications> {
  public:
    AppManagementIgnoredNotifications();

    boost::signals2::connection ConnectReady(const Slot& slot) override { return ConnectLoaded(slot); }
    boost::signals2::connection ConnectAppManagementClicked(const Slot& slot) override {
        return ConnectClicked(0, slot);
    }
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override { return ConnectClicked(1, slot); }
    boost::signals2::connection ConnectRemoveClicked(const Slot& slot) override { return ConnectClicked(2, slot); }
    boost::signals2::connection ConnectRowClicked(Row row, const CheckedSlot& slot) override {
        return rowClicked_.at(row).connect(slot);
    }
    void SetIgnored(Row row, bool ignored) override;
    bool IsChecked(Row row) override;
    void UpdateButtons() override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

    static const wchar_t* RowSelector(Row row);

  private:
    std::array<boost::signals2::signal<void(bool)>, RowCount> rowClicked_;
    // The row being clicked and the state the click gives it.
    Row clicked_ = RowCount;
    bool clickedState_ = false;
    // The service has said for a row whether it is ignored: only then can the list be told empty.
    bool answered_ = false;
};

}  // namespace View
}  // namespace CorvaneDesktop
