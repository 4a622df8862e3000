#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtection.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"

namespace CorvaneDesktop {
namespace View {

// Page "NetworkProtection": the switch "#network-protection-on", "-off", "-not-installed", "-not-initialized",
// "-enabled", "-disabled" and the link "#network-protection-advanced-settings". A click raises the event of every
// selector it matches, the link first; the switch and the link's enabling are the page's by name
// (SettingControlsView). For the user-interface loop's thread only.
class NetworkProtection
    : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, INetworkProtection>> {
  public:
    NetworkProtection();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectNotInstalledClicked(const Slot& slot) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
