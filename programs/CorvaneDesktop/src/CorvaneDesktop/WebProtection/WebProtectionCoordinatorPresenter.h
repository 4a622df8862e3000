#pragma once

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneDesktop/Protection/ProtectionCoordinatorsPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

// Page "WebProtectionCoordinator": its main page is "WebProtection".
class WebProtectionCoordinator : public ProtectionCoordinator<WebProtectionCoordinator, View::IWebProtectionCoordinator,
                                                              CorvaneCommon::WebProtectionServer> {
  public:
    static void ShowMain(View::IWebProtectionCoordinator& view) { view.ShowWebProtection(); }
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
