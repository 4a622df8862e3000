#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneServiceKernel/ParentalControlPreset.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

class IParentalControlAdvancedSettingsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IParentalControlAdvancedSettingsBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBackClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectWebProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectDeleteClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectEditClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectCreateNewClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAddUrlToSafelistClicked(const Slot& slot) = 0;
};

// Page "ParentalControlAdvancedSettings": the presets in a drop-down list, one option per preset in the order given
// (its position as value, its identifier as "id", the name as typed), and the buttons around it. For the
// user-interface loop's thread only.
class IParentalControlAdvancedSettings : public IParentalControlAdvancedSettingsBase, public IStandings {
  public:
    typedef boost::function<void(const std::wstring&)> PresetSlot;

    // The user chose a preset in the list: its identifier.
    virtual boost::signals2::connection ConnectPresetChanged(const PresetSlot& slot) = 0;
    // The chosen preset's identifier; empty for a list without options.
    virtual std::wstring PresetId() = 0;
    // Chooses the preset of that identifier, the first option when none has it.
    virtual void PresetId(const std::wstring& presetId) = 0;
    // The list's options replaced by these presets.
    virtual void Presets(const std::vector<CorvaneServiceKernel::ParentalControlPreset>& presets) = 0;
    virtual void EnableDelete(bool enable) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
