#include "CorvaneDesktop/AppManagement/ResetCompleteView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool ResetCompleteViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                              L"ResetComplete", [] { return boost::make_shared<ResetComplete>(); }),
                                          true);

}  // namespace

ResetComplete::ResetComplete()
    : BaseView(L"ResetComplete.htm", {L"#reset-complete-close"}, MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ResetComplete::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }

boost::signals2::connection ResetComplete::OnCloseClicked(const Slot& slot) { return ConnectClicked(0, slot); }

}  // namespace View
}  // namespace CorvaneDesktop
