#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneAvcEngine/ExploitAction.h"
#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneServiceKernel/ScannerProgress.h"
#include "CorvaneTray/Balloons/BalloonPresenter.h"
#include "CorvaneTray/Balloons/BalloonsView.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace CorvaneTray {
namespace Presenter {

// An automatic scan, or a context-menu scan in either mode, announced for 5000 ms. When such a scan does not run
// to its end, the balloon tells it in place of the announcement, for 5000 ms: "Scan stopped" or "Scan ended early",
// and what the scan covered (the files it scanned: the report's count for a stopped scan, the last progress
// report's for one that ended early, which names no report). Its end never reads as a clean result.
class ScanStartedBaloon : public BalloonPresenter<ScanStartedBaloon, View::IScanStartedBaloon> {
  public:
    static void RegisterPage();
    void OnScanStarted(CorvaneCommon::ScanMode::Enum mode, CorvaneCommon::ScanType::Enum type);
    void OnScanProgress(const CorvaneServiceKernel::ScannerProgress& progress);
    void OnScanStopped(std::uint64_t reportId);
    // A run that failed, with why (its report id is not needed: the service names the reason).
    void OnScanFailed(const std::wstring& reason);
    // A scan that ran to its end, or was reset: nothing to tell of its end.
    void OnScanOver();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanStartedBaloon>& view) override;
    void AttachOwn(const boost::shared_ptr<View::IScanStartedBaloon>& view) override;

  private:
    void ShowEnd(std::int32_t end, std::uint64_t filesScanned, const std::wstring& failure = std::wstring());

    // The scan running now is one the balloon announces (whether gaming mode let it show).
    bool shownScan_ = false;
    std::uint64_t filesScanned_ = 0;
};

// The first threat a scan finds, for 20000 ms.
class ThreatDetectedBaloon : public BalloonPresenter<ThreatDetectedBaloon, View::IThreatDetectedBaloon> {
  public:
    static void RegisterPage();
    void OnThreatDetected();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IThreatDetectedBaloon>& view) override;
    void AttachOwn(const boost::shared_ptr<View::IThreatDetectedBaloon>& view) override;
};

// A real-time detection the service cleaned, for 10000 ms: the title names what was done, the path line the
// object and its threat.
class RealTimeProtectionBaloon : public BalloonPresenter<RealTimeProtectionBaloon, View::IRealTimeProtectionBaloon> {
  public:
    static void RegisterPage();
    void ShowBalloon(const char* titleKey, const boost::filesystem::path& path, const std::wstring& threatName);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IRealTimeProtectionBaloon>& view) override;
    void AttachOwn(const boost::shared_ptr<View::IRealTimeProtectionBaloon>& view) override;
};

// A cleaning that failed, for 5000 ms.
class RealTimeProtectionBaloonError
    : public BalloonPresenter<RealTimeProtectionBaloonError, View::IRealTimeProtectionBaloonError> {
  public:
    static void RegisterPage();
    void OnScanFailed(CorvaneAntiMalwareEngine::ScanAction::Enum action, const boost::filesystem::path& path,
                      const std::wstring& threatName);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IRealTimeProtectionBaloonError>& view) override;
    void AttachOwn(const boost::shared_ptr<View::IRealTimeProtectionBaloonError>& view) override;
};

// A program the behaviour monitor killed or an exploit it blocked, for 20000 ms.
class ActiveVirusControlBalloon : public BalloonPresenter<ActiveVirusControlBalloon, View::IActiveVirusControlBalloon> {
  public:
    static void RegisterPage();
    void OnInfectedProcessKilled(std::uint32_t processId, const std::wstring& path);
    void OnExploitAlert(const std::wstring& path, CorvaneAvcEngine::ExploitAction::Enum action);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IActiveVirusControlBalloon>& view) override;
    void AttachOwn(const boost::shared_ptr<View::IActiveVirusControlBalloon>& view) override;

  private:
    void Show(const std::wstring& description, const std::wstring& path);
};

}  // namespace Presenter
}  // namespace CorvaneTray
