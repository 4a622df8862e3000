#include "CorvaneDesktop/Scan/ScanReportListPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/ScanOutcome.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Localization/ISignals.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanReportListPresenterRegistered = (ScanReportList::Register(), true);

typedef View::IMessageBox::ActionType ScanReportListActionType;

// A report's result as its row shows it: how a scan that did not run to its end ended, the threats found, counted
// as the report pages count them, and the files not judged when there are any.
std::wstring ScanReportListResultWords(const CorvaneServiceKernel::ScannerHistoryReport& report) {
    const View::ScanOutcome::Counts counts = View::ScanOutcome::Count(report);
    std::wstring words = View::ScanOutcome::Verdict(counts);
    // A scan that did not run to its end says so first, with what it covered.
    if (!counts.Whole())
        words = View::ScanOutcome::EndTitle(counts) + L" (" +
                TranslatePlural("{1} file scanned", "{1} files scanned", counts.FilesScanned) + L"): " +
                (counts.Failure.empty() ? std::wstring() : counts.Failure + L"; ") + words;
    if (counts.NotJudged != 0) words += L"; " + TranslatePlural("{1} not judged", "{1} not judged", counts.NotJudged);
    if (counts.ArchivesNotOpened != 0)
        words += L"; " + TranslatePlural("{1} archive not opened", "{1} archives not opened", counts.ArchivesNotOpened);
    return words;
}

}  // namespace

void ScanReportList::Register() {
    Presenter::Register(L"ScanReportList");
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &ScanReportList::OnScanCoordinator);
    RegisterHook<View::IApplication>(L"Application", &ScanReportList::OnApplication);
    RegisterHook<View::IMessageBox>(L"MessageBox", &ScanReportList::OnMessageBox);
}

void ScanReportList::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox) {
    messageBox_ = messageBox;
    if (messageBox)
        confirmation_ = messageBox->ConnectLeftButton(Guard([this](ScanReportListActionType::Enum type) {
            // After the question has closed: a refusal told in the same box must not close with it.
            const auto callBack = CorvaneCommon::ScannerHistoryServer::Instance()->CallBack();
            AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this, type] { Confirmed(type); }));
        }));
}

void ScanReportList::AttachEvents(const boost::shared_ptr<View::IScanReportList>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    const auto showScanComputer = Guard([this] {
        if (const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock())
            coordinator->ShowScanComputer();
    });
    const auto refresh = Guard([this](auto&&...) { Refresh(); });
    const char* const attachEvents = "CorvaneDesktop::Presenter::ScanReportList::AttachEvents";

    keep(view->ScanComputerClick(showScanComputer));
    keep(view->BackClick(showScanComputer));
    keep(view->DeleteAllClick(Guard([this] {
        AskMessageBox(messageBox_, application_, ScanReportListActionType::DeleteAllScanReports,
                      Translate("Confirm Deletion"),
                      Translate("Are you sure you want to delete all scan reports? This cannot be undone."));
    })));
    keep(view->DeleteSelectedClick(Guard([this] {
        AskMessageBox(messageBox_, application_, ScanReportListActionType::DeleteSelectedScanReports,
                      Translate("Confirm Deletion"),
                      Translate("Are you sure you want to delete the selected scan report(s)? This cannot be undone."));
    })));
    // A failed request leaves the table empty.
    keep(view->ReportsCountRequest(Guard([attachEvents](std::uint64_t* count) {
        ContainRemoteFailure(attachEvents, [count] {
            if (const auto client = CorvaneCommon::ScannerHistoryServer::Instance()->Client())
                *count = client->ReportsCount();
        });
    })));
    keep(view->ReportsRequest(Guard([attachEvents](std::uint64_t offset, std::uint64_t count,
                                                   std::vector<CorvaneServiceKernel::ScannerHistoryReport>* reports) {
        ContainRemoteFailure(attachEvents, [&] {
            const auto client = CorvaneCommon::ScannerHistoryServer::Instance()->Client();
            // The service's page may hold fewer than asked (a bound of bytes per reply).
            const std::uint64_t start = reports->size();
            while (client && reports->size() - start < count) {
                const std::uint64_t read = reports->size() - start;
                client->QueryReports(offset + read, count - read, *reports);
                if (reports->size() - start == read) break;
            }
        });
    })));
    // The report's record counts what it holds: no row is read for the result.
    keep(view->ResultRequest(Guard([](const CorvaneServiceKernel::ScannerHistoryReport& report, std::wstring* result) {
        *result = ScanReportListResultWords(report);
    })));
    if (const auto callBack = CorvaneCommon::ScannerHistoryServer::Instance()->CallBack()) {
        keep(callBack->ConnectAllReportsDeleted(Guard([this] {
            if (const boost::shared_ptr<View::IScanReportList> live = GetView()) live->DeleteAllReports();
        })));
        keep(callBack->ConnectReportsDeleted(Guard([this](const std::vector<std::uint64_t>& ids) {
            if (const boost::shared_ptr<View::IScanReportList> live = GetView()) live->DeleteReports(ids);
        })));
        // The new report takes the place the service's order gives it.
        keep(callBack->ConnectReportAdded(refresh));
    }
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] {
        // The reports are the record of every user's scans: deleting them is an administrator's, by the rows.
        if (const boost::shared_ptr<View::IScanReportList> page = GetView())
            page->SetControlRefusal(L"scan-report-list-delete-selected,scan-report-list-delete-all",
                                    RefusalOf<CorvaneServiceKernel::IRpcScannerHistory::Method::DeleteAllReports>(
                                        "delete scan reports: they are the record of every user's scans"));
    })));
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(refresh));
    // The scan-type captions are drawn again in the new language.
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        keep(director->Signals()->ConnectLocaleChanged(refresh));
}

void ScanReportList::Refresh() {
    if (const boost::shared_ptr<View::IScanReportList> view = GetView()) view->RefreshTable();
}

// The table changes when the service reports the deletion; a refusal or failure is told and changes nothing.
void ScanReportList::Confirmed(ScanReportListActionType::Enum type) {
    const char* const function = "CorvaneDesktop::Presenter::ScanReportList::Confirmed";
    const std::wstring refusal = Translate(
        "Only an administrator of this computer can delete scan reports: they are the record of every user's scans.");
    const auto client = CorvaneCommon::ScannerHistoryServer::Instance()->Client();
    if (!client) return;
    if (type == ScanReportListActionType::DeleteAllScanReports) {
        ContainProtectedChange(
            function, [&] { client->DeleteAllReports(); }, refusal);
    } else if (type == ScanReportListActionType::DeleteSelectedScanReports) {
        const boost::shared_ptr<View::IScanReportList> view = GetView();
        if (!view) return;
        std::vector<std::uint64_t> ids;
        view->GetSelectedReports(ids);
        ContainProtectedChange(
            function, [&] { client->DeleteReports(ids); }, refusal);
    }
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
