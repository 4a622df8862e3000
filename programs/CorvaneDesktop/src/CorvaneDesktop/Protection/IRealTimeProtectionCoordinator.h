#pragma once

#include "MarkupFrame/Presenter.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

// The real-time protection section: its pages, one at a time. For the user-interface loop's thread only.
class IRealTimeProtectionCoordinator {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IRealTimeProtectionCoordinator() = default;

    virtual boost::signals2::connection OnFrameEvent(const Slot& slot) = 0;
    // Each brings its page to the front: the section's main page (its path, "crumb", hidden), its history, its
    // advanced settings (the path left as it is).
    virtual void ShowRealTimeProtection() = 0;
    virtual void ShowRealTimeProtectionHistory() = 0;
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
