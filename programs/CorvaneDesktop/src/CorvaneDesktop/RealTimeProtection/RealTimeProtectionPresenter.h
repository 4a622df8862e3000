#pragma once

#include "CorvaneAvcEngine/Settings.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Protection/IRealTimeProtectionCoordinator.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtection.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ICompatibilityIssues.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneRealTimeProtection/Settings.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The real-time protection page: its two switches as the service reports them, each bound to its own module's table
// by the page's controls (SettingBinding, one binding per module), re-read on every new connection and on each
// feature's Initialized and Enabled callbacks; a click sends the change and changes nothing until the service
// reports back. The history button is usable while the history module and one of the two features are ready. Every
// handler keeps a remote failure to itself (one line at 4000; a switch that cannot be read keeps only its own face);
// a refused change is told to the user. For the user-interface loop's thread only; its subscriptions end with it.
class RealTimeProtection : public MarkupFrame::Presenter<RealTimeProtection, View::IRealTimeProtection> {
  public:
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnCompatibilityIssues(const boost::shared_ptr<View::ICompatibilityIssues>& view) { compatibility_ = view; }
    void OnCoordinator(const boost::shared_ptr<View::IRealTimeProtectionCoordinator>& view) { coordinator_ = view; }

    void UpdateShowHistory();
    void RequestFeatureInstallation();
    void ShowAdvancedSettings();
    void ShowHistory();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IRealTimeProtection>& view) override;

  private:
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::ICompatibilityIssues> compatibility_;
    boost::weak_ptr<View::IRealTimeProtectionCoordinator> coordinator_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    // Each module's switch by its name on the page (`RealTimeProtection.Enabled`, `ActiveVirusControl.Enabled`): the
    // two tables name theirs alike. Each is read on its own, so a module the service lacks keeps only its own switch
    // from being shown.
    SettingBinding<CorvaneCommon::RealTimeProtectionServer, CorvaneRealTimeProtection::Setting::All> realTime_{
        "CorvaneDesktop::Presenter::RealTimeProtection::UpdateRealTimeProtection",
        "CorvaneDesktop::Presenter::RealTimeProtection::EnableRealTimeProtection"};
    SettingBinding<CorvaneCommon::AvcEngineServer, CorvaneAvcEngine::Setting::All> activeVirusControl_{
        "CorvaneDesktop::Presenter::RealTimeProtection::UpdateActiveVirusControl",
        "CorvaneDesktop::Presenter::RealTimeProtection::EnableActiveVirusControl"};
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
