/*
 * Registers the factory for the "Resetting" page during static initialisation and builds the page
 * from its markup; the selector list is empty, so the page has no click to connect.
 */
#include "CorvaneDesktop/AppManagement/ResettingView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool ResettingViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                          L"Resetting", [] { return boost::make_shared<Resetting>(); }),
                                      true);

}  // namespace

Resetting::Resetting() : BaseView(L"Resetting.htm", {}, MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection Resetting::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }

}  // namespace View
}  // namespace CorvaneDesktop
