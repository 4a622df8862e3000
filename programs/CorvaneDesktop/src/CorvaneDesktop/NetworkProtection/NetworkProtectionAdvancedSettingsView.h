#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAdvancedSettings.h"

#include <boost/optional.hpp>
#include <boost/signals2/signal.hpp>

#include <string>
#include <utility>

namespace CorvaneDesktop {
namespace View {

// Page "NetworkProtectionAdvancedSettings": prefix "network-protection-advanced-settings", the switches
// "internet-connection-sharing", "block-port-scans" and "monitor-process-changes" of five elements each (on, off,
// not-initialized, enabled, disabled), the list "#...-default-action", the links back ("-network-protection",
// "-back") and on ("-manage-applications-rules", "-manage-adapters-settings"). A click raises the event of every
// selector it matches. For the user-interface loop's thread only.
class NetworkProtectionAdvancedSettings
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, INetworkProtectionAdvancedSettings> {
  public:
    NetworkProtectionAdvancedSettings();

    // The elements a switch state hides and those it shows, each list one selector text, ", " between the items:
    // for "#<switch>" and state 3, "#<switch>-off, #<switch>-not-initialized, #<switch>-disabled" and
    // "#<switch>-on, #<switch>-enabled". None for another state.
    static boost::optional<std::pair<std::wstring, std::wstring>> SwitchSelectors(const std::wstring& prefix,
                                                                                  std::int32_t state);

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override;
    boost::signals2::connection ConnectInternetConnectionSharingEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectInternetConnectionSharingDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectBlockPortScansEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectBlockPortScansDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectMonitorProcessChangesEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectMonitorProcessChangesDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectManageApplicationsRulesClicked(const Slot& slot) override;
    boost::signals2::connection ConnectManageAdaptersSettingsClicked(const Slot& slot) override;

    void InternetConnectionSharingState(std::int32_t state) override;
    void BlockPortScansState(std::int32_t state) override;
    void MonitorProcessChangesState(std::int32_t state) override;
    void DefaultAction(CorvaneNetworkProtection::Action::Enum action) override;
    boost::signals2::connection ConnectDefaultActionSelected(const ActionSlot& slot) override;

    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    void ShowSwitch(const char* function, const wchar_t* prefix, std::int32_t state);

    boost::signals2::signal<void(CorvaneNetworkProtection::Action::Enum)> defaultActionSelected_;
    PageStandings standings_{L"network-protection-advanced-settings"};
};

}  // namespace View
}  // namespace CorvaneDesktop
