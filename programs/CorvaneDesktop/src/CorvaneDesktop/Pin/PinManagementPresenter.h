#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Pin/IPinManagement.h"
#include "CorvaneDesktop/Pin/IPinValidation.h"
#include "CorvaneDesktop/Shell/IAppManagementCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IFeatures.h"

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The PIN management page's presenter: the first set-up (offered once, on the service's request after a desktop
// first connects), the changes of the PIN and the retrieval address behind the PIN road, and the light box's close,
// which goes through the service so that every desktop closes it. A new PIN is exactly four decimal digits; the
// typed PIN is held only until the first set-up's summary shows it, and never logged. Every step that calls the
// service contains its own failure (one line at 4000; the screen stays). For the user-interface loop's thread only;
// its subscriptions end with it.
class PinManagement : public MarkupFrame::Presenter<PinManagement, View::IPinManagement> {
  public:
    // The presenter under "PinManagement" and its hooks under "Application", "AppManagementCoordinator", "Features"
    // and "PinValidation".
    static void Register();

    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnCoordinator(const boost::shared_ptr<View::IAppManagementCoordinator>& view) { coordinator_ = view; }
    void OnFeatures(const boost::shared_ptr<View::IFeatures>& view) { features_ = view; }
    void OnPinValidation(const boost::shared_ptr<View::IPinValidation>& view) { pinValidation_ = view; }

    // Asks the service for the first set-up when it has not been completed.
    static void RequestPinCodeSetup();
    void CallWithPin(const boost::function<void()>& action);
    // Asks the service to close the light box in every desktop.
    static void CloseLightbox();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IPinManagement>& view) override;

  private:
    friend class MarkupFrame::Presenter<PinManagement, View::IPinManagement>;
    PinManagement() = default;
    ~PinManagement() override = default;

    void FirstPin();
    void FirstAddress(View::IPinManagement::Scenario::Enum from);
    void ChangePin();
    void ChangeAddress(View::IPinManagement::Scenario::Enum from);
    void ShowAppManagement();
    void SetupRequested();

    void StoreFirstAddress(const std::wstring& email);
    void StoreNewPin();
    void StoreNewAddress(const std::wstring& email, bool throughLock);

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IAppManagementCoordinator> coordinator_;
    boost::weak_ptr<View::IFeatures> features_;
    boost::weak_ptr<View::IPinValidation> pinValidation_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    // A change sent through the lock whose summary waits for the service's report that it was applied.
    bool pinPending_ = false;
    boost::optional<std::wstring> addressPending_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
