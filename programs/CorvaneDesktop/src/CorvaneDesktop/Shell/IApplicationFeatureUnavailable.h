#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

class IApplicationFeatureUnavailableBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IApplicationFeatureUnavailableBase() = default;
    virtual boost::signals2::connection OnFrameEvent(const Slot& slot) = 0;
    virtual boost::signals2::connection OnCloseClicked(const Slot& slot) = 0;
};

// The light box telling that a feature cannot be used; the page that requests it sets the text.
class IApplicationFeatureUnavailable : public IApplicationFeatureUnavailableBase {
  public:
    virtual void SetText(const std::wstring& text) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IApplicationFeatureUnavailable> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IApplicationFeatureUnavailable& view,
                                               const boost::function<void()>& slot) {
        return view.OnFrameEvent(slot);
    }
};

}  // namespace MarkupFrame
