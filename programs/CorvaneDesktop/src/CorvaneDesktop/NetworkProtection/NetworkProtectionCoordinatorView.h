#pragma once

#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/SectionCoordinator.h"

namespace CorvaneDesktop {
namespace View {

// Page "NetworkProtectionCoordinator": "NetworkProtectionApplicationsRules", "NetworkProtection" (the main page),
// "NetworkProtectionAdvancedSettings", "NetworkProtectionAdapterSettings", "NetworkProtectionAddRule",
// "NetworkProtectionAdaptersSettings". On load it raises its frame event and shows no page by itself: whoever
// opens the section says which. For the user-interface loop's thread only.
class NetworkProtectionCoordinator : public SectionCoordinator<INetworkProtectionCoordinator> {
  public:
    enum Child : std::size_t {
        ApplicationsRules,
        NetworkProtection,
        AdvancedSettings,
        AdapterSettings,
        AddRule,
        AdaptersSettings
    };

    NetworkProtectionCoordinator();

    boost::signals2::connection OnFrameEvent(const Slot& slot) override { return ConnectLoaded(slot); }

    void ShowApplicationsRules() override { ShowChild(ApplicationsRules); }
    void ShowNetworkProtection() override { ShowChild(NetworkProtection); }
    void ShowAdvancedSettings() override { ShowChild(AdvancedSettings); }
    void ShowAdapterSettings() override { ShowChild(AdapterSettings); }
    void ShowAddRule() override { ShowChild(AddRule); }
    void ShowAdaptersSettings() override { ShowChild(AdaptersSettings); }

  protected:
    // Runs before the child is shown, while the page before it is still in front; does nothing here.
    virtual void BeforeShow(Child child) {}

  private:
    void ShowChild(Child child);
};

}  // namespace View
}  // namespace CorvaneDesktop
