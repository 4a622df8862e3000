#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtection.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"

namespace CorvaneDesktop {
namespace View {

// Page "RealTimeProtection": prefix "real-time-protection", switches "real-time-protection" and
// "active-virus-control", the link "#real-time-protection-advanced-settings" and the button
// "#real-time-protection-show-history". A click raises the event of every selector it matches; the switches and the
// link's enabling are the page's by name (SettingControlsView). For the user-interface loop's thread only.
class RealTimeProtection
    : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, IRealTimeProtection>> {
  public:
    RealTimeProtection();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectRealTimeProtectionNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectActiveVirusControlNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectShowHistoryClicked(const Slot& slot) override;

    void EnableShowHistory(bool enable) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
