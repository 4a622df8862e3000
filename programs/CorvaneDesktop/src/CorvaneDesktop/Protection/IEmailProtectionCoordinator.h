#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ISections.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

// The e-mail protection section: its pages, one at a time. For the user-interface loop's thread only.
class IEmailProtectionCoordinator : public IEmailProtectionSection {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IEmailProtectionCoordinator() = default;

    virtual boost::signals2::connection OnFrameEvent(const Slot& slot) = 0;
    // The add-to-list form; the path is left as it is.
    virtual void ShowEmailProtectionAddToList() = 0;
    // The safe list; the path is left as it is.
    virtual void ShowEmailProtectionSafeList() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IEmailProtectionCoordinator> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IEmailProtectionCoordinator& view,
                                               const boost::function<void()>& slot) {
        return view.OnFrameEvent(slot);
    }
};

}  // namespace MarkupFrame
