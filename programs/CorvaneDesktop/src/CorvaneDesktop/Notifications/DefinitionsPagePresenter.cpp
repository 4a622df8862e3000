/*
 * Sends the user's choice on a definitions page as a notification action and then goes back to the
 * list. A drop-down choice and a button click both end in ApplyAction, which navigates only when
 * the sending succeeded. Both page kinds are registered during static initialisation.
 */
#include "CorvaneDesktop/Notifications/DefinitionsPagePresenter.h"

#include <type_traits>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

constexpr std::uint64_t DefinitionsPageFix = 1;

const bool DefinitionsPagePresenterRegistered =
    (NotificationCenterDefinitionsOutOfDate::Register(), NotificationCenterNoDefinitions::Register(), true);

}  // namespace

template <class Kind>
void DefinitionsPage<Kind>::AttachEvents(const boost::shared_ptr<View::INotificationDetailPage<Kind>>& view) {
    this->ConnectLinks(*view);
    this->Keep(view->ConnectSelectChanged(this->Guard([this](std::uint64_t index) { ApplyAction(index); })));
    this->Keep(view->ConnectButtonClicked(this->Guard([this] {
        // Without definitions the one button asks for them.
        if (std::is_same<Kind, View::NotificationDetail::NoDefinitions>::value)
            ApplyAction(DefinitionsPageFix);
        else if (const auto page = this->GetView())
            ApplyAction(page->SelectedIndex());
    })));
}

template <class Kind>
void DefinitionsPage<Kind>::ApplyAction(std::uint64_t index) {
    const boost::shared_ptr<View::IApplication> application = this->application_.lock();
    const boost::shared_ptr<View::INotificationCenterCoordinator> coordinator = this->coordinator_.lock();
    // Both pages are looked up before SendAction runs, so no action is sent when the navigation
    // that belongs to it could not follow.
    if (!application || !coordinator || !this->SendAction(index)) return;
    if (index == DefinitionsPageFix) application->ShowNoDefinitions();
    coordinator->ShowNotificationCenter();
}

// The member bodies are in this source file, so other files can link only to the kinds
// instantiated here; a new kind needs its own line.
template class DefinitionsPage<View::NotificationDetail::DefinitionsOutOfDate>;
template class DefinitionsPage<View::NotificationDetail::NoDefinitions>;

}  // namespace Presenter
}  // namespace CorvaneDesktop
