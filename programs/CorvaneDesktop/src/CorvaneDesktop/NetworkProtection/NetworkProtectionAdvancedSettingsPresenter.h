#pragma once

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAdvancedSettings.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneNetworkProtection/Settings.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The firewall's advanced settings, bound to the module's table by the page's controls (SettingBinding): each switch
// and the default action as the service reports them, re-read on every new connection and on each setting's own
// callback (what the callback carries is not used), a switch after asking whether the firewall has started (its
// third face). A click changes nothing until the service reports back; a refused change is told to the user (the
// default action's in the firewall's own words: it holds for every user), and a default action that was not taken
// is read back into the list. Every handler keeps a remote failure to itself (one line at 4000). For the
// user-interface loop's thread only; its subscriptions end with it.
class NetworkProtectionAdvancedSettings
    : public MarkupFrame::Presenter<NetworkProtectionAdvancedSettings, View::INetworkProtectionAdvancedSettings> {
  public:
    void OnCoordinator(const boost::shared_ptr<View::INetworkProtectionCoordinator>& view) { coordinator_ = view; }

    void UpdateAll();

  protected:
    void AttachEvents(const boost::shared_ptr<View::INetworkProtectionAdvancedSettings>& view) override;

  private:
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::INetworkProtectionCoordinator> coordinator_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    SettingBinding<CorvaneCommon::NetworkProtectionServer, CorvaneNetworkProtection::Setting::All> settings_{
        "CorvaneDesktop::Presenter::NetworkProtectionAdvancedSettings::UpdateAll",
        "CorvaneDesktop::Presenter::NetworkProtectionAdvancedSettings::ChangeSetting"};
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
