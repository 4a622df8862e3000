#include "CorvaneDesktop/NetworkProtection/NetworkProtectionCoordinatorView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool NetworkProtectionCoordinatorViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"NetworkProtectionCoordinator", [] { return boost::make_shared<NetworkProtectionCoordinator>(); }),
     true);

}  // namespace

NetworkProtectionCoordinator::NetworkProtectionCoordinator()
    : SectionCoordinator(
          L"NetworkProtectionCoordinator.htm",
          {L"NetworkProtectionApplicationsRules", L"NetworkProtection", L"NetworkProtectionAdvancedSettings",
           L"NetworkProtectionAdapterSettings", L"NetworkProtectionAddRule", L"NetworkProtectionAdaptersSettings"}) {}

void NetworkProtectionCoordinator::ShowChild(Child child) {
    BeforeShow(child);
    SectionCoordinator::ShowChild(child);
}

}  // namespace View
}  // namespace CorvaneDesktop
