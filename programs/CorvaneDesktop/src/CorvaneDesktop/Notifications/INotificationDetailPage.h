#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Notifications/NotificationDetailKinds.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace CorvaneDesktop {
namespace View {

// A page of one notification kind inside the notification center: two links back to the list, an action button
// and, on most kinds, a drop-down whose entry k stands for notification action k. For the user-interface loop's
// thread only.
template <class Kind>
class INotificationDetailPage {
  public:
    typedef boost::function<void()> Slot;
    typedef boost::function<void(std::uint64_t)> IndexSlot;

    virtual ~INotificationDetailPage() = default;

    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectNotificationCenterClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBackClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectButtonClicked(const Slot& slot) = 0;
    // The entry the user chose (its value, widened with its sign); the drop-down shows entry 1 again once the
    // slots have run.
    virtual boost::signals2::connection ConnectSelectChanged(const IndexSlot& slot) = 0;
    // The entry the drop-down shows; 0 without a drop-down.
    virtual std::uint64_t SelectedIndex() = 0;
    // The drop-down's entries that hide the warning refused (`refusal`, who may) when its kind warns that protection
    // is down; empty offers them.
    virtual void RefuseHidingWarnings(const std::wstring& refusal) = 0;
};

typedef INotificationDetailPage<NotificationDetail::AutomaticDefinitionsUpdateDisabled>
    INotificationCenterAutomaticDefinitionsUpdateDisabled;
typedef INotificationDetailPage<NotificationDetail::RealTimeProtectionDisabled>
    INotificationCenterRealTimeProtectionDisabled;
typedef INotificationDetailPage<NotificationDetail::EmailProtectionDisabled> INotificationCenterEmailProtectionDisabled;
typedef INotificationDetailPage<NotificationDetail::DefinitionsOutOfDate> INotificationCenterDefinitionsOutOfDate;
typedef INotificationDetailPage<NotificationDetail::NoDefinitions> INotificationCenterNoDefinitions;
typedef INotificationDetailPage<NotificationDetail::SystemScanOld> INotificationCenterSystemScanOld;

// The software update's page: its button is the update-now button, which carries whether the start asks for an
// administrator's consent ("shield" "yes" or "no").
class INotificationCenterSoftwareUpdateAvailable
    : public INotificationDetailPage<NotificationDetail::SoftwareUpdateAvailable> {
  public:
    virtual void ShowShield(bool on) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <class Kind>
struct LoadedEvent<CorvaneDesktop::View::INotificationDetailPage<Kind>> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::INotificationDetailPage<Kind>& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

template <>
struct LoadedEvent<CorvaneDesktop::View::INotificationCenterSoftwareUpdateAvailable> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::INotificationCenterSoftwareUpdateAvailable& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
