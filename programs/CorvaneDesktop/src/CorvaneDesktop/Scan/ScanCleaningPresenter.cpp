/*
 * Carries the scanner's cleaning callbacks to the page and the page's pause, resume and stop
 * clicks back to the scanner's client. AttachEvents does all the wiring and keeps the connections
 * in subscriptions_, which ties them to this object's life. View and client are fetched anew
 * whenever an event runs, and an event that finds either of those it needs missing does nothing.
 */
#include "CorvaneDesktop/Scan/ScanCleaningPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanCleaningPresenterRegistered = (ScanCleaning::Register(), true);

}  // namespace

void ScanCleaning::Register() { Presenter::Register(L"ScanCleaning"); }

void ScanCleaning::AttachEvents(const boost::shared_ptr<View::IScanCleaning>& view) {
    // Destroying the scoped connections disconnects them, so attaching again does not leave
    // handlers that would run twice.
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    // Each runs only while the page lives.
    const auto onView = [this](auto operation) {
        // The callback's arguments pass straight to the view's method, so one helper serves
        // SetProgress with its record and ShowPaused with none.
        return Guard([this, operation](const auto&... arguments) {
            if (const boost::shared_ptr<View::IScanCleaning> live = GetView()) ((*live).*operation)(arguments...);
        });
    };
    // Without a callback object the page gets no progress, but its buttons are still connected
    // below.
    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack()) {
        keep(callBack->ConnectCleanProgressChanged(onView(&View::IScanCleaning::SetProgress)));
        keep(callBack->ConnectCleanPaused(onView(&View::IScanCleaning::ShowPaused)));
        keep(callBack->ConnectCleanResumed(onView(&View::IScanCleaning::ShowNormal)));
        // The box may still show the paused state of an earlier clean, so it is set to normal
        // along with the cleared progress.
        keep(callBack->ConnectCleanStarted(Guard([this] {
            const boost::shared_ptr<View::IScanCleaning> live = GetView();
            if (!live) return;
            live->ShowNormal();
            // An empty record: no object yet, nothing run, the smallest estimate.
            live->SetProgress(CorvaneServiceKernel::ScannerProgress());
        })));
    }
    // The buttons change nothing on the page: it follows the service's answer. A failing call is told and the page
    // stays as it was.
    const auto button = [this](const char* function, auto call) {
        // The client is looked up at the click, not when the page is attached, so the button uses
        // the one current at that moment.
        return Guard(ToldAction(function, [call] {
            if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client()) call(*client);
        }));
    };
    keep(view->ConnectStopClean(
        button("CorvaneDesktop::Presenter::ScanCleaning::StopClean", [](auto& client) { client.StopCleaner(); })));
    keep(view->ConnectPauseClean(
        button("CorvaneDesktop::Presenter::ScanCleaning::PauseClean", [](auto& client) { client.PauseCleaner(); })));
    keep(view->ConnectResumeClean(
        button("CorvaneDesktop::Presenter::ScanCleaning::ResumeClean", [](auto& client) { client.ResumeCleaner(); })));
    // The callbacks tell only of changes; a clean that was already paused when the connection came
    // up is found by asking for the state.
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] {
        ContainRemoteFailure("CorvaneDesktop::Presenter::ScanCleaning::UpdateButtonState",
                             [this] { UpdateButtonState(); });
    })));
}

void ScanCleaning::UpdateButtonState() {
    const boost::shared_ptr<View::IScanCleaning> view = GetView();
    if (!view) return;
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!client) return;
    // A paused scan is no paused cleaning.
    if (client->CurrentState() == CorvaneScanner::State::CleanPaused)
        view->ShowPaused();
    else
        view->ShowNormal();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
