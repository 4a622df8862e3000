#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtection.h"

namespace CorvaneDesktop {
namespace View {

// Page "RealTimeProtection": prefix "real-time-protection", switches "real-time-protection" and
// "active-virus-control", the link "#real-time-protection-advanced-settings" and the button
// "#real-time-protection-show-history". A click raises the event of every selector it matches. For the
// user-interface loop's thread only.
class RealTimeProtection : public MarkupFrame::BaseView<MarkupFrame::FrameView, IRealTimeProtection> {
  public:
    RealTimeProtection();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectRealTimeProtectionNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectRealTimeProtectionEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectRealTimeProtectionDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectActiveVirusControlNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectActiveVirusControlEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectActiveVirusControlDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectShowHistoryClicked(const Slot& slot) override;

    void ShowRealTimeProtection(std::int32_t state) override;
    void ShowActiveVirusControl(std::int32_t state) override;
    void EnableShowHistory(bool enable) override;
    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    PageStandings standings_{L"real-time-protection"};
};

}  // namespace View
}  // namespace CorvaneDesktop
