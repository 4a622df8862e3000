#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Pin/IPinValidation.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "PinValidation": the root "#pin-validation" whose "scenario" names the screen, the enter-pin and
// invalid-pin screens with four inputs, a submit, a forgot link and a close each, and the pin-sending-success
// screen with the address and its close. A click raises the event of every selector it matches. A screen's submit
// follows its inputs as the user types (no script of the page does it): it is enabled while they are not all
// empty, since the service judges what they hold. For the user-interface loop's thread only.
class PinValidation : public MarkupFrame::BaseView<MarkupFrame::FrameView, IPinValidation> {
  public:
    PinValidation();
    ~PinValidation() override;

    boost::signals2::connection ConnectReady(const Slot& slot) override;
    boost::signals2::connection ConnectEnterPinSubmit(const Slot& slot) override;
    boost::signals2::connection ConnectEnterPinForgotKey(const Slot& slot) override;
    boost::signals2::connection ConnectEnterPinClose(const Slot& slot) override;
    boost::signals2::connection ConnectInvalidPinSubmit(const Slot& slot) override;
    boost::signals2::connection ConnectInvalidPinForgotKey(const Slot& slot) override;
    boost::signals2::connection ConnectInvalidPinClose(const Slot& slot) override;
    boost::signals2::connection ConnectPinSendingSuccessClose(const Slot& slot) override;

    void SetInputScenario(InputScenario::Enum scenario) override;
    void SetValidationScenario(ValidationScenario::Enum scenario) override;
    ValidationScenario::Enum GetValidationScenario() override;
    void SetFunction(const boost::function<void()>& function) override;
    bool IsFunctionSet() override;
    void Execute() override;
    std::wstring GetPin(InputScenario::Enum scenario) override;
    void SetEmailText(InputScenario::Enum scenario, const std::wstring& email) override;
    void ShowForgotKey(bool show) override;
    void ShowLockOut(std::uint32_t seconds, bool checked) override;
    void ShowLockOutOver() override;

    void InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    ValidationScenario::Enum scenario_ = ValidationScenario::None;
    boost::shared_ptr<boost::function<void()>> function_;
};

}  // namespace View
}  // namespace CorvaneDesktop
