#include "CorvaneDesktop/WebProtection/WebProtectionCoordinatorView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool WebProtectionCoordinatorViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"WebProtectionCoordinator", [] { return boost::make_shared<WebProtectionCoordinator>(); }),
     true);

}  // namespace

WebProtectionCoordinator::WebProtectionCoordinator()
    : SectionCoordinator(
          L"WebProtectionCoordinator.htm",
          {L"ParentalControlExcludes", L"WebProtection", L"WebProtectionMalwareScannerAdvancedSettings",
           L"ParentalControlAdvancedSettings", L"WebProtectionAdvancedSettings", L"ManageParentalControl"}) {}

void WebProtectionCoordinator::ShowParentalControlExcludes() { ShowChild(ParentalControlExcludes); }

void WebProtectionCoordinator::ShowWebProtection() { ShowChild(WebProtection); }

void WebProtectionCoordinator::ShowWebProtectionMalwareScannerAdvancedSettings() {
    ShowChild(MalwareScannerAdvancedSettings);
}

void WebProtectionCoordinator::ShowParentalControlAdvancedSettings() { ShowChild(ParentalControlAdvancedSettings); }

void WebProtectionCoordinator::ShowWebProtectionAdvancedSettings() { ShowChild(AdvancedSettings); }

void WebProtectionCoordinator::ShowManageParentalControl() { ShowChild(ManageParentalControl); }

void WebProtectionCoordinator::ShowChild(Child child) {
    BeforeShow(child);
    SectionCoordinator::ShowChild(child);
}

}  // namespace View
}  // namespace CorvaneDesktop
