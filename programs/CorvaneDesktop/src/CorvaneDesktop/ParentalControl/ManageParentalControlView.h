#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/ParentalControl/IManageParentalControl.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "ManageParentalControl". Category buttons are "button[category_id]", each inside the container
// "#manage-parental-control-categories-<group>" of its group; group buttons are "button[group_id]", checked
// while every category button of their container is. A click on the five page buttons is tested against each.
// For the user-interface loop's thread only.
class ManageParentalControl : public MarkupFrame::BaseView<MarkupFrame::FrameView, IManageParentalControl> {
  public:
    ManageParentalControl();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectWebProtection(const Slot& slot) override;
    boost::signals2::connection ConnectParentalControlSettings(const Slot& slot) override;
    boost::signals2::connection ConnectBack(const Slot& slot) override;
    boost::signals2::connection ConnectChangeName(const Slot& slot) override;
    boost::signals2::connection ConnectExclusionList(const Slot& slot) override;
    boost::signals2::connection ConnectCategoriesChanged(const CategoriesSlot& slot) override;

    void SetPreset(const CorvaneServiceKernel::ParentalControlPreset& preset) override;
    std::wstring PresetId() override { return presetId_; }
    void EnableChangeName(bool enable) override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

    // Asks for every category of the group's container to take the value, in one change.
    void SetGroupValue(int group, bool value);
    // The group's button checked exactly when every category button of its container is.
    void UpdateGroup(int group);
    void UpdateGroups();

    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    std::wstring presetId_;
    boost::signals2::signal<void(const CorvaneServiceKernel::CategoryMap&)> categoriesChanged_;
    PageStandings standings_{L"manage-parental-control"};
};

}  // namespace View
}  // namespace CorvaneDesktop
