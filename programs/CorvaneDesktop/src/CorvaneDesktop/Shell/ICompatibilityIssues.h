#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneServiceKernel/Incompatible.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace View {

class ICompatibilityIssuesBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~ICompatibilityIssuesBase() = default;
    virtual boost::signals2::connection OnFrameEvent(const Slot& slot) = 0;
    virtual boost::signals2::connection OnContinueClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnCancelClicked(const Slot& slot) = 0;
};

// The light box listing the installed products that do not go with a feature about to be installed.
class ICompatibilityIssues : public ICompatibilityIssuesBase {
  public:
    // Replaces the list: one "div" per product, "first second".
    virtual void SetIncompatibles(const std::vector<CorvaneServiceKernel::Incompatible>& incompatibles) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::ICompatibilityIssues> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::ICompatibilityIssues& view,
                                               const boost::function<void()>& slot) {
        return view.OnFrameEvent(slot);
    }
};

}  // namespace MarkupFrame
