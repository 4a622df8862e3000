/*
 * Builds the advanced settings page on BoundSettingsView and registers a maker for it under the
 * page's name. A click finds its subscribers by position: the constructor's selector list gives
 * the elements their places, and the Connect methods subscribe by the matching number. Whether a
 * control may be used is kept in one place, standings_, which both the base's enabling callback
 * and SetControlRefusal go through.
 */
#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionAdvancedSettingsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested.
enum RealTimeProtectionAdvancedSettingsSelector {
    // The values are places in the selector list passed to the base, counted from 0: the file size
    // button is 2 here and third there. Add or move an element in both, or its clicks go to
    // another's slots.
    RealTimeProtectionAdvancedSettingsRealTimeProtection,
    RealTimeProtectionAdvancedSettingsBack,
    RealTimeProtectionAdvancedSettingsChooseFileSize
};

const bool RealTimeProtectionAdvancedSettingsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"RealTimeProtectionAdvancedSettings",
         [] { return boost::make_shared<RealTimeProtectionAdvancedSettings>(); }),
     true);

}  // namespace

// The callback uses standings_, a member constructed after the base, so it must not run before the
// base's constructor has returned.
RealTimeProtectionAdvancedSettings::RealTimeProtectionAdvancedSettings()
    : BoundSettingsView(L"RealTimeProtectionAdvancedSettings.htm",
                        {L"#real-time-protection-advanced-settings-real-time-protection",
                         L"#real-time-protection-advanced-settings-back",
                         L"#real-time-protection-advanced-settings-choose-file-size"},
                        MarkupFrame::ClickDispatch::EveryMatch,
                        // The size's button follows the limit, never past its own row's refusal.
                        [this](const boost::intrusive_ptr<MarkupFrame::IElement>& element, bool enabled) {
                            standings_.Enable(Document(), element->GetAttribute("id"), enabled);
                        }) {}

boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectReady(const Slot& slot) {
    return ConnectLoaded(slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectRealTimeProtectionClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionAdvancedSettingsRealTimeProtection, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectBackClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionAdvancedSettingsBack, slot);
}
boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectChooseFileSizeClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionAdvancedSettingsChooseFileSize, slot);
}

void RealTimeProtectionAdvancedSettings::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop
