#include "CorvaneDesktop/Scan/ScanScanningPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/ScanMode.h"
#include "CorvaneDesktop/ScanType.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Localization/ISignals.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanScanningPresenterRegistered = (ScanScanning::Register(), true);

// The caption, or the translated "Unknown" with one error line when making it fails.
template <class Make>
std::wstring Caption(const char* function, Make make) {
    try {
        return make();
    } catch (const boost::exception&) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        return Translate("Unknown");
    }
}

}  // namespace

void ScanScanning::Register() { Presenter::Register(L"ScanScanning"); }

void ScanScanning::AttachEvents(const boost::shared_ptr<View::IScanScanning>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    // A handler whose remote call fails logs it under its name and leaves the page as it was.
    const auto contained = [this](const char* function, auto handler) {
        return Guard([function, handler](auto&&...) { ContainRemoteFailure(function, handler); });
    };
    const char* const updateButtonState = "CorvaneDesktop::Presenter::ScanScanning::UpdateButtonState";

    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack()) {
        keep(callBack->ConnectScanProgressChanged(
            Guard([this](const CorvaneServiceKernel::ScannerProgress& progress) { OnScanProgressChanged(progress); })));
        keep(callBack->ConnectScanPaused(Guard([this] { OnScanPaused(); })));
        keep(callBack->ConnectScanResumed(Guard([this] { OnScanResumed(); })));
        keep(callBack->ConnectScanStarted(
            Guard([this](CorvaneCommon::ScanMode::Enum mode, CorvaneCommon::ScanType::Enum type) {
                OnScanStarted(mode, type);
            })));
    }
    // What the user asks is told when the service does not take it; the page keeps what it showed.
    keep(view->ConnectStopScan(
        Guard(ToldAction("CorvaneDesktop::Presenter::ScanScanning::StopScan", [this] { StopScan(); }))));
    keep(view->ConnectPauseScan(
        Guard(ToldAction("CorvaneDesktop::Presenter::ScanScanning::PauseScan", [this] { PauseScan(); }))));
    keep(view->ConnectResumeScan(
        Guard(ToldAction("CorvaneDesktop::Presenter::ScanScanning::ResumeScan", [this] { ResumeScan(); }))));
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        keep(director->Signals()->ConnectLocaleChanged(
            Guard([this, updateButtonState](const boost::intrusive_ptr<Localization::ILocale>&) {
                ContainRemoteFailure(updateButtonState, [this] { UpdateButtonState(); });
            })));
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(
        contained(updateButtonState, [this] { UpdateButtonState(); })));
}

void ScanScanning::ScanMode(CorvaneCommon::ScanMode::Enum mode, const boost::shared_ptr<View::IScanScanning>& view) {
    view->SetScanMode(Caption("CorvaneDesktop::Presenter::ScanScanning::ScanMode",
                              [mode] { return CorvaneDesktop::ScanMode::ToString(mode); }));
}

void ScanScanning::ScanType(CorvaneCommon::ScanType::Enum type, const boost::shared_ptr<View::IScanScanning>& view) {
    view->SetScanType(Caption("CorvaneDesktop::Presenter::ScanScanning::ScanType",
                              [type] { return CorvaneDesktop::ScanType::ToString(type); }));
}

void ScanScanning::OnScanStarted(CorvaneCommon::ScanMode::Enum mode, CorvaneCommon::ScanType::Enum type) {
    const boost::shared_ptr<View::IScanScanning> view = GetView();
    if (!view) return;
    ScanMode(mode, view);
    ScanType(type, view);
    asked_ = Asked::Nothing;
    view->ShowNormal();
    estimate_.Reset();
    // An empty record: no object yet, nothing run, no estimate.
    view->SetProgress(CorvaneServiceKernel::ScannerProgress(), std::nullopt);
}

void ScanScanning::OnScanProgressChanged(const CorvaneServiceKernel::ScannerProgress& progress) {
    const boost::shared_ptr<View::IScanScanning> view = GetView();
    if (!view) return;
    // The captions come with every report, so a page that missed the start still names the scan.
    ScanMode(progress.ScanMode, view);
    ScanType(progress.ScanType, view);
    // Until the scan has scanned a file its estimate rests on no pace of its own: the time to go is not known. The
    // first report with one is taken as it stands.
    if (progress.FilesScanned == 0 && progress.Position < 100) {
        estimate_.Reset();
        view->SetProgress(progress, std::nullopt);
        return;
    }
    view->SetProgress(progress, estimate_.Next(progress.Elapsed, progress.Position, progress.Estimated));
}

void ScanScanning::OnScanPaused() {
    if (asked_ == Asked::Pause) asked_ = Asked::Nothing;
    const boost::shared_ptr<View::IScanScanning> view = GetView();
    if (!view) return;
    // A stop asked while the pause came still ends the run: the page keeps saying so.
    if (asked_ == Asked::Stop)
        view->ShowStopping();
    else
        view->ShowPaused();
}

void ScanScanning::OnScanResumed() {
    if (asked_ == Asked::Pause) asked_ = Asked::Nothing;
    const boost::shared_ptr<View::IScanScanning> view = GetView();
    if (!view) return;
    if (asked_ == Asked::Stop)
        view->ShowStopping();
    else
        view->ShowNormal();
}

// A pause holds once every worker reached it, which an object under scan may delay; a stop ends the run once its
// workers gave up their objects. The page says at once what it asked for, once the service took the request, and
// the service's signals then tell it what holds.
void ScanScanning::PauseScan() {
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!client) return;
    client->PauseScanner();
    if (asked_ == Asked::Stop) return;
    asked_ = Asked::Pause;
    if (const boost::shared_ptr<View::IScanScanning> view = GetView()) view->ShowPausing();
}

void ScanScanning::ResumeScan() {
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!client) return;
    client->ResumeScanner();
    if (asked_ == Asked::Pause) {
        // A pause that never held needs no Resumed to end it.
        asked_ = Asked::Nothing;
        if (const boost::shared_ptr<View::IScanScanning> view = GetView()) view->ShowNormal();
    }
}

void ScanScanning::StopScan() {
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!client) return;
    client->StopScanner();
    asked_ = Asked::Stop;
    if (const boost::shared_ptr<View::IScanScanning> view = GetView()) view->ShowStopping();
}

void ScanScanning::UpdateButtonState() {
    const boost::shared_ptr<View::IScanScanning> view = GetView();
    if (!view) return;
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!client) return;
    const CorvaneScanner::State::Enum state = client->CurrentState();
    if (!CorvaneScanner::State::Running(state)) asked_ = Asked::Nothing;
    if (asked_ == Asked::Stop)
        view->ShowStopping();
    else if (state == CorvaneScanner::State::ScanPaused)
        view->ShowPaused();
    else if (asked_ == Asked::Pause)
        view->ShowPausing();
    else
        view->ShowNormal();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
