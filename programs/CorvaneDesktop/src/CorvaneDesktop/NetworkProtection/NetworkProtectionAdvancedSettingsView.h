#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAdvancedSettings.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"

namespace CorvaneDesktop {
namespace View {

// Page "NetworkProtectionAdvancedSettings": prefix "network-protection-advanced-settings", four clickable elements of
// its own (the links back, "-network-protection" and "-back", and on, "-manage-applications-rules" and
// "-manage-adapters-settings"); every setting's control is the page's by name (SettingControls), the switches
// "internet-connection-sharing", "block-port-scans" and "monitor-process-changes" of five elements each (on, off,
// not-initialized, enabled, disabled) and the list "#...-default-action". A click raises the event of every
// selector it matches. For the user-interface loop's thread only.
class NetworkProtectionAdvancedSettings
    : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, INetworkProtectionAdvancedSettings>> {
  public:
    NetworkProtectionAdvancedSettings();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override;
    boost::signals2::connection ConnectManageApplicationsRulesClicked(const Slot& slot) override;
    boost::signals2::connection ConnectManageAdaptersSettingsClicked(const Slot& slot) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
