#include "CorvaneDesktop/NetworkProtection/NetworkProtectionView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested; none is named as a face of ISettingControls is, which the
// view's members would find first.
enum NetworkProtectionSelector { NetworkProtectionNetworkProtectionAdvancedSettings, NetworkProtectionNotInstalled };

const bool NetworkProtectionViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"NetworkProtection",
                                                               [] { return boost::make_shared<NetworkProtection>(); }),
     true);

}  // namespace

NetworkProtection::NetworkProtection()
    : SettingControlsView(L"NetworkProtection.htm",
                          {L"#network-protection-advanced-settings", L"#network-protection-not-installed"},
                          MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection NetworkProtection::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection NetworkProtection::ConnectAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionNetworkProtectionAdvancedSettings, slot);
}
boost::signals2::connection NetworkProtection::ConnectNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionNotInstalled, slot);
}
}  // namespace View
}  // namespace CorvaneDesktop
