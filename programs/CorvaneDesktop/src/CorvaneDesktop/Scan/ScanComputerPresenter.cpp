#include "CorvaneDesktop/Scan/ScanComputerPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneDesktop/Scan/ScanSchedule.h"
#include "CorvaneDesktop/Scan/ScanStart.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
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
    const char* const enable = "CorvaneDesktop::Presenter::ScanComputer::EnableAutomatedScan";

    keep(view->StartQuickScanClick(contained(startScan, [this] { StartScan(CorvaneCommon::ScanType::Quick); })));
    keep(view->StartFullScanClick(contained(startScan, [this] { StartScan(CorvaneCommon::ScanType::Full); })));
    keep(view->StartCustomScanClick(show(&View::IScanCoordinator::ShowScanCustom)));
    keep(view->ShowCustomScanClick(show(&View::IScanCoordinator::ShowScanCustom)));
    keep(view->ShowReportListClick(show(&View::IScanCoordinator::ShowScanReportList)));
    keep(view->ShowQuarantineClick(Guard([this] { ShowQuarantine(); })));
    keep(view->ShowManageExclusionsClick(show(&View::IScanCoordinator::ShowScanComputerManageExclusions)));
    keep(view->EditScheduleClick(show(&View::IScanCoordinator::ShowScanAutomated)));
    keep(view->DefinitionFileSettingsClick(show(&View::IScanCoordinator::ShowScanComputerDefinitions)));
    // Switching the scheduled scan off lowers protection: a refusal or failure is told where the user clicked.
    const auto protectedChange = [this](const char* function, auto handler) {
        return Guard([function, handler](auto&&...) { ContainProtectedChange(function, handler); });
    };
    keep(view->AutomatedScanEnabledClick(protectedChange(enable, [this] { EnableAutomatedScan(false); })));
    keep(view->AutomatedScanDisabledClick(protectedChange(enable, [this] { EnableAutomatedScan(true); })));
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(
        contained(refresh, [this] { RefreshAutomatedScanState(); })));
    if (const auto callBack = CorvaneCommon::ScannerSchedulerServer::Instance()->CallBack()) {
        // The flag the callbacks carry is read again with the rest of the state.
        keep(callBack->ConnectInitialized(contained(refresh, [this] { RefreshAutomatedScanState(); })));
        keep(callBack->ConnectEnabled(contained(refresh, [this] { RefreshAutomatedScanState(); })));
        // Every change of the schedule moves the next scan.
        keep(callBack->ConnectPeriodChanged(contained(refresh, [this] { RefreshAutomatedScanState(); })));
        keep(callBack->ConnectScanTimeChanged(contained(refresh, [this] { RefreshAutomatedScanState(); })));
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

void ScanComputer::EnableAutomatedScan(bool enable) {
    // The page changes when the service answers with Enabled, after the PIN lock let the change through.
    if (const auto client = CorvaneCommon::ScannerSchedulerServer::Instance()->Client()) client->Enable(enable);
}

void ScanComputer::RefreshAutomatedScanState() {
    const boost::shared_ptr<View::IScanComputer> view = GetView();
    if (!view) return;
    const auto client = CorvaneCommon::ScannerSchedulerServer::Instance()->Client();
    if (!client) return;
    // The whole schedule in one round trip.
    CorvaneServiceKernel::ScannerSchedule reported;
    client->QuerySchedule(reported);
    int state = View::IScanComputer::NotInitializedState;
    if (reported.Initialized)
        state = reported.Enabled ? View::IScanComputer::EnabledState : View::IScanComputer::DisabledState;
    view->RefuseAutomatedScanOff(
        CorvaneCommon::CallerStanding::TurnRefusal<CorvaneServiceKernel::IRpcScannerScheduler::Method::Enable>(
            false, CorvaneCommon::Translate("turn off the automated scan")));
    view->AutomatedScanState(state);
    nextScan_ = boost::posix_time::ptime();
    if (state != View::IScanComputer::EnabledState) return;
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
