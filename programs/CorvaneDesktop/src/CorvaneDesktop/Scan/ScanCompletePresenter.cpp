#include "CorvaneDesktop/Scan/ScanCompletePresenter.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/ScanOutcome.h"
#include "CorvaneDesktop/Scan/ScanReportDetailsPresenter.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/ScanMode.h"
#include "CorvaneDesktop/ScanType.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanCompletePresenterRegistered = (ScanComplete::Register(), true);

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
}

void ScanComplete::Update(std::uint64_t reportId, bool cleaned) {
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
    // The service's counts by kind overlap; the page counts each object by what became of it.
    const std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> objects = LoadReportObjects(reportId);
    info.Counts = View::ScanOutcome::Count(report, objects);
    info.NotScanned = View::ScanOutcome::NotScannedLines(report);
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
    view->SetReport(info);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
