#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAdapterSettings.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAdaptersSettings.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The adapters list: read on every new connection and on every AdapterChanged, in the service's order. A row's
// button reads that adapter's profile and hands both to the adapter settings page, then shows it. A remote failure
// ends its handler with one line at 4000 and leaves the page as it was. For the user-interface loop's thread
// only; its subscriptions end with it.
class NetworkProtectionAdaptersSettings
    : public MarkupFrame::Presenter<NetworkProtectionAdaptersSettings, View::INetworkProtectionAdaptersSettings> {
  public:
    void OnCoordinator(const boost::shared_ptr<View::INetworkProtectionCoordinator>& view) { coordinator_ = view; }
    void OnAdapterSettings(const boost::shared_ptr<View::INetworkProtectionAdapterSettings>& view) {
        adapterSettings_ = view;
    }

    void UpdateAdapters();
    void OpenAdapterSettings(const CorvaneServiceKernel::Adapter& adapter);

  protected:
    void AttachEvents(const boost::shared_ptr<View::INetworkProtectionAdaptersSettings>& view) override;

  private:
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::INetworkProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::INetworkProtectionAdapterSettings> adapterSettings_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
