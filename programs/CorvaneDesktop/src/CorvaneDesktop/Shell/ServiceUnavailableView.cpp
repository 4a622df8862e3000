#include "CorvaneDesktop/Shell/ServiceUnavailableView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool ServiceUnavailableViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"ServiceUnavailable",
                                                               [] { return boost::make_shared<ServiceUnavailable>(); }),
     true);

}  // namespace

ServiceUnavailable::ServiceUnavailable()
    : BaseView(L"ServiceUnavailable.htm", {}, MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ServiceUnavailable::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}

}  // namespace View
}  // namespace CorvaneDesktop
