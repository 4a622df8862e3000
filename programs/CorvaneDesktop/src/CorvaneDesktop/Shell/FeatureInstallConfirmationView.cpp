/*
 * Registers the installation confirmation page under its name and ties its two buttons and its
 * text element to the interface that its presenter drives.
 */
#include "CorvaneDesktop/Shell/FeatureInstallConfirmationView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// Each value is a position in the selector list handed to BaseView below, so the two orders must
// change together; swapping only one would send OK clicks to the Cancel slots.
enum FeatureInstallConfirmationSelector { FeatureInstallConfirmationCancel, FeatureInstallConfirmationOk };

// The comma operator makes the constant true whatever the registration returns; it exists so that
// static initialisation runs the call. The lambda builds a new view each time it is invoked.
const bool FeatureInstallConfirmationViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"FeatureInstallConfirmation", [] { return boost::make_shared<FeatureInstallConfirmation>(); }),
     true);

}  // namespace

FeatureInstallConfirmation::FeatureInstallConfirmation()
    : BaseView(L"FeatureInstallConfirmation.htm",
               {L"#feature-install-confirmation-cancel", L"#feature-install-confirmation-ok"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection FeatureInstallConfirmation::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection FeatureInstallConfirmation::ConnectCancelClicked(const Slot& slot) {
    return ConnectClicked(FeatureInstallConfirmationCancel, slot);
}
boost::signals2::connection FeatureInstallConfirmation::ConnectOkClicked(const Slot& slot) {
    return ConnectClicked(FeatureInstallConfirmationOk, slot);
}

// Both cases write the attribute, so a later false replaces an earlier "yes".
void FeatureInstallConfirmation::SetShield(bool shield) {
    PageElement(Document(), L"#feature-install-confirmation-ok").SetAttribute("shield", shield ? L"yes" : L"no");
}

void FeatureInstallConfirmation::SetFeatureText(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#feature-install-confirmation-feature-text", text);
}

}  // namespace View
}  // namespace CorvaneDesktop
