/*
 * Turns service events about scans, threats, real-time protection and exploits into tray balloons.
 * Each presenter's AttachEvents hands its display time to AttachBalloon, which makes the display,
 * drops the earlier subscriptions and calls back into AttachOwn for the presenter's own signals.
 * The handlers check gaming mode, display and view, fill in the page's texts where the balloon has
 * variable ones, and call Show on the display last. Only the scan balloon carries state from one
 * event to the next: whether the current scan is one to show, and how many files it has reported.
 */
#include "CorvaneTray/Balloons/BalloonsPresenter.h"

#include "CorvaneClient/CorvaneCommon/RemoteCall.h"
#include "CorvaneClient/CorvaneCommon/ScanEndWords.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"
#include "CorvaneTray/Connections.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/format.hpp>
#include <boost/locale/message.hpp>

#include <algorithm>
#include <exception>

namespace CorvaneTray {
namespace Presenter {

namespace {

using namespace std::chrono_literals;

// The path line: the path, and " | " with the threat's name when there is one.
std::wstring PathLine(const boost::filesystem::path& path, const std::wstring& threatName) {
    // The path's bytes as they are (a name need not be UTF-8): the page keeps them, the notification mends them.
    std::wstring line = StringHelper::ToWide(path.string());
    // With a threat name the line reads like "/tmp/a.bin | EICAR"; without one it is the path
    // alone.
    if (!threatName.empty()) line += L" | " + threatName;
    return line;
}

}  // namespace

void ScanStartedBaloon::RegisterPage() { Register(L"ScanStartedBaloon"); }

void ScanStartedBaloon::AttachEvents(const boost::shared_ptr<View::IScanStartedBaloon>& view) {
    AttachBalloon(view, 5000ms);
}

// Runs inside AttachBalloon after the old subscriptions are cleared, so a page that becomes ready
// again does not end up with each handler connected twice. The service's signals are connected
// even when there is no view; the handlers look the view up again for each event.
void ScanStartedBaloon::AttachOwn(const boost::shared_ptr<View::IScanStartedBaloon>& view) {
    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack()) {
        Keep(callBack->ConnectScanStarted(
            Guard([this](CorvaneCommon::ScanMode::Enum mode, CorvaneCommon::ScanType::Enum type) {
                OnScanStarted(mode, type);
            })));
        Keep(callBack->ConnectScanProgressChanged(
            Guard([this](const CorvaneServiceKernel::ScannerProgress& progress) { OnScanProgress(progress); })));
        Keep(callBack->ConnectScanStopped(Guard([this](std::uint64_t reportId) { OnScanStopped(reportId); })));
        // The report id is dropped here: a failure is shown with its reason and the count from
        // progress reports, without a query to the history.
        Keep(callBack->ConnectScanFailed(
            Guard([this](std::uint64_t, const std::wstring& reason) { OnScanFailed(reason); })));
        // Done and reset share one handler, which clears the scan's state and leaves a balloon
        // still on screen to run out its display time.
        Keep(callBack->ConnectScanDone(Run(&ScanStartedBaloon::OnScanOver)));
        Keep(callBack->ConnectScanReseted(Run(&ScanStartedBaloon::OnScanOver)));
    }
    if (view) {
        Keep(view->OnClose(Run(&ScanStartedBaloon::HideBalloon)));
        Keep(view->OnViewDetails([] { Program().ShowScan(); }));
    }
}

void ScanStartedBaloon::OnScanStarted(CorvaneCommon::ScanMode::Enum mode, CorvaneCommon::ScanType::Enum type) {
    // Automatic scans and context menu scans get balloons; other scans leave the flag false, which
    // also silences their progress and end. The flag is set before the checks below, so a scan
    // begun in gaming mode can still show its end if the mode is off by then.
    shownScan_ = mode == CorvaneCommon::ScanMode::Automatic || type == CorvaneCommon::ScanType::ContextMenu;
    filesScanned_ = 0;
    if (!shownScan_ || GamingMode() || !Display()) return;
    const boost::shared_ptr<View::IScanStartedBaloon> view = GetView();
    if (!view) return;
    // boost::format throws when a translated text does not take exactly the one argument supplied,
    // for example when it has lost its %1%. The balloon is then skipped and the error logged.
    try {
        const std::wstring name = CorvaneCommon::ScanType::ToEnglishString(type);
        // A type without an English name skips the catalogue lookup and puts nothing in place of
        // %1%.
        const std::wstring typeText =
            name.empty() ? name
                         : CorvaneCommon::Translate(StringHelper::ToNarrow(name, StringHelper::CodePageUtf8).c_str());
        const std::wstring text = boost::str(boost::wformat(CorvaneCommon::Translate("%1% scan started")) % typeText);
        view->SetText(text);
        view->SetBody(CorvaneCommon::Translate("Corvane Antivirus is scanning your computer."));
        Display()->Show();
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Presenter::ScanStartedBaloon::AttachEvents", Logger::LevelError,
                             StringHelper::ToWide(e.what()));
    }
}

void ScanStartedBaloon::OnScanProgress(const CorvaneServiceKernel::ScannerProgress& progress) {
    // The count only grows within a run; a late report of another run never lowers it.
    if (shownScan_) filesScanned_ = std::max(filesScanned_, progress.FilesScanned);
}

// For a scan without balloons this only takes down whatever this presenter still has up, perhaps
// from an earlier scan. Otherwise the ending is shown with the best figures at hand.
void ScanStartedBaloon::OnScanStopped(std::uint64_t reportId) {
    if (!shownScan_) {
        HideBalloon();
        return;
    }
    // These two values stand unless the history gives better ones. With 1200 files from progress
    // and 1350 in a matching report, the balloon says 1350; with no history client it says 1200.
    std::int32_t end = CorvaneServiceKernel::ScannerHistoryReport::Stopped;
    std::uint64_t files = filesScanned_;
    // The report's own count when it can be read: the last progress report may be a second old.
    CorvaneCommon::ContainRemoteFailure("CorvaneTray::Presenter::ScanStartedBaloon::OnScanStopped", [&] {
        const auto history = ScanHistoryClient();
        if (!history) return;
        CorvaneServiceKernel::ScannerHistoryReport report;
        history->QueryReport(reportId, report);
        // A report with another id, or one that says the scan ran to its end, does not describe
        // this stop and is ignored. Both values are assigned only after this test, so a query that
        // throws leaves the defaults as a pair.
        if (report.Id != reportId || report.RanToItsEnd()) return;
        end = report.End;
        files = report.FilesScanned;
    });
    ShowEnd(end, files);
}

void ScanStartedBaloon::OnScanFailed(const std::wstring& reason) {
    if (!shownScan_) {
        HideBalloon();
        return;
    }
    // Shown as ended early, with the service's reason passed on for both the title and the body.
    ShowEnd(CorvaneServiceKernel::ScannerHistoryReport::EndedEarly, filesScanned_, reason);
}

void ScanStartedBaloon::OnScanOver() {
    shownScan_ = false;
    filesScanned_ = 0;
}

void ScanStartedBaloon::ShowEnd(std::int32_t end, std::uint64_t filesScanned, const std::wstring& failure) {
    // The state is cleared before any early return, so the scan counts as over even when its end
    // is not shown. The count to display came in by value and survives the reset of filesScanned_.
    shownScan_ = false;
    filesScanned_ = 0;
    const boost::shared_ptr<View::IScanStartedBaloon> view = GetView();
    if (GamingMode() || !Display() || !view) {
        // The balloon from the scan's start may still be up; it is taken down because its text no
        // longer holds. HideBalloon copes with a missing display.
        HideBalloon();
        return;
    }
    // Both texts go in before Show, since the notification is composed from the page; texts set
    // afterwards would miss it.
    view->SetText(CorvaneCommon::ScanEndWords::Title(end, failure));
    view->SetBody(CorvaneCommon::ScanEndWords::Coverage(end, filesScanned, failure));
    Display()->Show();
}

void ThreatDetectedBaloon::RegisterPage() { Register(L"ThreatDetectedBaloon"); }

void ThreatDetectedBaloon::AttachEvents(const boost::shared_ptr<View::IThreatDetectedBaloon>& view) {
    AttachBalloon(view, 20000ms);
}

void ThreatDetectedBaloon::AttachOwn(const boost::shared_ptr<View::IThreatDetectedBaloon>& view) {
    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack())
        Keep(callBack->ConnectThreatDetected(Run(&ThreatDetectedBaloon::OnThreatDetected)));
    if (view) {
        Keep(view->OnClose(Run(&ThreatDetectedBaloon::HideBalloon)));
        Keep(view->OnViewDetails([] { Program().ShowScan(); }));
    }
}

// Sets no text, so the balloon shows the page as it stands. The view is tested only for being
// there.
void ThreatDetectedBaloon::OnThreatDetected() {
    if (GamingMode() || !Display() || !GetView()) return;
    Display()->Show();
}

void RealTimeProtectionBaloon::RegisterPage() { Register(L"RealTimeProtectionBaloon"); }

void RealTimeProtectionBaloon::AttachEvents(const boost::shared_ptr<View::IRealTimeProtectionBaloon>& view) {
    AttachBalloon(view, 10000ms);
}

void RealTimeProtectionBaloon::AttachOwn(const boost::shared_ptr<View::IRealTimeProtectionBaloon>& view) {
    if (const auto callBack = CorvaneCommon::RealTimeProtectionServer::Instance()->CallBack()) {
        // Builds one slot per outcome, the three differing only in their title key. The slot keeps
        // the bare pointer, which is sound for string literals because they live as long as the
        // program; a key from a temporary string would dangle by the time the signal fires.
        const auto shown = [this](const char* title) {
            return Guard([this, title](const boost::filesystem::path& path, const std::wstring& threatName) {
                ShowBalloon(title, path, threatName);
            });
        };
        Keep(callBack->ConnectThreatQuarantined(shown("THREAT QUARANTINED!")));
        Keep(callBack->ConnectThreatDisinfected(shown("THREAT DISINFECTED!")));
        Keep(callBack->ConnectThreatDeleted(shown("THREAT DELETED!")));
    }
    if (view) {
        Keep(view->OnClose(Run(&RealTimeProtectionBaloon::HideBalloon)));
        Keep(view->OnTextClick([] { Program().ShowRtpHistory(); }));
    }
}

void RealTimeProtectionBaloon::ShowBalloon(const char* titleKey, const boost::filesystem::path& path,
                                           const std::wstring& threatName) {
    // An event without a path shows nothing, as there would be no file to name. A balloon already
    // up is left alone in that case.
    if (GamingMode() || path.empty() || !Display()) return;
    const boost::shared_ptr<View::IRealTimeProtectionBaloon> view = GetView();
    if (!view) return;
    // The key is translated at each event, so the title follows the language in use at that
    // moment.
    view->SetText(CorvaneCommon::Translate(titleKey));
    view->SetPath(PathLine(path, threatName));
    Display()->Show();
}

void RealTimeProtectionBaloonError::RegisterPage() { Register(L"RealTimeProtectionBaloonError"); }

void RealTimeProtectionBaloonError::AttachEvents(const boost::shared_ptr<View::IRealTimeProtectionBaloonError>& view) {
    AttachBalloon(view, 5000ms);
}

void RealTimeProtectionBaloonError::AttachOwn(const boost::shared_ptr<View::IRealTimeProtectionBaloonError>& view) {
    if (const auto callBack = CorvaneCommon::RealTimeProtectionServer::Instance()->CallBack())
        Keep(callBack->ConnectScanFailed(
            Guard([this](CorvaneAntiMalwareEngine::ScanAction::Enum action, const boost::filesystem::path& path,
                         const std::wstring& threatName) { OnScanFailed(action, path, threatName); })));
    if (view) {
        Keep(view->OnClose(Run(&RealTimeProtectionBaloonError::HideBalloon)));
        Keep(view->OnTextClick([] { Program().ShowRtpHistory(); }));
    }
}

// The title depends on which action failed. For an action other than quarantine or disinfect the
// number is logged and the title stays empty, while the path line is still shown.
void RealTimeProtectionBaloonError::OnScanFailed(CorvaneAntiMalwareEngine::ScanAction::Enum action,
                                                 const boost::filesystem::path& path, const std::wstring& threatName) {
    if (GamingMode() || path.empty() || !Display()) return;
    const boost::shared_ptr<View::IRealTimeProtectionBaloonError> view = GetView();
    if (!view) return;
    std::wstring title;
    if (action == CorvaneAntiMalwareEngine::ScanAction::QuarMove)
        title = CorvaneCommon::Translate("Failed to quarantine");
    else if (action == CorvaneAntiMalwareEngine::ScanAction::Disinfect)
        title = CorvaneCommon::Translate("Failed to disinfect");
    else
        CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Presenter::RealTimeProtectionBaloonError::AttachSignals",
                             Logger::LevelError, L"Unknown scan action. Action=" << static_cast<std::int32_t>(action));
    view->SetText(title);
    view->SetPath(PathLine(path, threatName));
    Display()->Show();
}

void ActiveVirusControlBalloon::RegisterPage() { Register(L"ActiveVirusControlBalloon"); }

void ActiveVirusControlBalloon::AttachEvents(const boost::shared_ptr<View::IActiveVirusControlBalloon>& view) {
    AttachBalloon(view, 20000ms);
}

void ActiveVirusControlBalloon::AttachOwn(const boost::shared_ptr<View::IActiveVirusControlBalloon>& view) {
    if (const auto callBack = CorvaneCommon::AvcEngineServer::Instance()->CallBack()) {
        Keep(callBack->ConnectInfectedProcessKilled(Guard(
            [this](std::uint32_t processId, const std::wstring& path) { OnInfectedProcessKilled(processId, path); })));
        // Of the alert's arguments only the path and the action are passed on; the other strings
        // and both flags play no part in the balloon.
        Keep(callBack->ConnectExploitAlert(
            Guard([this](const std::wstring& path, const std::wstring&, const std::wstring&, const std::wstring&, bool,
                         bool, CorvaneAvcEngine::ExploitAction::Enum action) { OnExploitAlert(path, action); })));
    }
    if (view) Keep(view->OnClose(Run(&ActiveVirusControlBalloon::HideBalloon)));
}

// The common end of both handlers, with the same checks as the other balloons: gaming mode, an
// empty path, a missing display or a missing view each mean no balloon.
void ActiveVirusControlBalloon::Show(const std::wstring& description, const std::wstring& path) {
    if (GamingMode() || path.empty() || !Display()) return;
    const boost::shared_ptr<View::IActiveVirusControlBalloon> view = GetView();
    if (!view) return;
    view->SetDescription(description);
    view->SetPath(path);
    Display()->Show();
}

void ActiveVirusControlBalloon::OnInfectedProcessKilled(std::uint32_t, const std::wstring& path) {
    Show(CorvaneCommon::Translate("Malicious application blocked"), path);
}

void ActiveVirusControlBalloon::OnExploitAlert(const std::wstring& path, CorvaneAvcEngine::ExploitAction::Enum action) {
    // Only a blocked exploit or a killed process is announced, because the text below says that
    // the exploit was blocked, which other actions would not bear out.
    if (action != CorvaneAvcEngine::ExploitAction::Block && action != CorvaneAvcEngine::ExploitAction::KillProcess)
        return;
    Show(CorvaneCommon::Translate("Exploit blocked"), path);
}

}  // namespace Presenter
}  // namespace CorvaneTray
