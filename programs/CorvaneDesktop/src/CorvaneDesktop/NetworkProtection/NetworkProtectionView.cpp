#include "CorvaneDesktop/NetworkProtection/NetworkProtectionView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested.
enum NetworkProtectionSelector { NetworkProtectionNetworkProtectionAdvancedSettings, NotInstalled, Enabled, Disabled };

const bool NetworkProtectionViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"NetworkProtection",
                                                               [] { return boost::make_shared<NetworkProtection>(); }),
     true);

}  // namespace

NetworkProtection::NetworkProtection()
    : BaseView(L"NetworkProtection.htm",
               {L"#network-protection-advanced-settings", L"#network-protection-not-installed",
                L"#network-protection-enabled", L"#network-protection-disabled"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection NetworkProtection::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection NetworkProtection::ConnectAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionNetworkProtectionAdvancedSettings, slot);
}
boost::signals2::connection NetworkProtection::ConnectNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(NotInstalled, slot);
}
boost::signals2::connection NetworkProtection::ConnectEnabledClicked(const Slot& slot) {
    return ConnectClicked(Enabled, slot);
}
boost::signals2::connection NetworkProtection::ConnectDisabledClicked(const Slot& slot) {
    return ConnectClicked(Disabled, slot);
}

void NetworkProtection::SetState(std::int32_t state) { standings_.ShowFeature(Document(), L"", state); }

void NetworkProtection::EnableAdvancedSettings(bool enable) {
    PageElement(Document(), L"#network-protection-advanced-settings").SetDisabled(!enable);
}

void NetworkProtection::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void NetworkProtection::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop
