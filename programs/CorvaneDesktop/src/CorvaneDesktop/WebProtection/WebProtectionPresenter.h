#pragma once

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ICompatibilityIssues.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneDesktop/WebProtection/IWebProtection.h"
#include "CorvaneWebProtection/Settings.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The web protection page: web protection and parental control (the module's adult-content detection) as the
// service reports them, bound to the module's table by the page's controls (SettingBinding), both re-read on every
// new connection, on web protection's Initialized and Enabled, on adult-content detection's report and on a
// finished reset. A click sends the change and shows nothing until the service reports back; parental control is
// switched on only while web protection is on. Every handler keeps a remote failure to itself (one line at 4000; a
// switch that cannot be read keeps only its own face); a refused change is told to the user. For the user-interface
// loop's thread only; its subscriptions end with it.
class WebProtection : public MarkupFrame::Presenter<WebProtection, View::IWebProtection> {
  public:
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnCompatibilityIssues(const boost::shared_ptr<View::ICompatibilityIssues>& view) { compatibility_ = view; }
    void OnCoordinator(const boost::shared_ptr<View::IWebProtectionCoordinator>& view) { coordinator_ = view; }

    void Update();
    void RequestFeatureInstallation();
    void ShowAdvancedSettings();
    void ShowParentalControlAdvancedSettings();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IWebProtection>& view) override;

  private:
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::IWebProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::ICompatibilityIssues> compatibility_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    // Web protection's switch, the feature's of four faces, and parental control's, by their settings' names on the
    // page.
    SettingBinding<CorvaneCommon::WebProtectionServer, CorvaneWebProtection::Setting::All> settings_{
        "CorvaneDesktop::Presenter::WebProtection::Update", "CorvaneDesktop::Presenter::WebProtection::ChangeSetting"};
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
