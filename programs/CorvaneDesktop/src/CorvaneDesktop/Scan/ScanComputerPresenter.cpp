#include "CorvaneDesktop/Scan/ScanComputerPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/ScanSchedule.h"
#include "CorvaneDesktop/Scan/ScanStart.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "StringHelper/StringHelper.h"

#include <cstdint>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanComputerPresenterRegistered = (ScanComputer::Register(), true);

}  // namespace

void ScanComputer::Register() {
    Presenter::Register(L"ScanComputer");
    RegisterHook<MarkupFrame::IClientFactoryObject>(L"Application", &ScanComputer::OnAnyPage);
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &ScanComputer::OnScanCoordinator);
    RegisterHook<MarkupFrame::IClientFactoryObject>(L"ScanComputerQuarantine", &ScanComputer::OnAnyPage);
}

void ScanComputer::AttachEvents(const boost::shared_ptr<View::IScanComputer>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    // A handler whose remote call fails logs it under its name and leaves the page as it was.
    const auto contained = [this](const char* function, auto handler) {
        return Guard([function, handler](auto&&...) { ContainRemoteFailure(function, handler); });
    };
    const auto show = [this](void (View::IScanCoordinator::*operation)()) {
        return Guard([this, operation] {
            if (const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock())
                ((*coordinator).*operation)();
        });
    };
    const char* const startScan = "CorvaneDesktop::Presenter::ScanComputer::StartScan";
    const char* const refresh = "CorvaneDesktop::Presenter::ScanComputer::RefreshAutomatedScanState";

    keep(view->StartQuickScanClick(contained(startScan, [this] { StartScan(CorvaneCommon::ScanType::Quick); })));
    keep(view->StartFullScanClick(contained(startScan, [this] { StartScan(CorvaneCommon::ScanType::Full); })));
    keep(view->StartCustomScanClick(show(&View::IScanCoordinator::ShowScanCustom)));
    keep(view->ShowCustomScanClick(show(&View::IScanCoordinator::ShowScanCustom)));
    keep(view->ShowReportListClick(show(&View::IScanCoordinator::ShowScanReportList)));
    keep(view->ShowQuarantineClick(Guard([this] { ShowQuarantine(); })));
    keep(view->ShowManageExclusionsClick(show(&View::IScanCoordinator::ShowScanComputerManageExclusions)));
    keep(view->EditScheduleClick(show(&View::IScanCoordinator::ShowScanAutomated)));
    keep(view->DefinitionFileSettingsClick(show(&View::IScanCoordinator::ShowScanComputerDefinitions)));
    // Switching the scheduled scan off lowers protection: a refusal or failure is told where the user clicked. The
    // whole schedule is read in one round trip, again on each of its settings' callbacks.
    settings_.ReadTogether<CorvaneServiceKernel::ScannerSchedule>(
        [](decltype(settings_)::Stub& client, CorvaneServiceKernel::ScannerSchedule& reported) {
            client.QuerySchedule(reported);
        },
        [](const CorvaneServiceKernel::ScannerSchedule& reported) { return reported.Initialized; },
        [this](const CorvaneServiceKernel::ScannerSchedule& reported) { ShowNextScan(reported); });
    decltype(settings_)::Page page;
    page.readOnCallback = true;
    settings_.Attach(view, subscriptions_, {}, std::move(page));
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(
        contained(refresh, [this] { RefreshAutomatedScanState(); })));
    if (const auto callBack = CorvaneCommon::ScannerSchedulerServer::Instance()->CallBack()) {
        // What the scheduler tells beside its settings: the flag it carries is read again with the rest, and every
        // change of the days moves the next scan.
        keep(callBack->ConnectInitialized(contained(refresh, [this] { RefreshAutomatedScanState(); })));
        keep(callBack->ConnectWeekDayEnabled(contained(refresh, [this] { RefreshAutomatedScanState(); })));
        keep(callBack->ConnectMonthDayEnabled(contained(refresh, [this] { RefreshAutomatedScanState(); })));
    }
    // The next scan named is made again once its moment has passed, and when a scan starts or ends (the scheduled
    // one among them): a page left open never names a time gone by.
    keep(CorvaneCommon::ApplicationServer::Instance()->OnTick(contained(refresh, [this] {
        if (!nextScan_.is_special() && ScheduleNow() >= nextScan_) RefreshAutomatedScanState();
    })));
    if (const auto scanner = CorvaneCommon::ScannerServer::Instance()->CallBack()) {
        keep(scanner->ConnectScanStarted(contained(refresh, [this] { RefreshAutomatedScanState(); })));
        keep(scanner->ConnectScanDone(contained(refresh, [this] { RefreshAutomatedScanState(); })));
        keep(scanner->ConnectScanStopped(contained(refresh, [this] { RefreshAutomatedScanState(); })));
        keep(scanner->ConnectScanFailed(contained(refresh, [this] { RefreshAutomatedScanState(); })));
    }
}

void ScanComputer::StartScan(CorvaneCommon::ScanType::Enum type) {
    // The results of the last scan wait for the user's decision: the user is told so, with the way to them.
    StartScanOrTell("CorvaneDesktop::Presenter::ScanComputer::StartScan", type, coordinator_);
}

void ScanComputer::ShowQuarantine() {
    const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock();
    if (!coordinator) return;
    // The count comes back as a callback, from which the quarantine page takes it.
    ContainUserAction("CorvaneDesktop::Presenter::ScanComputer::ShowQuarantine", [] {
        if (const auto client = CorvaneCommon::QuarantineServer::Instance()->Client()) client->TotalRecordsCount();
    });
    coordinator->ShowScanComputerQuarantine();
}

void ScanComputer::RefreshAutomatedScanState() { settings_.Refresh(); }

void ScanComputer::ShowNextScan(const CorvaneServiceKernel::ScannerSchedule& reported) {
    const boost::shared_ptr<View::IScanComputer> view = GetView();
    nextScan_ = boost::posix_time::ptime();
    if (!view) return;
    if (!reported.Initialized || !reported.Enabled) return view->AutomatedScanNext(boost::none);
    CorvaneScannerScheduler::ScanTimes schedule;
    schedule.enabled = true;
    schedule.period = reported.Period;
    schedule.scanTime = StringHelper::ParseTimeText(reported.ScanTime);
    schedule.weekDays = ReportedDays<CorvaneScannerScheduler::ScanTimes::WeekDays>(reported.WeekDays);
    schedule.monthDays = ReportedDays<CorvaneScannerScheduler::ScanTimes::MonthDays>(reported.MonthDays);
    nextScan_ = NextScheduledScan(schedule);
    view->AutomatedScanNext(ScheduledScanText(nextScan_));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
