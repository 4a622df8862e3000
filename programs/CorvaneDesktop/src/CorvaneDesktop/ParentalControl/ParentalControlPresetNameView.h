#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlPresetName.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "ParentalControlPresetName": the input "#parental-control-preset-name-input", the submit and close buttons
// and the validity holder ("div[state-valid]"). A click is tested against submit first, then close. The submit
// button follows the text as the user types (no script of the page does it): usable while the text holds more
// than blanks. A new view starts with the scenario Rename. For the user-interface loop's thread only.
class ParentalControlPresetName : public MarkupFrame::BaseView<MarkupFrame::FrameView, IParentalControlPresetName> {
  public:
    ParentalControlPresetName();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectCloseClicked(const Slot& slot) override;
    Scenario::Enum GetScenario() override { return scenario_; }
    void SetScenario(Scenario::Enum scenario) override { scenario_ = scenario; }
    boost::signals2::connection ConnectSubmitted(const SubmittedSlot& slot) override;
    void Clear() override;
    void Name(const std::wstring& name) override;
    std::wstring Name() override;
    void Prepare(Scenario::Enum scenario) override;
    void SetInvalid() override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  protected:
    // The field takes what the service takes of a preset's name.
    void Ready() override;

  private:
    void DisableSubmit(bool disabled);

    boost::signals2::signal<void(Scenario::Enum)> submitted_;
    Scenario::Enum scenario_ = Scenario::Rename;
};

}  // namespace View
}  // namespace CorvaneDesktop
