/*
 * Turns four clicks on the form into page changes, each made through the coordinator that the hook
 * delivers. The presenter holds that coordinator weakly and looks it up at the moment of the
 * click.
 */
#include "CorvaneDesktop/EmailProtection/EmailProtectionAddToListPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// The comma expression runs the registration while statics are initialised; the constant itself
// carries no information.
const bool EmailProtectionAddToListPresenterRegistered = (EmailProtectionAddToList::Register(), true);

}  // namespace

void EmailProtectionAddToList::Register() {
    Presenter::Register(L"EmailProtectionAddToList");
    RegisterHook<View::IEmailProtectionCoordinator>(L"EmailProtectionCoordinator",
                                                    &EmailProtectionAddToList::OnCoordinator);
}

void EmailProtectionAddToList::AttachEvents(const boost::shared_ptr<View::IEmailProtectionAddToList>& view) {
    // Destroying a scoped connection disconnects it, so attaching again does not leave a click
    // handled twice.
    subscriptions_.clear();
    // Builds one handler per target page from a member pointer. With the coordinator gone, the
    // click does nothing.
    const auto show = [this](void (View::IEmailProtectionCoordinator::*page)()) {
        return Guard([this, page] {
            if (const boost::shared_ptr<View::IEmailProtectionCoordinator> coordinator = coordinator_.lock())
                ((*coordinator).*page)();
        });
    };
    typedef View::IEmailProtectionCoordinator Coordinator;
    subscriptions_.emplace_back(view->OnEmailProtectionClicked(show(&Coordinator::ShowEmailProtection)));
    subscriptions_.emplace_back(view->OnManageSafeListClicked(show(&Coordinator::ShowEmailProtectionSafeList)));
    subscriptions_.emplace_back(view->OnBackClicked(show(&Coordinator::ShowEmailProtectionSafeList)));
    subscriptions_.emplace_back(view->OnCancelClicked(show(&Coordinator::ShowEmailProtectionSafeList)));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
