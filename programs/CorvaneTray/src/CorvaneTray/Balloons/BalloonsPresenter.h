#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneAvcEngine/ExploitAction.h"
#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneTray/Balloons/BalloonPresenter.h"
#include "CorvaneTray/Balloons/BalloonsView.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace CorvaneTray {
namespace Presenter {

// An automatic scan, or a context-menu scan in either mode, announced for 5000 ms; a stop or failure takes it
// down.
class ScanStartedBaloon : public BalloonPresenter<ScanStartedBaloon, View::IScanStartedBaloon> {
  public:
    static void RegisterPage();
    void OnScanStarted(CorvaneCommon::ScanMode::Enum mode, CorvaneCommon::ScanType::Enum type);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanStartedBaloon>& view) override;
    void AttachOwn(const boost::shared_ptr<View::IScanStartedBaloon>& view) override;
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
