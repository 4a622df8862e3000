#pragma once

namespace CorvaneDesktop {
namespace View {

// What the shell asks of the sections it opens: the feature list's buttons, the main window's page requests and
// the command line bring a section's page to the front through these. Each area's container interface derives
// from its section's and adds its own pages, so that the shell reaches a section by the page name it hooks,
// without the area's own interface. For the user-interface loop's thread only.

class IRealTimeProtectionSection {
  public:
    virtual ~IRealTimeProtectionSection() = default;

    // The section's main page (its path, "crumb", hidden); its history (the path left as it is).
    virtual void ShowRealTimeProtection() = 0;
    virtual void ShowRealTimeProtectionHistory() = 0;
};

class IWebProtectionSection {
  public:
    virtual ~IWebProtectionSection() = default;

    virtual void ShowWebProtection() = 0;
};

class IEmailProtectionSection {
  public:
    virtual ~IEmailProtectionSection() = default;

    // The section's main page, its path ("crumb") hidden.
    virtual void ShowEmailProtection() = 0;
};

class INetworkProtectionSection {
  public:
    virtual ~INetworkProtectionSection() = default;

    // The section's main page.
    virtual void ShowNetworkProtection() = 0;
};

class IAppManagementSection {
  public:
    virtual ~IAppManagementSection() = default;

    virtual void ShowAppManagement() = 0;
};

class ISupportCenterSection {
  public:
    virtual ~ISupportCenterSection() = default;

    virtual void ShowSupportCenter() = 0;
};

// The support ticket form, which the feature list empties before it opens the support center.
class ISupportForm {
  public:
    virtual ~ISupportForm() = default;

    // Empty texts, the logs ticked, no subject.
    virtual void ClearForm() = 0;
};

class INotificationCenterSection {
  public:
    virtual ~INotificationCenterSection() = default;

    // The list of notifications.
    virtual void ShowNotificationCenter() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
