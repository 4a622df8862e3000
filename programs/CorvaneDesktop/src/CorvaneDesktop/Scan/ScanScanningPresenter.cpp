#include "CorvaneDesktop/Scan/ScanScanningPresenter.h"

#include "CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneCommon/Detail/ScannerServerImpl.h"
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
    keep(view->ConnectStopScan(contained("CorvaneDesktop::Presenter::ScanScanning::StopScan", [this] { StopScan(); })));
    keep(view->ConnectPauseScan(
        contained("CorvaneDesktop::Presenter::ScanScanning::PauseScan", [this] { PauseScan(); })));
    keep(view->ConnectResumeScan(
        contained("CorvaneDesktop::Presenter::ScanScanning::ResumeScan", [this] { ResumeScan(); })));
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
    view->ShowNormal();
    estimate_.Reset();
    // An empty record: no object yet, nothing run, the smallest estimate.
    view->SetProgress(CorvaneServiceKernel::ScannerProgress());
}

void ScanScanning::OnScanProgressChanged(const CorvaneServiceKernel::ScannerProgress& progress) {
    const boost::shared_ptr<View::IScanScanning> view = GetView();
    if (!view) return;
    // The captions come with every report, so a page that missed the start still names the scan.
    ScanMode(progress.ScanMode, view);
    ScanType(progress.ScanType, view);
    CorvaneServiceKernel::ScannerProgress shown = progress;
    shown.Estimated = estimate_.Next(progress.Elapsed, progress.Position, progress.Estimated);
    view->SetProgress(shown);
}

void ScanScanning::OnScanPaused() {
    if (const boost::shared_ptr<View::IScanScanning> view = GetView()) view->ShowPaused();
}

void ScanScanning::OnScanResumed() {
    if (const boost::shared_ptr<View::IScanScanning> view = GetView()) view->ShowNormal();
}

// The buttons change nothing on the page: it follows the service's answer.
void ScanScanning::PauseScan() {
    if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client()) client->PauseScanner();
}

void ScanScanning::ResumeScan() {
    if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client()) client->ResumeScanner();
}

void ScanScanning::StopScan() {
    if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client()) client->StopScanner();
}

void ScanScanning::UpdateButtonState() {
    const boost::shared_ptr<View::IScanScanning> view = GetView();
    if (!view) return;
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!client) return;
    if (client->CurrentState() == CorvaneScanner::State::ScanPaused)
        view->ShowPaused();
    else
        view->ShowNormal();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
