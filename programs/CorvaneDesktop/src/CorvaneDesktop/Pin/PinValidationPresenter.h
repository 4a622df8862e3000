#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Pin/IPinValidation.h"
#include "CorvaneDesktop/Shell/IApplication.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The PIN prompt's presenter: it sends the typed PIN to the service as the validation scenario asks (forced and
// checked for a desktop page's action, entered for the service's own request), runs the action a desktop page left
// once the PIN is confirmed, follows the service's prompt callbacks, and mails a forgotten PIN to the stored
// address. The typed PIN is never kept or logged. Every step that calls the service contains its own failure (one
// line at 4000; the screen stays). For the user-interface loop's thread only; its subscriptions end with it.
class PinValidation : public MarkupFrame::Presenter<PinValidation, View::IPinValidation> {
  public:
    // The presenter under "PinValidation" and its hook under "Application".
    static void Register();

    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }

    void SubmitPin(const boost::shared_ptr<View::IPinValidation>& view, const std::wstring& pin);
    void ResendPin();
    void CancelPinCodeInput();
    void ShowPinCodeInput(View::IPinValidation::InputScenario::Enum scenario);
    // The invalid-pin screen, with the time left when the service refuses this user's entries after too many wrong
    // PINs.
    void ShowInvalidPin(View::IPinValidation& view);
    // While a lock-out is told: its seconds again, from the service, or that it is over.
    void CountLockOutDown();
    void ClosePinValidation();
    void ResetValidationScenario();
    void UpdateForgotKey();

    // The address whose reachability stands for the internet's on the forgot link: the "parental_control" entry of
    // the web-service settings.
    static std::wstring ReachabilityAddress();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IPinValidation>& view) override;

  private:
    friend class MarkupFrame::Presenter<PinValidation, View::IPinValidation>;
    PinValidation() = default;
    ~PinValidation() override = default;

    boost::weak_ptr<View::IApplication> application_;
    // How long this user's entries are refused, from the service; 0 when it cannot tell.
    std::uint32_t LockOutSeconds();

    // Whether this program asked for the mail-out whose answer is still to come.
    bool mailAsked_ = false;
    // Whether the entry this program sent last was checked by the service (no lock-out in force when it went), until
    // its answer is shown; and what the lock-out shown says of it, while one is shown.
    std::optional<bool> entryChecked_;
    bool lockOutChecked_ = false;
    bool lockOutShown_ = false;
    // The connection objects outlive the presenter: these end its subscriptions with it.
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
