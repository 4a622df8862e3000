#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Notifications/INotificationDetailPage.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// A page of one notification kind ("NotificationCenter<Name>", NotificationDetailKinds.h): the two links and the
// action button, each tested on its own, and the drop-down "-select", which raises the chosen entry and then
// shows entry 1 again, so that the same choice made twice is heard twice and the button afterwards stands for the
// fix. For the user-interface loop's thread only.
template <class Kind, class Interface = INotificationDetailPage<Kind>>
class NotificationDetailPage : public MarkupFrame::BaseView<MarkupFrame::FrameView, Interface> {
  public:
    typedef typename INotificationDetailPage<Kind>::Slot Slot;
    typedef typename INotificationDetailPage<Kind>::IndexSlot IndexSlot;

    NotificationDetailPage();

    boost::signals2::connection ConnectReady(const Slot& slot) override { return this->ConnectLoaded(slot); }
    boost::signals2::connection ConnectNotificationCenterClicked(const Slot& slot) override {
        return this->ConnectClicked(0, slot);
    }
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override { return this->ConnectClicked(1, slot); }
    boost::signals2::connection ConnectButtonClicked(const Slot& slot) override {
        return this->ConnectClicked(2, slot);
    }
    boost::signals2::connection ConnectSelectChanged(const IndexSlot& slot) override {
        return selectChanged_.connect(slot);
    }
    std::uint64_t SelectedIndex() override;
    void RefuseHidingWarnings(const std::wstring& refusal) override;

    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    boost::signals2::signal<void(std::uint64_t)> selectChanged_;
};

typedef NotificationDetailPage<NotificationDetail::AutomaticDefinitionsUpdateDisabled>
    NotificationCenterAutomaticDefinitionsUpdateDisabled;
typedef NotificationDetailPage<NotificationDetail::RealTimeProtectionDisabled>
    NotificationCenterRealTimeProtectionDisabled;
typedef NotificationDetailPage<NotificationDetail::EmailProtectionDisabled> NotificationCenterEmailProtectionDisabled;
typedef NotificationDetailPage<NotificationDetail::DefinitionsOutOfDate> NotificationCenterDefinitionsOutOfDate;
typedef NotificationDetailPage<NotificationDetail::NoDefinitions> NotificationCenterNoDefinitions;
typedef NotificationDetailPage<NotificationDetail::SystemScanOld> NotificationCenterSystemScanOld;

}  // namespace View
}  // namespace CorvaneDesktop
