/*
 * Drives the summary page from service callbacks and from the page's own events. A scan's end
 * leads to ShowReport, which loads the record and fills the page; later changes go through Reload,
 * which redraws only the table. The page then asks for its rows window by window, and those
 * requests are answered only for the report last loaded. Cleaning runs from Clean to
 * StartCleaning, and may come back through the shared message box for a second StartCleaning with
 * the user's consent.
 */
#include "CorvaneDesktop/Scan/ScanSummaryPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ScanEndWords.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/ScanOutcome.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Localization/ISignals.h"
#include "Logger/Log.h"

#include <unistd.h>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// Registers while static objects are initialised; the comma expression only gives the constant a
// value to hold.
const bool ScanSummaryPresenterRegistered = (ScanSummary::Register(), true);

typedef View::IMessageBox::ActionType ScanSummaryActionType;
using CorvaneAntiMalwareEngine::ScanAction;

}  // namespace

void ScanSummary::Register() {
    Presenter::Register(L"ScanSummary");
    RegisterHook<View::IApplication>(L"Application", &ScanSummary::OnApplication);
    RegisterHook<View::IMessageBox>(L"MessageBox", &ScanSummary::OnMessageBox);
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &ScanSummary::OnScanCoordinator);
}

// Assigning continued_ drops the subscription to an earlier box, so one press is not handled twice
// after the box is created anew. The box is shared with the scan start messages, whose handler
// hears the same button; the action type tells the questions apart.
void ScanSummary::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox) {
    messageBox_ = messageBox;
    if (messageBox)
        continued_ = messageBox->ConnectRightButton(Guard([this](ScanSummaryActionType::Enum type) {
            // After the question has closed: a failure told in the same box must not close with it.
            const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack();
            AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this, type] {
                                    ContainUserAction("CorvaneDesktop::Presenter::ScanSummary::OnMessageBoxRightButton",
                                                      [this, type] { OnMessageBoxRightButton(type); });
                                }));
        }));
}

void ScanSummary::AttachEvents(const boost::shared_ptr<View::IScanSummary>& view) {
    // Dropping the old connections first keeps a second attach from running each handler twice.
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    const char* const showReport = "CorvaneDesktop::Presenter::ScanSummary::ShowReport";
    // One handler serves both a stopped and a completed scan; ShowReport reads from the record how
    // the scan ended.
    const auto show = Guard([this, showReport](std::uint64_t report) {
        ContainRemoteFailure(showReport, [this, report] { ShowReport(report); });
    });
    // The arguments are ignored: whatever object or report the change names, the report on show is
    // read again.
    const auto refresh = Guard([this](std::uint64_t, ScanAction::Enum) {
        ContainRemoteFailure("CorvaneDesktop::Presenter::ScanSummary::Reload", [this] { Reload(); });
    });

    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack()) {
        keep(callBack->ConnectScanStopped(show));
        keep(callBack->ConnectScanDone(show));
        keep(callBack->ConnectEmailCleanConfirmation(Guard([this] { AskEmailCleanConfirmation(); })));
        // A clean's end changes what still waits: the rows are read again, so the page never offers an object the
        // clean dealt with when it is shown next.
        const auto cleaned = Guard([this](std::uint64_t report) {
            // With report 9 on show, the end of a clean of report 7 changes nothing here, and
            // neither does one that ends before any report was shown.
            if (!report_ || *report_ != report) return;
            ContainRemoteFailure("CorvaneDesktop::Presenter::ScanSummary::Reload", [this] { Reload(); });
        });
        keep(callBack->ConnectCleanDone(cleaned));
        keep(callBack->ConnectCleanStopped(cleaned));
    }
    if (const auto callBack = CorvaneCommon::ScannerHistoryServer::Instance()->CallBack()) {
        keep(callBack->ConnectInfectedObjectScanActionChanged(refresh));
        keep(callBack->ConnectNonProcessedInfectedObjectsScanActionChanged(refresh));
    }
    // The handler looks the page up when the language changes instead of capturing view: a
    // shared_ptr held in the subscription would keep the page alive.
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        keep(
            director->Signals()->ConnectLocaleChanged(Guard([this](const boost::intrusive_ptr<Localization::ILocale>&) {
                if (const boost::shared_ptr<View::IScanSummary> live = GetView()) live->RefreshCaption();
            })));
    // The rows are written straight into the vector the page passes in, so it must stay valid
    // until the handler returns.
    keep(view->ConnectTableDataRequest(
        Guard([this](std::uint64_t report, View::IScanSummary::List list, std::uint64_t offset, std::uint64_t limit,
                     std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>* objects) {
            QueryInfectedObjects(report, list, offset, limit, objects);
        })));
    keep(view->ConnectBackClicked(Guard([this] {
        if (const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock())
            coordinator->ShowScanComputer();
    })));
    keep(view->ConnectCleanClicked(Guard(
        ToldAction("CorvaneDesktop::Presenter::ScanSummary::Clean", [this](std::uint64_t report) { Clean(report); }))));
    keep(view->ConnectScanActionSelected(Guard(
        ToldChange("CorvaneDesktop::Presenter::ScanSummary::SetInfectedObjectScanAction",
                   [this](std::uint64_t id, ScanAction::Enum action) { SetInfectedObjectScanAction(id, action); }))));
    keep(view->ConnectScanActionToAllSelected(
        Guard(ToldChange("CorvaneDesktop::Presenter::ScanSummary::SetNonProcessedInfectedObjectsScanAction",
                         [this](std::uint64_t report, ScanAction::Enum action) {
                             SetNonProcessedInfectedObjectsScanAction(report, action);
                         }))));
    // Threats may already be waiting when the connection starts, with no scan-end callback to
    // announce them, so the state is asked for here.
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] {
        ContainRemoteFailure("CorvaneDesktop::Presenter::ScanSummary::ShowLastReport", [this] { ShowLastReport(); });
    })));
}

void ScanSummary::ShowReport(std::uint64_t report) {
    // Client and page are checked before Load, which would otherwise replace report_ and clear the
    // counts with nothing to show for it.
    if (!CorvaneCommon::ScannerHistoryServer::Instance()->Client()) return;
    const boost::shared_ptr<View::IScanSummary> view = GetView();
    if (!view) return;
    // Load has to run before SetReport, since it sets the threats_ and notJudged_ passed there.
    const CorvaneServiceKernel::ScannerHistoryReport record = Load(report);
    view->SetReport(report, threats_, notJudged_);
    view->SetNotReadable(record.NotReadableByCaller);
    // A stopped scan's threats are shown here before any clean: the page says it stopped and what it covered, as
    // the complete page does, so the list is not taken for all there is.
    const View::ScanOutcome::Counts counts = View::ScanOutcome::Count(record);
    view->SetCoverage(View::ScanOutcome::EndTitle(counts), View::ScanOutcome::Coverage(counts),
                      View::ScanOutcome::JoinLines(View::ScanOutcome::NotScannedLines(record)));
    view->SetArchivesNotOpened(View::ScanOutcome::ArchivesNotOpenedWords(counts));
    // The page follows every scan that ends, another user's too: it says whose it shows.
    view->SetStartedBy(CorvaneCommon::ScanEndWords::StartedBy(record.StartedBy));
}

// Only the counts and the table are renewed. Coverage, the archive words and whose scan it was
// stay as ShowReport set them.
void ScanSummary::Reload() {
    const boost::shared_ptr<View::IScanSummary> view = GetView();
    if (!view || !report_) return;
    Load(*report_);
    view->RefreshTable(threats_, notJudged_);
}

// A failed read leaves the lists empty rather than the last report's counts under this report. Only what still
// waits for the user is listed: an object a clean deleted, quarantined or disinfected is dealt with, and offering
// it an action again would act on a file that is no longer there.
CorvaneServiceKernel::ScannerHistoryReport ScanSummary::Load(std::uint64_t report) {
    report_ = report;
    threats_ = 0;
    notJudged_ = 0;
    CorvaneServiceKernel::ScannerHistoryReport record;
    if (const auto client = CorvaneCommon::ScannerHistoryServer::Instance()->Client())
        client->QueryReport(report, record);
    // These four fates must match the mask in QueryInfectedObjects, or the count would disagree
    // with the rows served. With 3 waiting, 1 failed, 2 ignored and none restored the list holds
    // 6, however many were deleted.
    threats_ = record.Fates.Waiting + record.Fates.Failed + record.Fates.Ignored + record.Fates.Restored;
    notJudged_ = record.NotJudged;
    return record;
}

void ScanSummary::ShowLastReport() {
    const auto scanner = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!scanner) return;
    // Only a finished scan whose results wait for the user has a report to show here.
    if (scanner->CurrentState() != CorvaneScanner::State::ThreatsPending) return;
    const auto history = CorvaneCommon::ScannerHistoryServer::Instance()->Client();
    if (!history) return;
    std::uint64_t report = 0;
    // When the service has no last report to name, the page is left as it is.
    if (history->LastReportId(report)) ShowReport(report);
}

// A window the service cannot give stays empty; its rows are drawn again with the next window asked for.
void ScanSummary::QueryInfectedObjects(std::uint64_t report, View::IScanSummary::List list, std::uint64_t offset,
                                       std::uint64_t limit,
                                       std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>* objects) {
    // Offsets count within one report's list, so a late request for report 7 after report 9 was
    // loaded is dropped. Before any report is loaded report_ is empty and equals no number, so
    // nothing is served then either.
    if (report != report_) return;
    using CorvaneServiceKernel::ScannerHistoryFate;
    // The vector is assigned only once the whole window has been read; a failure on the way leaves
    // it as the page passed it.
    ContainRemoteFailure("CorvaneDesktop::Presenter::ScanSummary::QueryInfectedObjects", [&] {
        *objects = LoadReportPage(report,
                                  list == View::IScanSummary::NotJudged
                                      ? ScannerHistoryFate::NotJudged
                                      : ScannerHistoryFate::Waiting | ScannerHistoryFate::Failed |
                                            ScannerHistoryFate::Ignored | ScannerHistoryFate::Restored,
                                  offset, limit);
    });
}

// The table follows the service's change callbacks, not the choice itself.
void ScanSummary::SetInfectedObjectScanAction(std::uint64_t id, ScanAction::Enum action) {
    // Sent one way, the call does not wait for the service's answer, so a refusal there does not
    // come back to this caller.
    if (const auto client = CorvaneCommon::ScannerHistoryServer::Instance()->Client())
        client->InfectedObjectScanAction(RCF::Oneway, id, action);
}

void ScanSummary::SetNonProcessedInfectedObjectsScanAction(std::uint64_t report, ScanAction::Enum action) {
    if (const auto client = CorvaneCommon::ScannerHistoryServer::Instance()->Client())
        client->NonProcessedInfectedObjectsScanAction(report, action);
}

// The report is kept before the start because the e-mail confirmation callback names none. This
// first start goes without consent.
void ScanSummary::Clean(std::uint64_t report) {
    cleanReport_ = report;
    StartCleaning(report, false);
}

void ScanSummary::StartCleaning(std::uint64_t report, bool confirmEmailClean) {
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!client) return;
    // The consent is sent before every start, false included, so a yes given for an earlier clean
    // is not relied on for a new one.
    client->ConfirmEmailClean(confirmEmailClean);
    client->StartCleaner(report, static_cast<std::uint32_t>(getpid()));
}

void ScanSummary::AskEmailCleanConfirmation() {
    // Without both the box and the window the question cannot be shown; returning here leaves the
    // clean unconfirmed.
    const boost::shared_ptr<View::IMessageBox> box = messageBox_.lock();
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    if (!box || !window) return;
    box->SetTitle(Translate("Warning!"));
    box->SetText(Translate("Corvane detected that your emails may have been infected with malware.") + L" " +
                 Translate("Attempting to clean them might result in their loss.") + L" " +
                 Translate("Make sure that you backup your important emails before continuing."));
    // OnMessageBoxRightButton acts on this type alone; without it Continue would do nothing.
    box->SetActionType(ScanSummaryActionType::CleanEmail);
    // Other users of the shared box may have left the middle button showing, so each button is set
    // explicitly.
    box->HideButton(View::IMessageBox::Middle);
    box->SetButtonText(View::IMessageBox::Left, Translate("Cancel"));
    box->SetButtonText(View::IMessageBox::Right, Translate("Continue"));
    box->ShowButton(View::IMessageBox::Left);
    box->ShowButton(View::IMessageBox::Right);
    window->ShowMessageBox();
}

void ScanSummary::OnMessageBoxRightButton(ScanSummaryActionType::Enum type) {
    // Every press of the shared box's right button arrives here, including those that answer
    // another presenter's message, such as the one offering to show waiting threats.
    if (type != ScanSummaryActionType::CleanEmail) return;
    // Empty when the confirmation was asked for without a Clean on this page; there is then no
    // report to start on.
    if (!cleanReport_) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::ScanSummary::AttachView", Logger::LevelError,
                             L"Report didn't set");
        return;
    }
    // Uses cleanReport_, not report_: if the user cleans report 7 and another scan ends as report
    // 9 while the question is open, the page moves on to 9 but the consent still applies to 7.
    StartCleaning(*cleanReport_, true);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
