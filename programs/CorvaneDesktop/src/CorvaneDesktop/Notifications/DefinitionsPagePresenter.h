#pragma once

#include "CorvaneDesktop/Notifications/INotificationDetailPage.h"
#include "CorvaneDesktop/Notifications/NotificationDetailPagePresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

// A page of the definitions' state (out of date, or none installed): the chosen entry is sent as the action for
// its kind; the update (the fix) also opens the definitions download page in the main window's light box; then
// the list is shown. The page without definitions has one button, which always asks for the update. A failed
// call is one line at 4000 and nothing follows it. For the user-interface loop's thread only.
template <class Kind>
class DefinitionsPage
    : public NotificationDetailPagePresenter<DefinitionsPage<Kind>, Kind, View::INotificationDetailPage<Kind>> {
  public:
    // The creator under the page's name and the hooks on the container and the main window.
    static void Register() {
        DefinitionsPage::RegisterPage();
        DefinitionsPage::RegisterApplication();
    }

    void ApplyAction(std::uint64_t index);

  protected:
    void AttachEvents(const boost::shared_ptr<View::INotificationDetailPage<Kind>>& view) override;
};

typedef DefinitionsPage<View::NotificationDetail::DefinitionsOutOfDate> NotificationCenterDefinitionsOutOfDate;
typedef DefinitionsPage<View::NotificationDetail::NoDefinitions> NotificationCenterNoDefinitions;

}  // namespace Presenter
}  // namespace CorvaneDesktop
