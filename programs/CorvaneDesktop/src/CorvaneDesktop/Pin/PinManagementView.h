#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Pin/IPinManagement.h"

namespace CorvaneDesktop {
namespace View {

// Page "PinManagement": the root "#pin-management" whose "scenario" names the part shown, the ten parts with
// their inputs, buttons and summary texts, the close button and the link to application management. A click raises
// the event of every selector it matches. The submits follow typing (no script of the page does it): a new PIN's
// submit is enabled while each of its four inputs holds exactly one decimal digit, an address's while its input is
// not empty. For the user-interface loop's thread only.
class PinManagement : public MarkupFrame::BaseView<MarkupFrame::FrameView, IPinManagement> {
  public:
    PinManagement();

    boost::signals2::connection OnPageReady(const Slot& slot) override;
    boost::signals2::connection ConnectClick(Click click, const Slot& slot) override;

    void SetScenario(Scenario::Enum scenario) override;
    std::wstring GetPin(Scenario::Enum scenario) override;
    std::wstring GetPinAgain(Scenario::Enum scenario) override;
    void ClearPinAgain(Scenario::Enum scenario) override;
    void ShowMailService(bool available) override;
    void SetEmailValue(Scenario::Enum scenario, const std::wstring& email) override;
    std::wstring GetEmailValue(Scenario::Enum scenario) override;
    void SetEmailText(Scenario::Enum scenario, const std::wstring& email) override;
    void ClearSummaries() override;

    void InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  protected:
    // The address fields take what the service takes of an address.
    void Ready() override;
};

}  // namespace View
}  // namespace CorvaneDesktop
