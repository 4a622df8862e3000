#pragma once

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneDesktop/WebProtection/IWebProtectionAdvancedSettings.h"
#include "CorvaneWebProtection/Settings.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// Web protection's advanced settings: anti-phishing, the web malware scanner and malware-address detection, bound to
// web protection's table by the page's controls (SettingBinding), each from its own initialised question and then
// its setting, all three re-read on every new connection, on each of web protection's reports that concern them and
// on a finished reset. A switch-off click is always sent, a switch-on click only while web protection itself is on;
// neither shows anything until the service reports back. Every handler keeps a remote failure to itself (one line at
// 4000; a part that cannot be read keeps only its own switch as it was); a refused change is told to the user. For
// the user-interface loop's thread only; its subscriptions end with it.
class WebProtectionAdvancedSettings
    : public MarkupFrame::Presenter<WebProtectionAdvancedSettings, View::IWebProtectionAdvancedSettings> {
  public:
    void OnCoordinator(const boost::shared_ptr<View::IWebProtectionCoordinator>& view) { coordinator_ = view; }

    void Update();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IWebProtectionAdvancedSettings>& view) override;

  private:
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::IWebProtectionCoordinator> coordinator_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    SettingBinding<CorvaneCommon::WebProtectionServer, CorvaneWebProtection::Setting::All> settings_{
        "CorvaneDesktop::Presenter::WebProtectionAdvancedSettings::Update",
        "CorvaneDesktop::Presenter::WebProtectionAdvancedSettings::ChangeSetting"};
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
