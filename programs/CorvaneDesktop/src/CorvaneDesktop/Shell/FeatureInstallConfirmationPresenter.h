#pragma once

#include "CorvaneDesktop/EmailProtection/IEmailProtection.h"
#include "CorvaneDesktop/Home/IHome.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtection.h"
#include "CorvaneDesktop/Pin/IPinValidation.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtection.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IFeatureInstallConfirmation.h"
#include "CorvaneDesktop/WebProtection/IWebProtection.h"
#include "MarkupFrame/Presenter.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The feature installation confirmation's presenter. Hooked on the not-installed elements of the dashboard and the
// protection pages, it prepares the light box those pages open (the feature's text and the updater's argument);
// OK starts the updater with that argument behind the PIN road and closes the window once it started. For the
// user-interface loop's thread only; its subscriptions end with it.
class FeatureInstallConfirmation
    : public MarkupFrame::Presenter<FeatureInstallConfirmation, View::IFeatureInstallConfirmation> {
  public:
    // The presenter under "FeatureInstallConfirmation" and its hooks under "Application", "Home",
    // "RealTimeProtection", "WebProtection", "EmailProtection", "NetworkProtection" and "PinValidation".
    static void Register();

    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnHome(const boost::shared_ptr<View::IHome>& view);
    void OnRealTimeProtection(const boost::shared_ptr<View::IRealTimeProtection>& view);
    void OnWebProtection(const boost::shared_ptr<View::IWebProtection>& view);
    void OnEmailProtection(const boost::shared_ptr<View::IEmailProtection>& view);
    void OnNetworkProtection(const boost::shared_ptr<View::INetworkProtection>& view);
    void OnPinValidation(const boost::shared_ptr<View::IPinValidation>& view) { pinValidation_ = view; }

    // Sets the installation OK starts: the updater with that argument.
    void InstallComponent(const std::wstring& argument);
    void CancelInstallation();
    void ConfirmInstallation();
    void InstallAndClose();
    void UpdateShield();

    // Starts the updater program of the installed products with that argument, without waiting; a start the
    // system refuses is tried again elevated. True once it started; every outcome is logged.
    static bool StartUpdater(const std::wstring& argument);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IFeatureInstallConfirmation>& view) override;

  private:
    friend class MarkupFrame::Presenter<FeatureInstallConfirmation, View::IFeatureInstallConfirmation>;
    FeatureInstallConfirmation() = default;
    ~FeatureInstallConfirmation() override = default;

    // A preparation: the feature's text translated, and its argument.
    boost::function<void()> Prepare(const char* text, const wchar_t* argument);

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IPinValidation> pinValidation_;
    boost::function<bool()> pending_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    // Per hooked page: the not-installed clicks connected on it.
    std::vector<std::vector<boost::signals2::scoped_connection>> pageClicks_ =
        std::vector<std::vector<boost::signals2::scoped_connection>>(5);
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
