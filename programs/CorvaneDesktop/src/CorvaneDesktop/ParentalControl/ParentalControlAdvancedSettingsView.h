#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlAdvancedSettings.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "ParentalControlAdvancedSettings": the list "#parental-control-advanced-settings-presets-select" with its
// options in its "popup" child, and six buttons, a click tested against each. An option is found by comparing its
// "id" attribute, never by a selector made of the identifier (the service's identifiers are no valid CSS ids). For
// the user-interface loop's thread only.
class ParentalControlAdvancedSettings
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, IParentalControlAdvancedSettings> {
  public:
    ParentalControlAdvancedSettings();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override;
    boost::signals2::connection ConnectWebProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectDeleteClicked(const Slot& slot) override;
    boost::signals2::connection ConnectEditClicked(const Slot& slot) override;
    boost::signals2::connection ConnectCreateNewClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAddUrlToSafelistClicked(const Slot& slot) override;
    boost::signals2::connection ConnectPresetChanged(const PresetSlot& slot) override;
    std::wstring PresetId() override;
    void PresetId(const std::wstring& presetId) override;
    void Presets(const std::vector<CorvaneServiceKernel::ParentalControlPreset>& presets) override;
    void EnableDelete(bool enable) override;

    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

    // The markup of one option, its texts escaped.
    static std::wstring OptionMarkup(std::size_t position, const std::wstring& id, const std::wstring& name);

    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    boost::signals2::signal<void(const std::wstring&)> presetChanged_;
    PageStandings standings_{L"parental-control-advanced-settings"};
};

}  // namespace View
}  // namespace CorvaneDesktop
