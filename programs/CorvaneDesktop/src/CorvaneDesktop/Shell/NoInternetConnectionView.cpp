#include "CorvaneDesktop/Shell/NoInternetConnectionView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool NoInternetConnectionViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"NoInternetConnection", [] { return boost::make_shared<NoInternetConnection>(); }),
     true);

}  // namespace

NoInternetConnection::NoInternetConnection()
    : BaseView(L"NoInternetConnection.htm", {L"#no-internet-connection-close"},
               MarkupFrame::ClickDispatch::FirstMatch) {}

boost::signals2::connection NoInternetConnection::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}

boost::signals2::connection NoInternetConnection::ConnectClose(const Slot& slot) { return ConnectClicked(0, slot); }

}  // namespace View
}  // namespace CorvaneDesktop
