#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtection.h"

namespace CorvaneDesktop {
namespace View {

// Page "NetworkProtection": the switch "#network-protection-on", "-off", "-not-installed", "-not-initialized",
// "-enabled", "-disabled" and the link "#network-protection-advanced-settings". A click raises the event of every
// selector it matches, the link first. For the user-interface loop's thread only.
class NetworkProtection : public MarkupFrame::BaseView<MarkupFrame::FrameView, INetworkProtection> {
  public:
    NetworkProtection();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectDisabledClicked(const Slot& slot) override;

    void SetState(std::int32_t state) override;
    void EnableAdvancedSettings(bool enable) override;
    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    PageStandings standings_{L"network-protection"};
};

}  // namespace View
}  // namespace CorvaneDesktop
