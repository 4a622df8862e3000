#pragma once

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneDesktop/Notifications/NotificationDetailKinds.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// Sends the action (the entry's low 32 bits) for the kind; false when nothing was sent: not connected, or the
// service failed or refused it (a refusal to lower protection told in the shared box, every failure logged under
// the function's name).
bool SendNotificationAction(const char* function, CorvaneServiceKernel::NotificationType::Enum type,
                            std::uint64_t index);

// "CorvaneDesktop::Presenter::<page>::<operation>".
std::string DetailFunctionName(const std::wstring& page, const char* operation);

template <class Kind>
constexpr CorvaneServiceKernel::NotificationType::Enum NotificationDetailKindType() {
    return View::NotificationDetailKind<Kind>::Type;
}

// What the presenters of the notification center's pages of one kind share (over the concrete presenter, its
// page's kind and its view interface): the links to the container and the main window, the way back to the list,
// and the sending of the user's action. For the user-interface loop's thread only; its subscriptions end with it.
template <class Concrete, class Kind, class Page>
class NotificationDetailPagePresenter : public MarkupFrame::Presenter<Concrete, Page> {
  public:
    void OnCoordinator(const boost::shared_ptr<View::INotificationCenterCoordinator>& view) { coordinator_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }

    // Shows the list while the container lives; asks nothing of the service.
    void ShowList() {
        if (const boost::shared_ptr<View::INotificationCenterCoordinator> coordinator = coordinator_.lock())
            coordinator->ShowNotificationCenter();
    }

  protected:
    typedef MarkupFrame::Presenter<Concrete, Page> Base;

    // The creator under the page's own name, then the hook on the container.
    static void RegisterPage() {
        Base::Register(View::NotificationDetailPageName<Kind>());
        Base::template RegisterHook<View::INotificationCenterCoordinator>(L"NotificationCenterCoordinator",
                                                                          &Concrete::OnCoordinator);
    }
    static void RegisterApplication() {
        Base::template RegisterHook<View::IApplication>(L"Application", &Concrete::OnApplication);
    }

    // The page's subscriptions start again with each load: the two links first.
    void ConnectLinks(Page& view) {
        subscriptions_.clear();
        Keep(view.ConnectNotificationCenterClicked(this->Guard([this] { ShowList(); })));
        Keep(view.ConnectBackClicked(this->Guard([this] { ShowList(); })));
        // Hiding a warning that protection is down is an administrator's, by the Action row.
        Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(this->Guard([this] {
            if (const boost::shared_ptr<Page> page = this->GetView())
                page->RefuseHidingWarnings(WarningHidingRefusal());
        })));
    }
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    // Sends the entry's action for the page's kind (the entry's low 32 bits); false when nothing was sent: not
    // connected, or the service failed or refused it (told and logged under the page's ApplyAction).
    bool SendAction(std::uint64_t index) {
        return SendNotificationAction(FunctionName("ApplyAction"), NotificationDetailKindType<Kind>(), index);
    }

    // "CorvaneDesktop::Presenter::NotificationCenter<Name>::<operation>", for the log lines.
    static const char* FunctionName(const char* operation) {
        static std::map<std::string, std::string> names;
        std::string& name = names[operation];
        if (name.empty()) name = DetailFunctionName(View::NotificationDetailPageName<Kind>(), operation);
        return name.c_str();
    }

    boost::weak_ptr<View::INotificationCenterCoordinator> coordinator_;
    boost::weak_ptr<View::IApplication> application_;

  private:
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
