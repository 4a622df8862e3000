#pragma once

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Protection/IEmailProtectionCoordinator.h"
#include "CorvaneDesktop/Protection/IRealTimeProtectionCoordinator.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The presenter of a protection section's container page: it brings the section back to its main page on every
// new service connection, every finished reset and every switch of the section's protection (on or off). It makes
// no remote calls. For the user-interface loop's thread only; its subscriptions end with it.
template <class Concrete, class View, class Connection>
class ProtectionCoordinator : public MarkupFrame::Presenter<Concrete, View> {
  public:
    void ShowMainPage() {
        if (const boost::shared_ptr<View> view = this->GetView()) Concrete::ShowMain(*view);
    }

  protected:
    // Made anew on every frame event, so that they exist once.
    void AttachEvents(const boost::shared_ptr<View>&) override {
        subscriptions_.clear();
        subscriptions_.emplace_back(
            CorvaneCommon::ApplicationServer::Instance()->OnStarted(this->Guard([this] { ShowMainPage(); })));
        if (const auto reset = CorvaneCommon::ResetServer::Instance()->CallBack())
            subscriptions_.emplace_back(reset->ConnectResetFinished(this->Guard([this] { ShowMainPage(); })));
        if (const auto section = Connection::Instance()->CallBack())
            subscriptions_.emplace_back(section->ConnectEnabled(this->Guard([this](bool) { ShowMainPage(); })));
    }

  private:
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

// Page "EmailProtectionCoordinator": its main page is "EmailProtection".
class EmailProtectionCoordinator
    : public ProtectionCoordinator<EmailProtectionCoordinator, View::IEmailProtectionCoordinator,
                                   CorvaneCommon::EmailProtectionServer> {
  public:
    static void ShowMain(View::IEmailProtectionCoordinator& view) { view.ShowEmailProtection(); }
};

// Page "RealTimeProtectionCoordinator": its main page is "RealTimeProtection".
class RealTimeProtectionCoordinator
    : public ProtectionCoordinator<RealTimeProtectionCoordinator, View::IRealTimeProtectionCoordinator,
                                   CorvaneCommon::RealTimeProtectionServer> {
  public:
    static void ShowMain(View::IRealTimeProtectionCoordinator& view) { view.ShowRealTimeProtection(); }
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
