#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IAppChangeEmailBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IAppChangeEmailBase() = default;
    virtual boost::signals2::connection OnFrameEvent(const Slot& slot) = 0;
};

// The change-e-mail light box: its page is all it has.
class IAppChangeEmail : public IAppChangeEmailBase {};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IAppChangeEmail> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IAppChangeEmail& view,
                                               const boost::function<void()>& slot) {
        return view.OnFrameEvent(slot);
    }
};

}  // namespace MarkupFrame
