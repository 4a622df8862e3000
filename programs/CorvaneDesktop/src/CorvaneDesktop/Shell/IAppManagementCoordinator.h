#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ISections.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

// The application management section: the settings page and the ignored notifications, one at a time. For the
// user-interface loop's thread only.
class IAppManagementCoordinator : public IAppManagementSection {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IAppManagementCoordinator() = default;

    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    virtual void ShowAppManagementIgnoredNotifications() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IAppManagementCoordinator> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IAppManagementCoordinator& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
