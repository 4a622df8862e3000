#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ISections.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

// The network protection section: six pages, one at a time in its "#content-holder". Each show operation brings
// its page to the front, again when it is in front already; the section keeps no history, so a page's way back is
// the show operation of the page it leads to. For the user-interface loop's thread only.
class INetworkProtectionCoordinator : public INetworkProtectionSection {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INetworkProtectionCoordinator() = default;

    virtual boost::signals2::connection OnFrameEvent(const Slot& slot) = 0;
    virtual void ShowApplicationsRules() = 0;
    virtual void ShowAdvancedSettings() = 0;
    // One adapter's profile, and the list of adapters.
    virtual void ShowAdapterSettings() = 0;
    virtual void ShowAddRule() = 0;
    virtual void ShowAdaptersSettings() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::INetworkProtectionCoordinator> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::INetworkProtectionCoordinator& view,
                                               const boost::function<void()>& slot) {
        return view.OnFrameEvent(slot);
    }
};

}  // namespace MarkupFrame
