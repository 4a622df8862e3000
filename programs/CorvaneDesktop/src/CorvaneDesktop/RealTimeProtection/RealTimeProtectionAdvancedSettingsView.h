#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionAdvancedSettings.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "RealTimeProtectionAdvancedSettings": prefix "real-time-protection-advanced-settings", seventeen clickable
// elements (a click raises the event of every one it matches), the action list
// "#real-time-protection-advanced-settings-action" and the four elements (on, off, enabled, disabled) of each of
// the seven settings. For the user-interface loop's thread only.
class RealTimeProtectionAdvancedSettings
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, IRealTimeProtectionAdvancedSettings> {
  public:
    RealTimeProtectionAdvancedSettings();

    boost::signals2::connection ConnectReady(const Slot& slot) override;
    boost::signals2::connection ConnectRealTimeProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override;
    boost::signals2::connection ConnectScanArchivedFilesEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectScanArchivedFilesDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectScanEmailsEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectScanEmailsDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectDeepScanEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectDeepScanDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectSmartScanEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectSmartScanDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectScanBootSectorsEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectScanBootSectorsDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectScanNetworkFilesEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectScanNetworkFilesDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectChooseFileSizeClicked(const Slot& slot) override;
    boost::signals2::connection ConnectFileSizeLimitEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectFileSizeLimitDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectActionChanged(const ActionSlot& slot) override;

    void ScanActionState(std::int32_t action) override;
    void RefuseActionsLeavingDetections(const std::wstring& refusal) override;
    void ScanArchivedFilesState(bool on) override;
    void ScanEmailsState(bool on) override;
    void DeepScanState(bool on) override;
    void SmartScanState(bool on) override;
    void ScanBootSectorsState(bool on) override;
    void ScanNetworkFilesState(bool on) override;
    void FileSizeLimitState(bool on) override;
    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    void ShowSetting(const wchar_t* setting, bool on);

    boost::signals2::signal<void(std::int32_t)> actionChanged_;
    std::int32_t action_ = -1;  // the action the list shows, as the service holds it
    PageStandings standings_{L"real-time-protection-advanced-settings"};
};

}  // namespace View
}  // namespace CorvaneDesktop
