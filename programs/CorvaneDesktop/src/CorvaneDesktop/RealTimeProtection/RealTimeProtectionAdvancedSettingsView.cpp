#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionAdvancedSettingsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested.
enum RealTimeProtectionAdvancedSettingsSelector {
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

RealTimeProtectionAdvancedSettings::RealTimeProtectionAdvancedSettings()
    : BaseView(L"RealTimeProtectionAdvancedSettings.htm",
               {L"#real-time-protection-advanced-settings-real-time-protection",
                L"#real-time-protection-advanced-settings-back",
                L"#real-time-protection-advanced-settings-choose-file-size"},
               MarkupFrame::ClickDispatch::EveryMatch),
      // The size's button follows the limit, never past its own row's refusal.
      settings_([this] { return Document(); },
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

boost::signals2::connection RealTimeProtectionAdvancedSettings::ConnectSettingChanged(const ChangeSlot& slot) {
    return settings_.Connect(slot);
}
std::vector<std::string> RealTimeProtectionAdvancedSettings::BoundSettings() { return settings_.Names(); }
std::vector<std::int64_t> RealTimeProtectionAdvancedSettings::SettingValues(const std::string& setting) {
    return settings_.Values(setting);
}
void RealTimeProtectionAdvancedSettings::ShowSetting(const std::string& setting, std::int64_t value) {
    settings_.Show(setting, value);
}
void RealTimeProtectionAdvancedSettings::OfferSetting(const std::string& setting, std::int64_t value, bool offered) {
    settings_.Offer(setting, value, offered);
}
void RealTimeProtectionAdvancedSettings::ShowSettingBound(const std::string& setting, std::int64_t low,
                                                          std::int64_t high) {
    settings_.Bound(setting, low, high);
}

void RealTimeProtectionAdvancedSettings::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

void RealTimeProtectionAdvancedSettings::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    BaseView::ButtonClick(element);
    settings_.Click(element);
}

void RealTimeProtectionAdvancedSettings::SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    settings_.Selected(element);
}

}  // namespace View
}  // namespace CorvaneDesktop
