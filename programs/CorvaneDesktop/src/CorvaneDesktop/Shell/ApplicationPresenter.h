#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IFeatures.h"
#include "CorvaneDesktop/Shell/IPinPrompt.h"
#include "CorvaneDesktop/Shell/ISections.h"
#include "CorvaneServiceKernel/Lightbox.h"
#include "CorvaneServiceKernel/Page.h"

#include <boost/optional.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The main window's presenter: ties the window to the service (connection, protection status, notification
// count, engines, the restore, page and light-box requests), the window's own buttons and the "pin-code-request"
// switch. It hooks the Features, PIN entry and coordinator pages it reaches. For the user-interface loop's thread
// only; its subscriptions end with it.
class Application : public MarkupFrame::Presenter<Application, View::IApplication> {
  public:
    // The presenter under "Application" and its hooks, in their order.
    static void Register();

    void OnFeatures(const boost::shared_ptr<View::IFeatures>& view) { features_ = view; }
    void OnNotificationCenterCoordinator(const boost::shared_ptr<View::INotificationCenterSection>& view) {
        notificationCenter_ = view;
    }
    void OnKeepAlive(const boost::shared_ptr<MarkupFrame::IClientFactoryObject>&) {}
    void OnPinValidation(const boost::shared_ptr<View::IPinPrompt>& view) { pinValidation_ = view; }
    void OnSupportCenterCoordinator(const boost::shared_ptr<View::ISupportCenterSection>& view) {
        supportCenter_ = view;
    }
    void OnRealTimeProtectionCoordinator(const boost::shared_ptr<View::IRealTimeProtectionSection>& view) {
        realTimeProtection_ = view;
    }

    void CheckConnection();
    void UpdateProtectionStatus();
    void UpdateNotificationsCount();
    void CheckEngines();
    void ShowPinCodePage();
    void CancelPinCodeEnter();
    void CloseWindow();
    void MinimizeWindow();
    void OpenMakerSite();
    void ShowSupportCenter();
    void ShowNotificationCenter();
    void OnServiceStarted();
    void OnRestoreRequest(const std::wstring& target);
    void OnShowPageRequest(CorvaneServiceKernel::Page::Enum page);
    void OnShowLightboxRequest(CorvaneServiceKernel::Lightbox::Enum lightBox, bool flag);
    void OnLocaleChanged();

    // The arguments the shell's presenters read in place of the process's own; none gives the process's own back.
    static void SetArgumentsForTesting(const boost::optional<std::vector<std::string>>& arguments);
    static const boost::optional<std::vector<std::string>>& ArgumentsForTesting();
    // Who tells a scan another program asked for and the service turned down (the scan pages): the main window
    // hands it the reason it was started with ("--scan-not-started"), once its connection first starts, and the
    // reason a second instance's restore request carries.
    static void SetScanNotStartedTeller(std::function<void(const std::string& reason)> teller);

  protected:
    // The frame event: the icon, the subscriptions (made anew, so they exist once), the connection check.
    void AttachEvents(const boost::shared_ptr<View::IApplication>& view) override;

  private:
    friend class MarkupFrame::Presenter<Application, View::IApplication>;
    Application() = default;
    ~Application() override = default;

    void Subscribe(const boost::shared_ptr<View::IApplication>& view);

    boost::weak_ptr<View::IFeatures> features_;
    boost::weak_ptr<View::INotificationCenterSection> notificationCenter_;
    boost::weak_ptr<View::IPinPrompt> pinValidation_;
    boost::weak_ptr<View::ISupportCenterSection> supportCenter_;
    boost::weak_ptr<View::IRealTimeProtectionSection> realTimeProtection_;
    bool scanNotStartedTold_ = false;
    bool pinCodePageShown_ = false;
    // The connection objects and the director outlive the presenter: these end its subscriptions with it.
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
