#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtection.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ICompatibilityIssues.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The network protection page: the firewall as the service reports it, re-read on every new connection and on
// every switch of the firewall (by whichever client). A click sends Enable and shows nothing until the service
// reports back; the not-installed offer asks for the installation through the shared request. Every handler
// keeps a remote failure to itself (one line at 4000); a refused change is told to the user. For the
// user-interface loop's thread only; its subscriptions end with it.
class NetworkProtection : public MarkupFrame::Presenter<NetworkProtection, View::INetworkProtection> {
  public:
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnCompatibilityIssues(const boost::shared_ptr<View::ICompatibilityIssues>& view) { compatibility_ = view; }
    void OnCoordinator(const boost::shared_ptr<View::INetworkProtectionCoordinator>& view) { coordinator_ = view; }

    void ShowNotInitialized();
    void UpdateState();
    void OpenAdvancedSettings();
    void OfferInstallation();
    void TurnOff() { Enable(false); }
    void TurnOn() { Enable(true); }

  protected:
    void AttachEvents(const boost::shared_ptr<View::INetworkProtection>& view) override;

  private:
    void Enable(bool enable);
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::ICompatibilityIssues> compatibility_;
    boost::weak_ptr<View::INetworkProtectionCoordinator> coordinator_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
