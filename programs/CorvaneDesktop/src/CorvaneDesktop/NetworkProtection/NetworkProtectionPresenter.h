#pragma once

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtection.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ICompatibilityIssues.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneNetworkProtection/Settings.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The network protection page: the firewall's switch as the service reports it, bound to the module's table by the
// page's controls (SettingBinding), re-read on every new connection and on every switch of the firewall (by whichever
// client). A click sends the change and shows nothing until the service reports back; the not-installed offer asks
// for the installation through the shared request. Every handler keeps a remote failure to itself (one line at
// 4000); a refused change is told to the user. For the user-interface loop's thread only; its subscriptions end with
// it.
class NetworkProtection : public MarkupFrame::Presenter<NetworkProtection, View::INetworkProtection> {
  public:
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnCompatibilityIssues(const boost::shared_ptr<View::ICompatibilityIssues>& view) { compatibility_ = view; }
    void OnCoordinator(const boost::shared_ptr<View::INetworkProtectionCoordinator>& view) { coordinator_ = view; }

    void OpenAdvancedSettings();
    void OfferInstallation();

  protected:
    void AttachEvents(const boost::shared_ptr<View::INetworkProtection>& view) override;

  private:
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::ICompatibilityIssues> compatibility_;
    boost::weak_ptr<View::INetworkProtectionCoordinator> coordinator_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    // The firewall's switch, the feature's of four faces, by its setting's name on the page.
    SettingBinding<CorvaneCommon::NetworkProtectionServer, CorvaneNetworkProtection::Setting::All> settings_{
        "CorvaneDesktop::Presenter::NetworkProtection::UpdateState",
        "CorvaneDesktop::Presenter::NetworkProtection::ChangeSetting"};
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
