#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"

namespace CorvaneCommon {
namespace Detail {

struct RealTimeProtectionCallBackImplTag {};

// The callback object of `IRpcRealTimeProtectionSignal`: each callback raises its own signal on the user-interface
// thread.
template <class Tag>
class RealTimeProtectionServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(Initialized, bool)
    CORVANE_CALLBACK_V1(Enabled, bool)
    CORVANE_CALLBACK_V1(ScanNetworkFiles, bool)
    CORVANE_CALLBACK_V1(ScanArchivedFiles, bool)
    CORVANE_CALLBACK_V1(ScanEmails, bool)
    CORVANE_CALLBACK_V1(DeepScan, bool)
    CORVANE_CALLBACK_V1(SmartScan, bool)
    CORVANE_CALLBACK_V1(ScanBootSectors, bool)
    CORVANE_CALLBACK_V1(ScanActionChanged, CorvaneAntiMalwareEngine::ScanAction::Enum)
    CORVANE_CALLBACK_V1(FileSizeLimit, bool)
    CORVANE_CALLBACK_V1(MaxFileSize, std::uint64_t)
    // The detections carry the object's path as text; the signals give it as a path, made when they are raised.
  public:
    typedef boost::signals2::signal<void(const boost::filesystem::path&, const std::wstring&)> DetectionSignal;
    typedef boost::signals2::signal<void(CorvaneAntiMalwareEngine::ScanAction::Enum, const boost::filesystem::path&,
                                         const std::wstring&)>
        ScanFailedSignal;

    boost::signals2::connection ConnectThreatQuarantined(const DetectionSignal::slot_function_type& slot) {
        return threatQuarantined_.connect(slot);
    }
    boost::signals2::connection ConnectThreatDisinfected(const DetectionSignal::slot_function_type& slot) {
        return threatDisinfected_.connect(slot);
    }
    boost::signals2::connection ConnectThreatDeleted(const DetectionSignal::slot_function_type& slot) {
        return threatDeleted_.connect(slot);
    }
    boost::signals2::connection ConnectScanFailed(const ScanFailedSignal::slot_function_type& slot) {
        return scanFailed_.connect(slot);
    }

    void ThreatQuarantined(const std::wstring& path, const std::wstring& threat) {
        PostDetection(threatQuarantined_, path, threat);
    }
    void ThreatDisinfected(const std::wstring& path, const std::wstring& threat) {
        PostDetection(threatDisinfected_, path, threat);
    }
    void ThreatDeleted(const std::wstring& path, const std::wstring& threat) {
        PostDetection(threatDeleted_, path, threat);
    }
    void ScanFailed(CorvaneAntiMalwareEngine::ScanAction::Enum action, const std::wstring& path,
                    const std::wstring& threat) {
        this->PostToGuiLoop([this, action, path, threat] { scanFailed_(action, ToPath(path), threat); });
    }

  private:
    void PostDetection(DetectionSignal& signal, const std::wstring& path, const std::wstring& threat) {
        DetectionSignal* const raised = &signal;
        this->PostToGuiLoop([raised, path, threat] { (*raised)(ToPath(path), threat); });
    }

    DetectionSignal threatQuarantined_;
    DetectionSignal threatDisinfected_;
    DetectionSignal threatDeleted_;
    ScanFailedSignal scanFailed_;
};

typedef RealTimeProtectionServerCallBackImpl<RealTimeProtectionCallBackImplTag> RealTimeProtectionServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
