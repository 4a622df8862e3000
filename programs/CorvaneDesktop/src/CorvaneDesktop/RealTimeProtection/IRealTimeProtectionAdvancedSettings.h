#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/FeatureState.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace CorvaneDesktop {
namespace View {

class IRealTimeProtectionAdvancedSettingsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IRealTimeProtectionAdvancedSettingsBase() = default;
    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRealTimeProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBackClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectScanArchivedFilesEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectScanArchivedFilesDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectScanEmailsEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectScanEmailsDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectDeepScanEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectDeepScanDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectSmartScanEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectSmartScanDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectScanBootSectorsEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectScanBootSectorsDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectScanNetworkFilesEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectScanNetworkFilesDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectChooseFileSizeClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectFileSizeLimitEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectFileSizeLimitDisabledClicked(const Slot& slot) = 0;
};

// The real-time protection's advanced settings: the action on a detection (a list whose entries carry the
// action's number) and seven on/off settings, each shown as the service reports it. An element ending in
// "-enabled" is shown while its setting is on and turns it off; "-disabled" the reverse. For the user-interface
// loop's thread only.
class IRealTimeProtectionAdvancedSettings : public IRealTimeProtectionAdvancedSettingsBase, public IStandings {
  public:
    typedef boost::function<void(std::int32_t)> ActionSlot;

    // The user chose another entry of the action list (its number); not raised by ScanActionState.
    virtual boost::signals2::connection ConnectActionChanged(const ActionSlot& slot) = 0;
    virtual void ScanActionState(std::int32_t action) = 0;
    // The actions that leave a detected file where it is refused in the action list (`refusal`, who may, by the
    // ScanAction row; empty offers every action).
    virtual void RefuseActionsLeavingDetections(const std::wstring& refusal) = 0;
    virtual void ScanArchivedFilesState(bool on) = 0;
    virtual void ScanEmailsState(bool on) = 0;
    virtual void DeepScanState(bool on) = 0;
    virtual void SmartScanState(bool on) = 0;
    virtual void ScanBootSectorsState(bool on) = 0;
    virtual void ScanNetworkFilesState(bool on) = 0;
    // The size can be chosen only while the limit is on.
    virtual void FileSizeLimitState(bool on) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IRealTimeProtectionAdvancedSettings> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IRealTimeProtectionAdvancedSettings& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
