#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/EmailProtection/IEmailProtection.h"
#include "CorvaneDesktop/EmailProtection/IEmailProtectionSafeList.h"
#include "CorvaneDesktop/Protection/IEmailProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ICompatibilityIssues.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneEmailProtection/Settings.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The e-mail protection page: the switch, its two dependent controls and the anti-spam level as the service reports
// them, read again on every new connection and on the service's Initialized, Enabled and level reports; the switch
// and the level are bound to the module's table by the page's controls (SettingBinding). A switch
// click or a level choice is sent and changes nothing until the service reports back; switching off is for
// administrators, lowering the level too, and a refusal is told to the user. A level chosen while the PIN lock waits
// for its PIN shows the level in force until the service reports the change. Every handler keeps a remote failure to
// itself (one line at 4000). For the user-interface loop's thread only; its subscriptions end with it.
class EmailProtection : public MarkupFrame::Presenter<EmailProtection, View::IEmailProtection> {
  public:
    // The creator under "EmailProtection", then the hooks under "Application", "EmailProtectionCoordinator",
    // "CompatibilityIssues" and "EmailProtectionSafeList".
    static void Register();

    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnCoordinator(const boost::shared_ptr<View::IEmailProtectionCoordinator>& view) { coordinator_ = view; }
    void OnCompatibilityIssues(const boost::shared_ptr<View::ICompatibilityIssues>& view) { compatibility_ = view; }
    // Held for its reference only: the page uses nothing of the safe list.
    void OnSafeList(const boost::shared_ptr<View::IEmailProtectionSafeList>& view) { safeList_ = view; }

  protected:
    void AttachEvents(const boost::shared_ptr<View::IEmailProtection>& view) override;

  private:
    friend class MarkupFrame::Presenter<EmailProtection, View::IEmailProtection>;
    EmailProtection() = default;
    ~EmailProtection() override = default;

    void Update();
    void ShowSafeList();
    void RequestFeatureInstallation();
    void Keep(const boost::signals2::connection& connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IEmailProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::ICompatibilityIssues> compatibility_;
    boost::weak_ptr<View::IEmailProtectionSafeList> safeList_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    SettingBinding<CorvaneCommon::EmailProtectionServer, CorvaneEmailProtection::Setting::All> settings_{
        "CorvaneDesktop::Presenter::EmailProtection::Update",
        "CorvaneDesktop::Presenter::EmailProtection::ChangeSetting"};
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
