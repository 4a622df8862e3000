/*
 * Registers the factory that makes the "ResetConfirmation" page and turns the page's clicks into
 * signals, from which the presenter closes the question or sends the reset.
 */
#include "CorvaneDesktop/AppManagement/ResetConfirmationView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool ResetConfirmationViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"ResetConfirmation",
                                                               [] { return boost::make_shared<ResetConfirmation>(); }),
     true);

}  // namespace

// The place of a selector in this list is the number ConnectClicked takes below, 0 for close and 1
// for reset, so both must change together.
ResetConfirmation::ResetConfirmation()
    : BaseView(L"ResetConfirmation.htm", {L"#reset-confirmation-close", L"#reset-confirmation-reset"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ResetConfirmation::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }

boost::signals2::connection ResetConfirmation::OnCloseClicked(const Slot& slot) { return ConnectClicked(0, slot); }

boost::signals2::connection ResetConfirmation::OnResetClicked(const Slot& slot) { return ConnectClicked(1, slot); }

}  // namespace View
}  // namespace CorvaneDesktop
