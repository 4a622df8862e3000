/*
 * Registers the e-mail protection page and ties its two buttons to click subscriptions, leaving
 * the setting controls to the base class.
 */
#include "CorvaneDesktop/EmailProtection/EmailProtectionView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// Positions in the constructor's selector list; a change to the order of one must be made in the
// other.
enum EmailProtectionClicked : std::size_t { NotInstalledClicked, ManageWhiteListClicked };

const bool EmailProtectionViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"EmailProtection",
                                                               [] { return boost::make_shared<EmailProtection>(); }),
     true);

}  // namespace

EmailProtection::EmailProtection()
    : SettingControlsView(L"EmailProtection.htm",
                          {L"#email-protection-not-installed", L"#email-protection-manage-white-list"},
                          MarkupFrame::ClickDispatch::EveryMatch) {}

// The BaseView qualifier is needed: an unqualified call would find this override again and recurse
// without end.
boost::signals2::connection EmailProtection::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection EmailProtection::ConnectNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(NotInstalledClicked, slot);
}
boost::signals2::connection EmailProtection::ConnectManageWhiteListClicked(const Slot& slot) {
    return ConnectClicked(ManageWhiteListClicked, slot);
}

}  // namespace View
}  // namespace CorvaneDesktop
