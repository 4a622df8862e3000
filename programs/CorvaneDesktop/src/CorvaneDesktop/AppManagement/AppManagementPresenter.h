#pragma once

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/AppManagement/IAppManagement.h"
#include "CorvaneDesktop/Pin/IPinManagement.h"
#include "CorvaneDesktop/Pin/IPinValidation.h"
#include "CorvaneDesktop/Shell/IAppManagementCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneGamingMode/Settings.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The settings page's presenter: it turns the page's events into calls to the service (gaming mode, the PIN lock,
// community threat-sharing, the language), puts the PIN set-up and change behind the desktop's PIN check, and
// refreshes the page on every new connection, every language change and the service's callbacks. A call that
// fails ends its own step, logged, and leaves the page usable. The PIN the service reports changed is neither kept
// nor logged. For the user-interface loop's thread only; its subscriptions end with it.
class AppManagement : public MarkupFrame::Presenter<AppManagement, View::IAppManagement> {
  public:
    // The presenter under "AppManagement" and its hooks.
    static void Register();

    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnCoordinator(const boost::shared_ptr<View::IAppManagementCoordinator>& view) { coordinator_ = view; }
    void OnPinManagement(const boost::shared_ptr<View::IPinManagement>& view) { pinManagement_ = view; }
    void OnPinValidation(const boost::shared_ptr<View::IPinValidation>& view) { pinValidation_ = view; }
    void OnKeepAlive(const boost::shared_ptr<MarkupFrame::IClientFactoryObject>&) {}

    void InitLocaleList();
    void SelectCurrentLocale();
    void UpdateAll();
    // What the service's rows let this user do on the page (CorvaneCommon::CallerStanding).
    void UpdateAllowed();
    void UpdateSecurityPin();
    void UpdateEmail();
    void UpdateApplicationVersion();
    void UpdateHalvenet();
    // The community box as the service holds it, disabled with who may where this user's standing refuses.
    void ShowHalvenet(bool enabled);
    static std::wstring HalvenetOffWords();
    // The language chosen in the list: the service changes it (behind its own PIN lock) whatever the desktop's
    // PIN check finds; a PIN lock that cannot be asked counts as off.
    void ChangeLocale(std::uint64_t id);
    void CallWithPinCodeCheck(const boost::function<void()>& action);
    void ForcePinCodeCheck(const boost::function<void()>& action);

    // The address of community threat-sharing's page ($CORVANE_HALVENET_SITE, else the maker's).
    static std::wstring HalvenetPage();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IAppManagement>& view) override;

  private:
    friend class MarkupFrame::Presenter<AppManagement, View::IAppManagement>;
    AppManagement() = default;
    ~AppManagement() override = default;

    // Opens the PIN management light box in that scenario, when both it and the main window live.
    void ShowPinManagement(View::IPinManagement::Scenario::Enum scenario);
    void OpenHalvenetPage();
    // The box that says only an administrator may do what was clicked, in front.
    static void TellAdministratorOnly();

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IAppManagementCoordinator> coordinator_;
    boost::weak_ptr<View::IPinManagement> pinManagement_;
    boost::weak_ptr<View::IPinValidation> pinValidation_;
    // Gaming mode's switch, by its module's name on the page (`GamingMode.Enabled`): the page holds other modules'
    // switches of the same name.
    SettingBinding<CorvaneCommon::GamingModeServer, CorvaneGamingMode::Setting::All> gamingMode_{
        "CorvaneDesktop::Presenter::AppManagement::UpdateGamingMode",
        "CorvaneDesktop::Presenter::AppManagement::AttachEvents"};
    // The connection objects and the director outlive the presenter: these end its subscriptions with it.
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
