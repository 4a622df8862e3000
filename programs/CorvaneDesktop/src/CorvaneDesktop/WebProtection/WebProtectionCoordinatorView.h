#pragma once

#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/SectionCoordinator.h"

namespace CorvaneDesktop {
namespace View {

// Page "WebProtectionCoordinator": "ParentalControlExcludes", "WebProtection" (the main page),
// "WebProtectionMalwareScannerAdvancedSettings", "ParentalControlAdvancedSettings", "WebProtectionAdvancedSettings",
// "ManageParentalControl". On load it raises its Loaded event and shows no page by itself: whoever opens the
// section says which. For the user-interface loop's thread only.
class WebProtectionCoordinator : public SectionCoordinator<IWebProtectionCoordinator> {
  public:
    enum Child : std::size_t {
        ParentalControlExcludes,
        WebProtection,
        MalwareScannerAdvancedSettings,
        ParentalControlAdvancedSettings,
        AdvancedSettings,
        ManageParentalControl
    };

    WebProtectionCoordinator();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override {
        return SectionCoordinator::ConnectLoaded(slot);
    }

    void ShowParentalControlExcludes() override;
    void ShowWebProtection() override;
    void ShowWebProtectionMalwareScannerAdvancedSettings() override;
    void ShowParentalControlAdvancedSettings() override;
    void ShowWebProtectionAdvancedSettings() override;
    void ShowManageParentalControl() override;

  protected:
    // Runs before the child is shown; does nothing here.
    virtual void BeforeShow(Child child) {}

  private:
    void ShowChild(Child child);
};

}  // namespace View
}  // namespace CorvaneDesktop
