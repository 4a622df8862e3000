#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Protection/IRealTimeProtectionCoordinator.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtection.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ICompatibilityIssues.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The real-time protection page: its two switches as the service reports them, re-read on every new connection
// and on each feature's Initialized and Enabled callbacks; a click sends Enable and changes nothing until the
// service reports back. The history button is usable while the history module and one of the two features are
// ready. Every handler keeps a remote failure to itself (one line at 4000); a refused change is told to the user.
// For the user-interface loop's thread only; its subscriptions end with it.
class RealTimeProtection : public MarkupFrame::Presenter<RealTimeProtection, View::IRealTimeProtection> {
  public:
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnCompatibilityIssues(const boost::shared_ptr<View::ICompatibilityIssues>& view) { compatibility_ = view; }
    void OnCoordinator(const boost::shared_ptr<View::IRealTimeProtectionCoordinator>& view) { coordinator_ = view; }

    void UpdateRealTimeProtection();
    void UpdateActiveVirusControl();
    void UpdateShowHistory();
    void RequestFeatureInstallation();
    void EnableRealTimeProtection(bool enable);
    void EnableActiveVirusControl(bool enable);
    void ShowAdvancedSettings();
    void ShowHistory();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IRealTimeProtection>& view) override;

  private:
    // A slot that runs the update while the presenter lives, a remote failure ending it with one line.
    std::function<void()> Contained(const char* function, void (RealTimeProtection::*update)());
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::ICompatibilityIssues> compatibility_;
    boost::weak_ptr<View::IRealTimeProtectionCoordinator> coordinator_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
