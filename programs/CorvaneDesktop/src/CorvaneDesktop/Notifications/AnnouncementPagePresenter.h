#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Notifications/IAnnouncementPage.h"
#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The outer page of a notice or promotion: both links return to the list, and after every new connection to the
// service the inner page is in front again. For the user-interface loop's thread only; its subscriptions end
// with it.
template <class Kind>
class AnnouncementPage : public MarkupFrame::Presenter<AnnouncementPage<Kind>, View::IAnnouncementPage<Kind>> {
    typedef MarkupFrame::Presenter<AnnouncementPage<Kind>, View::IAnnouncementPage<Kind>> Base;

  public:
    // The creator under the page's name, then the hook under "NotificationCenterCoordinator".
    static void Register();

    void OnCoordinator(const boost::shared_ptr<View::INotificationCenterCoordinator>& view) { coordinator_ = view; }

    void ShowNotificationCenter();
    void OnServiceStarted();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IAnnouncementPage<Kind>>& view) override;

  private:
    boost::weak_ptr<View::INotificationCenterCoordinator> coordinator_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

// The inner page: yes opens the document's address in the user's browser when it is a web address (http or https,
// any letter case) and dismisses the item; no dismisses it; both then return to the list. Neither does anything
// while the container is gone or the program is not connected; a dismissal the service fails is one line at 4000
// and the page stays. For the user-interface loop's thread only; its subscriptions end with it.
template <class Kind>
class AnnouncementContent : public MarkupFrame::Presenter<AnnouncementContent<Kind>, View::IAnnouncementContent<Kind>> {
    typedef MarkupFrame::Presenter<AnnouncementContent<Kind>, View::IAnnouncementContent<Kind>> Base;

  public:
    // The creator under the inner page's name, then the hooks under "NotificationCenterCoordinator" and
    // "Application".
    static void Register();

    void OnCoordinator(const boost::shared_ptr<View::INotificationCenterCoordinator>& view) { coordinator_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>&) {}

    void OnYes(const std::wstring& address);
    void OnNo();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IAnnouncementContent<Kind>>& view) override;

  private:
    // Opens the address first when there is one to open; then dismisses and shows the list.
    void Dismiss(const std::wstring* address);

    boost::weak_ptr<View::INotificationCenterCoordinator> coordinator_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

// Whether the address is one the user's web browser may be handed: http or https, in any letter case.
bool IsWebAddress(const std::wstring& address);

}  // namespace Presenter
}  // namespace CorvaneDesktop
