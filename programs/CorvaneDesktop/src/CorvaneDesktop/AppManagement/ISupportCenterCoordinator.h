#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ISections.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

// The support center's container page, as far as the shell uses it. For the user-interface loop's thread only.
class ISupportCenterCoordinator : public ISupportCenterSection {
  public:
    virtual ~ISupportCenterCoordinator() = default;

    // The page document is ready.
    virtual boost::signals2::connection ConnectReady(const boost::function<void()>& slot) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::ISupportCenterCoordinator> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::ISupportCenterCoordinator& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
