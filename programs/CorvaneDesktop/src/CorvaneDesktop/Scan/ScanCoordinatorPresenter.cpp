/*
 * Switches the coordinator view between scan pages as the scanner reports events. Starts, resets
 * and failures lead straight to a fixed page, while the end of a scan or a clean first asks the
 * scan history about that report. A click on the scan feature or a new connection carries no such
 * event, so the page is then derived from the scanner's current state. Pages and clients are
 * fetched anew for each event, and a missing one ends the handler.
 */
#include "CorvaneDesktop/Scan/ScanCoordinatorPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/ScanStart.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// Register returns nothing, so the comma operator supplies the value that lets it run as part of
// initialising a constant.
const bool ScanCoordinatorPresenterRegistered = (ScanCoordinator::Register(), true);

}  // namespace

void ScanCoordinator::Register() {
    Presenter::Register(L"ScanCoordinator");
    RegisterHook<View::IFeatures>(L"Features", &ScanCoordinator::OnFeatures);
    RegisterHook<View::IApplication>(L"Application", &ScanCoordinator::OnApplication);
}

void ScanCoordinator::AttachEvents(const boost::shared_ptr<View::IScanCoordinator>& view) {
    // Destroying a scoped_connection disconnects it; without this, attaching a second time would
    // run each handler twice per event.
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    // A handler whose remote call fails logs it under its name and leaves the page as it was.
    const auto contained = [this](const char* function, auto handler) {
        // Only the pointer to the name is captured, so the name must outlive the subscription, as
        // a string literal does.
        return Guard([function, handler](auto&&... arguments) {
            ContainRemoteFailure(function, [&] { handler(arguments...); });
        });
    };
    // Takes the page operation as a member pointer and ignores whatever the signal passes, so one
    // helper fits signals with different arguments. The view is looked up at each event instead of
    // being captured, so the subscription does not keep it alive.
    const auto show = [this](void (View::IScanCoordinator::*operation)()) {
        return Guard([this, operation](auto&&...) {
            if (const boost::shared_ptr<View::IScanCoordinator> page = GetView()) ((*page).*operation)();
        });
    };
    const char* const current = "CorvaneDesktop::Presenter::ScanCoordinator::ShowCurrentStatePage";
    const char* const scanFinished = "CorvaneDesktop::Presenter::ScanCoordinator::ScanFinished";
    const char* const cleanFinished = "CorvaneDesktop::Presenter::ScanCoordinator::CleanFinished";

    // The click is connected only if the feature list exists at this moment, so its hook has to
    // run before the events are attached.
    if (const boost::shared_ptr<View::IFeatures> features = features_.lock())
        keep(features->OnScanClicked(contained(current, [this] { ShowCurrentStatePage(); })));
    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack()) {
        keep(callBack->ConnectScanStarted(show(&View::IScanCoordinator::ShowScanScanning)));
        // A stopped scan is treated like a finished one, because it may already have found objects
        // that still need a decision.
        keep(callBack->ConnectScanStopped(contained(scanFinished, [this](std::uint64_t id) { ScanFinished(id); })));
        keep(callBack->ConnectScanDone(contained(scanFinished, [this](std::uint64_t id) { ScanFinished(id); })));
        // A failure goes directly to the complete page, without a question to the history.
        keep(callBack->ConnectScanFailed(show(&View::IScanCoordinator::ShowScanComplete)));
        keep(callBack->ConnectScanReseted(show(&View::IScanCoordinator::ShowScanComputer)));
        keep(callBack->ConnectCleanStarted(show(&View::IScanCoordinator::ShowScanCleaning)));
        keep(callBack->ConnectCleanStopped(contained(cleanFinished, [this](std::uint64_t id) { CleanFinished(id); })));
        keep(callBack->ConnectCleanDone(contained(cleanFinished, [this](std::uint64_t id) { CleanFinished(id); })));
        keep(callBack->ConnectCleanFailed(show(&View::IScanCoordinator::ShowScanComplete)));
    }
    // Stands outside the block above, so it is connected even when there is no callback object.
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(
        contained(current, [this] { ShowCurrentStatePage(); })));
}

void ScanCoordinator::ShowCurrentStatePage() {
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!client) return;
    const boost::shared_ptr<View::IScanCoordinator> page = GetView();
    if (!page) return;
    // A paused scan or clean keeps the page of the running one; states not listed fall back to the
    // start page.
    switch (client->CurrentState()) {
        case CorvaneScanner::State::Scanning:
        case CorvaneScanner::State::ScanPaused:
            page->ShowScanScanning();
            break;
        case CorvaneScanner::State::Cleaning:
        case CorvaneScanner::State::CleanPaused:
            page->ShowScanCleaning();
            break;
        case CorvaneScanner::State::ThreatsPending:
            // The summary may still show the last scan it followed (another user's, which found nothing): the
            // threats that wait are the user's own last report's.
            ShowWaitingThreats(page);
            break;
        default:
            page->ShowScanComputer();
            break;
    }
}

void ScanCoordinator::ScanFinished(std::uint64_t reportId) {
    const boost::shared_ptr<View::IScanCoordinator> page = GetView();
    if (!page) return;
    const auto history = CorvaneCommon::ScannerHistoryServer::Instance()->Client();
    if (!history) return;
    // With 2 unprocessed objects the summary opens so they can be dealt with; with 0 the complete
    // page opens.
    if (history->NonProcessedInfectedObjectsCount(reportId) != 0)
        page->ShowScanSummary();
    else
        page->ShowScanComplete();
}

void ScanCoordinator::CleanFinished(std::uint64_t reportId) {
    const boost::shared_ptr<View::IScanCoordinator> page = GetView();
    if (!page) return;
    // The complete page follows whatever the question about a reboot gives.
    ContainRemoteFailure("CorvaneDesktop::Presenter::ScanCoordinator::CleanFinished", [&] {
        const auto history = CorvaneCommon::ScannerHistoryServer::Instance()->Client();
        // Leaves only the lambda, so the complete page is still shown below when there is no
        // history client or no reboot is needed.
        if (!history || !history->RebootNeeded(reportId)) return;
        if (const boost::shared_ptr<View::IApplication> application = application_.lock())
            application->ShowScanCompleteRebootRequired();
    });
    page->ShowScanComplete();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
