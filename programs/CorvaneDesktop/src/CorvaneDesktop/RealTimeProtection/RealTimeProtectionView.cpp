#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested.
enum RealTimeProtectionSelector {
    RealTimeProtectionRealTimeProtectionAdvancedSettings,
    RealTimeProtectionNotInstalled,
    RealTimeProtectionEnabled,
    RealTimeProtectionDisabled,
    ActiveVirusControlNotInstalled,
    ActiveVirusControlEnabled,
    ActiveVirusControlDisabled,
    ShowHistory
};

const wchar_t* const RealTimeProtectionPage = L"real-time-protection";

const bool RealTimeProtectionViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"RealTimeProtection",
                                                               [] { return boost::make_shared<RealTimeProtection>(); }),
     true);

}  // namespace

RealTimeProtection::RealTimeProtection()
    : BaseView(L"RealTimeProtection.htm",
               {L"#real-time-protection-advanced-settings", L"#real-time-protection-real-time-protection-not-installed",
                L"#real-time-protection-real-time-protection-enabled",
                L"#real-time-protection-real-time-protection-disabled",
                L"#real-time-protection-active-virus-control-not-installed",
                L"#real-time-protection-active-virus-control-enabled",
                L"#real-time-protection-active-virus-control-disabled", L"#real-time-protection-show-history"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection RealTimeProtection::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection RealTimeProtection::ConnectAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionRealTimeProtectionAdvancedSettings, slot);
}
boost::signals2::connection RealTimeProtection::ConnectRealTimeProtectionNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionNotInstalled, slot);
}
boost::signals2::connection RealTimeProtection::ConnectRealTimeProtectionEnabledClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionEnabled, slot);
}
boost::signals2::connection RealTimeProtection::ConnectRealTimeProtectionDisabledClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionDisabled, slot);
}
boost::signals2::connection RealTimeProtection::ConnectActiveVirusControlNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(ActiveVirusControlNotInstalled, slot);
}
boost::signals2::connection RealTimeProtection::ConnectActiveVirusControlEnabledClicked(const Slot& slot) {
    return ConnectClicked(ActiveVirusControlEnabled, slot);
}
boost::signals2::connection RealTimeProtection::ConnectActiveVirusControlDisabledClicked(const Slot& slot) {
    return ConnectClicked(ActiveVirusControlDisabled, slot);
}
boost::signals2::connection RealTimeProtection::ConnectShowHistoryClicked(const Slot& slot) {
    return ConnectClicked(ShowHistory, slot);
}

void RealTimeProtection::ShowRealTimeProtection(std::int32_t state) {
    // Not for an unknown value: the link follows only a state the switch shows.
    if (state < FeatureState::NotInstalled || state > FeatureState::Disabled) return;
    PageElement(Document(), L"#real-time-protection-advanced-settings").SetDisabled(state != FeatureState::Enabled);
    standings_.ShowFeature(Document(), L"real-time-protection", state);
}

void RealTimeProtection::ShowActiveVirusControl(std::int32_t state) {
    standings_.ShowFeature(Document(), L"active-virus-control", state);
}

void RealTimeProtection::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void RealTimeProtection::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

void RealTimeProtection::EnableShowHistory(bool enable) {
    PageElement(Document(), L"#real-time-protection-show-history").SetDisabled(!enable);
}

}  // namespace View
}  // namespace CorvaneDesktop
