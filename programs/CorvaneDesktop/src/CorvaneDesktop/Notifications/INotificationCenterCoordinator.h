#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ISections.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

// The notification center's container page: the list and its nine pages of one kind, one at a time. Each show
// operation brings its page to the front, again when it is in front already; the container chooses no page by
// itself. For the user-interface loop's thread only.
class INotificationCenterCoordinator : public INotificationCenterSection {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INotificationCenterCoordinator() = default;

    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    virtual void ShowRealTimeProtectionDisabled() = 0;
    virtual void ShowEmailProtectionDisabled() = 0;
    virtual void ShowAutomaticDefinitionsUpdateDisabled() = 0;
    virtual void ShowNoDefinitions() = 0;
    virtual void ShowSoftwareUpdateAvailable() = 0;
    virtual void ShowNotice() = 0;
    virtual void ShowDefinitionsOutOfDate() = 0;
    virtual void ShowPromo() = 0;
    virtual void ShowSystemScanOld() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::INotificationCenterCoordinator> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::INotificationCenterCoordinator& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
