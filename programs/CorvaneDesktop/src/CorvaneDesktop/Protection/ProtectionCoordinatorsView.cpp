#include "CorvaneDesktop/Protection/ProtectionCoordinatorsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool ProtectionCoordinatorsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"EmailProtectionCoordinator", [] { return boost::make_shared<EmailProtectionCoordinator>(); }),
     MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"RealTimeProtectionCoordinator", [] { return boost::make_shared<RealTimeProtectionCoordinator>(); }),
     true);

}  // namespace

EmailProtectionCoordinator::EmailProtectionCoordinator()
    : SectionCoordinator(L"EmailProtectionCoordinator.htm",
                         {L"EmailProtectionAddToList", L"EmailProtection", L"EmailProtectionSafeList"}) {}

void EmailProtectionCoordinator::Ready() {
    SectionCoordinator::Ready();
    ShowEmailProtection();
}

void EmailProtectionCoordinator::ShowEmailProtection() { ShowMain(EmailProtection); }

RealTimeProtectionCoordinator::RealTimeProtectionCoordinator()
    : SectionCoordinator(L"RealTimeProtectionCoordinator.htm",
                         {L"RealTimeProtection", L"RealTimeProtectionHistory", L"RealTimeProtectionAdvancedSettings"}) {
}

void RealTimeProtectionCoordinator::Ready() {
    ShowRealTimeProtection();
    SectionCoordinator::Ready();
}

void RealTimeProtectionCoordinator::ShowRealTimeProtection() { ShowMain(RealTimeProtection); }

void RealTimeProtectionCoordinator::ShowRealTimeProtectionHistory() { ShowChild(History); }

void RealTimeProtectionCoordinator::ShowRealTimeProtectionAdvancedSettings() { ShowChild(AdvancedSettings); }

}  // namespace View
}  // namespace CorvaneDesktop
