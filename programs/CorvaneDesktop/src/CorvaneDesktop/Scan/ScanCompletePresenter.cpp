#include "CorvaneDesktop/Scan/ScanCompletePresenter.h"

#include "CorvaneClient/CorvaneCommon/ScanEndWords.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/ScanOutcome.h"
#include "CorvaneDesktop/Scan/ScanReportDetailsPresenter.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/ScanMode.h"
#include "CorvaneDesktop/ScanType.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanCompletePresenterRegistered = (ScanComplete::Register(), true);

// How many of the threats that remain the page names with why; the report's details list them all.
const std::uint64_t FailuresNamed = 100;

}  // namespace

void ScanComplete::Register() {
    Presenter::Register(L"ScanComplete");
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &ScanComplete::OnScanCoordinator);
}

void ScanComplete::AttachEvents(const boost::shared_ptr<View::IScanComplete>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    const auto showScanComputer = Guard([this] {
        if (const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock())
            coordinator->ShowScanComputer();
    });
    keep(view->ConnectScanComputer(showScanComputer));
    keep(view->ConnectBack(showScanComputer));
    // The report details page reads and shows the report itself, and brings itself forward.
    keep(view->ConnectViewReportRequested([](std::uint64_t reportId) {
        if (ScanReportDetails* details = ScanReportDetails::Live())
            ContainUserAction("CorvaneDesktop::Presenter::ScanReportDetails::ShowReport",
                              [details, reportId] { details->ShowReport(reportId); });
    }));
    const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack();
    if (!callBack) return;
    const auto update = [this](bool cleaned) {
        return Guard([this, cleaned](std::uint64_t reportId) {
            ContainRemoteFailure("CorvaneDesktop::Presenter::ScanComplete::Update", [&] { Update(reportId, cleaned); });
        });
    };
    keep(callBack->ConnectCleanStopped(update(true)));
    keep(callBack->ConnectCleanDone(update(true)));
    keep(callBack->ConnectScanStopped(update(false)));
    keep(callBack->ConnectScanDone(update(false)));
    // A failed run is told with its own report, which keeps why; one that failed before it had a report with the
    // reason alone, never over an older report's counts.
    keep(callBack->ConnectScanFailed(Guard([this](std::uint64_t reportId, const std::wstring& reason) {
        ContainRemoteFailure("CorvaneDesktop::Presenter::ScanComplete::Update", [&] {
            if (reportId != 0) {
                Update(reportId, false, reason);
            } else if (const boost::shared_ptr<View::IScanComplete> view = GetView()) {
                view->SetFailure(reason);
            }
        });
    })));
}

void ScanComplete::Update(std::uint64_t reportId, bool cleaned, const std::wstring& failure) {
    const boost::shared_ptr<View::IScanComplete> view = GetView();
    if (!view) return;
    const auto client = CorvaneCommon::ScannerHistoryServer::Instance()->Client();
    if (!client) return;
    CorvaneServiceKernel::ScannerHistoryReport report;
    client->QueryReport(reportId, report);
    View::ScanCompleteInfo info;
    info.ScanModeText = CorvaneDesktop::ScanMode::ToString(report.ScanMode);
    info.ScanTypeText = CorvaneDesktop::ScanType::ToString(report.ScanType);
    info.StartTime = report.StartTime;
    info.EndTime = report.EndTime;
    info.ReportId = reportId;
    info.StartedBy = CorvaneCommon::ScanEndWords::StartedBy(report.StartedBy);
    // Each object counted by what became of it, as the service counts them; the threats still there that the page
    // names are read a page's worth at most, and the rest left to the report's details.
    info.Counts = View::ScanOutcome::Count(report);
    // The run's own word that it failed stands, whatever of its end the history could keep (a full disk).
    if (!failure.empty()) {
        info.Counts.End = CorvaneServiceKernel::ScannerHistoryReport::EndedEarly;
        info.Counts.Failure = failure;
    }
    info.NotScanned = View::ScanOutcome::NotScannedLines(report);
    using CorvaneServiceKernel::ScannerHistoryFate;
    const std::uint32_t remaining = ScannerHistoryFate::Failed | (cleaned ? ScannerHistoryFate::Waiting : 0u);
    const std::uint64_t named = report.Fates.Failed + (cleaned ? report.Fates.Waiting : 0u);
    const std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> objects =
        named == 0 ? std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>()
                   : LoadReportPage(reportId, remaining, 0, FailuresNamed);
    for (const CorvaneServiceKernel::ScannerHistoryInfectedObject& object : objects) {
        std::wstring why;
        switch (View::ScanOutcome::KindOf(object)) {
            case View::ScanOutcome::Failed:
                why = View::ScanOutcome::ActionFailedWords(object);
                break;
            case View::ScanOutcome::Waiting:
                // The clean ran over it and left the threat: its action did not work, though the record names no
                // reason.
                if (cleaned) why = View::ScanOutcome::StillThereWords(object);
                break;
            default:
                break;
        }
        if (!why.empty()) info.Failures.push_back(View::ScanTexts::ShownPath(object.ObjectPath) + L": " + why);
    }
    if (named > objects.size())
        info.Failures.push_back(TranslatePlural("{1} more threat that remains is listed in the report's details",
                                                "{1} more threats that remain are listed in the report's details",
                                                named - objects.size()));
    view->SetReport(info);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
