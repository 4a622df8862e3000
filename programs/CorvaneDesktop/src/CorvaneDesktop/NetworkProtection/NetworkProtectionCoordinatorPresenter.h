#pragma once

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Protection/ProtectionCoordinatorsPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

// Page "NetworkProtectionCoordinator": its main page is "NetworkProtection".
class NetworkProtectionCoordinator
    : public ProtectionCoordinator<NetworkProtectionCoordinator, View::INetworkProtectionCoordinator,
                                   CorvaneCommon::NetworkProtectionServer> {
  public:
    static void ShowMain(View::INetworkProtectionCoordinator& view) { view.ShowNetworkProtection(); }
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
