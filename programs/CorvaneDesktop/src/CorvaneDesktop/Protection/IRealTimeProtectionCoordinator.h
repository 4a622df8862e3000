#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ISections.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

// The real-time protection section: its pages, one at a time. For the user-interface loop's thread only.
class IRealTimeProtectionCoordinator : public IRealTimeProtectionSection {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IRealTimeProtectionCoordinator() = default;

    virtual boost::signals2::connection OnFrameEvent(const Slot& slot) = 0;
    // Brings the advanced settings to the front, the path left as it is.
    virtual void ShowRealTimeProtectionAdvancedSettings() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IRealTimeProtectionCoordinator> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IRealTimeProtectionCoordinator& view,
                                               const boost::function<void()>& slot) {
        return view.OnFrameEvent(slot);
    }
};

}  // namespace MarkupFrame
