#pragma once

#include "CorvaneDesktop/Protection/IEmailProtectionCoordinator.h"
#include "CorvaneDesktop/Protection/IRealTimeProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/SectionCoordinator.h"

namespace CorvaneDesktop {
namespace View {

// Page "EmailProtectionCoordinator": "EmailProtectionAddToList", "EmailProtection" (the main page),
// "EmailProtectionSafeList". Raises its frame event, then shows its main page.
class EmailProtectionCoordinator : public SectionCoordinator<IEmailProtectionCoordinator> {
  public:
    enum Child : std::size_t { AddToList, EmailProtection, SafeList };

    EmailProtectionCoordinator();

    boost::signals2::connection OnFrameEvent(const Slot& slot) override { return ConnectLoaded(slot); }

    void Ready() override;
    void ShowEmailProtection() override;
};

// Page "RealTimeProtectionCoordinator": "RealTimeProtection" (the main page), "RealTimeProtectionHistory",
// "RealTimeProtectionAdvancedSettings". Shows its main page, then raises its frame event.
class RealTimeProtectionCoordinator : public SectionCoordinator<IRealTimeProtectionCoordinator> {
  public:
    enum Child : std::size_t { RealTimeProtection, History, AdvancedSettings };

    RealTimeProtectionCoordinator();

    boost::signals2::connection OnFrameEvent(const Slot& slot) override { return ConnectLoaded(slot); }

    void Ready() override;
    void ShowRealTimeProtection() override;
    void ShowRealTimeProtectionHistory() override;
    void ShowRealTimeProtectionAdvancedSettings() override;
};

}  // namespace View
}  // namespace CorvaneDesktop
