// The computer scan page and the scanner-availability presenter, against the fake service.

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/IScanComputer.h"
#include "CorvaneDesktop/Scan/ScanSchedule.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "ScanPagesTestSupport.h"

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ScanCoordinator;
using CorvaneServiceKernel::IRpcQuarantine;
using CorvaneServiceKernel::IRpcScanner;
using CorvaneServiceKernel::IRpcScannerScheduler;

const std::vector<std::wstring> ScanControls = {
    L"#scan-computer-start-quick-scan",      L"#scan-computer-start-full-scan",  L"#scan-computer-show-custom-scan",
    L"#scan-computer-start-custom-scan",     L"#scan-computer-show-report-list", L"#scan-computer-show-quarantine",
    L"#scan-computer-show-manage-exclusions"};

class ScanComputerTest : public ScanPageTest {
  protected:
    // The schedule page reads the whole schedule too: it stands in as a placeholder here, so that every read of the
    // schedule a case counts is this page's.
    ScanComputerTest() { placeholders_ = {L"ScanAutomated"}; }

    void SetUp() override {
        ScanPageTest::SetUp();
        fake_->Reply<IRpcScannerScheduler::Method::Initialized>(true);
        fake_->Reply<IRpcScannerScheduler::Method::Enabled>(true);
        // A schedule that runs: weekly on Sunday at noon.
        fake_->Reply<IRpcScannerScheduler::Method::Period::Of<CorvaneScannerScheduler::Period::Enum()>>(
            CorvaneScannerScheduler::Period::Weekly);
        fake_->Reply<IRpcScannerScheduler::Method::ScanTime::Of<std::string()>>(std::string("20020131T120000"));
        fake_->On<IRpcScannerScheduler::Method::QueryWeekDays>(
            [](std::vector<std::int32_t>& days) { days = {1, 0, 0, 0, 0, 0, 0}; });
        Open();
        Ping();
        // What the connection asked of the service.
        fake_->ClearRecords();
    }

    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& selector) {
        return Element(ScanCoordinator::ScanComputer, selector);
    }
    void Click(const std::wstring& selector) {
        ASSERT_TRUE(driver_->Click(Find(selector))) << StringHelper::ToNarrow(selector);
        RunUntilIdle();
    }
    CorvaneDesktop::View::IScanComputer& View() {
        return dynamic_cast<CorvaneDesktop::View::IScanComputer&>(
            *coordinator_->GetChild(ScanCoordinator::ScanComputer));
    }

    // The automated-scan indicators a user sees, and whether the schedule link is usable.
    std::string Indicators() {
        std::string shown;
        for (const wchar_t* name : {L"on", L"next", L"cannot-run", L"off", L"not-initialized", L"enabled", L"disabled"})
            if (Find(std::wstring(L"#scan-computer-automated-scan-") + name)->IsVisible())
                shown += (shown.empty() ? "" : " ") + StringHelper::ToNarrow(name);
        return shown + (Find(L"#scan-computer-edit-schedule")->IsDisabled() ? ", schedule disabled" : ", schedule");
    }

    // The scan controls that are disabled, by count.
    std::size_t DisabledControls() {
        std::size_t disabled = 0;
        for (const std::wstring& control : ScanControls) disabled += Find(control)->IsDisabled() ? 1 : 0;
        return disabled;
    }

    std::vector<std::pair<CorvaneCommon::ScanType::Enum, std::uint32_t>> Starts() {
        std::vector<std::pair<CorvaneCommon::ScanType::Enum, std::uint32_t>> starts;
        for (const auto& call :
             CallsOf<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>())
            starts.emplace_back(std::get<0>(call), std::get<1>(call));
        return starts;
    }
};

TEST_F(ScanComputerTest, QuickAndFullScansStart) {
    const auto self = static_cast<std::uint32_t>(getpid());
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::Idle);
    Click(L"#scan-computer-start-quick-scan");
    Click(L"#scan-computer-start-full-scan");
    EXPECT_EQ(Starts(), (std::vector<std::pair<CorvaneCommon::ScanType::Enum, std::uint32_t>>{
                            {CorvaneCommon::ScanType::Quick, self}, {CorvaneCommon::ScanType::Full, self}}));
    // The page waits for the service's ScanStarted.
    EXPECT_EQ(Shown(), "ScanComputer");
}

TEST_F(ScanComputerTest, ATurnedDownQuickOrFullScanSaysWhy) {
    for (const wchar_t* start : {L"#scan-computer-start-quick-scan", L"#scan-computer-start-full-scan"}) {
        SCOPED_TRACE(StringHelper::ToNarrow(start));
        fake_->ClearScripts();
        coordinator_->ShowScanComputer();
        ExpectTurnedDownStartsSayWhy([this, start] {
            coordinator_->ShowScanComputer();
            Click(start);
        });
    }
}

TEST_F(ScanComputerTest, WithoutTheServiceAScanClickDoesNothing) {
    Disconnect();
    fake_->ClearRecords();
    Click(L"#scan-computer-start-quick-scan");
    Click(L"#scan-computer-start-full-scan");
    EXPECT_TRUE(fake_->Records().empty());
    EXPECT_EQ(Shown(), "ScanComputer");
}

TEST_F(ScanComputerTest, EachLinkShowsItsPage) {
    const std::vector<std::pair<std::wstring, std::string>> cases = {
        {L"#scan-computer-start-custom-scan", "ScanCustom"},
        {L"#scan-computer-show-custom-scan", "ScanCustom"},
        {L"#scan-computer-show-report-list", "ScanReportList"},
        {L"#scan-computer-show-manage-exclusions", "ScanComputerManageExclusions"},
        {L"#scan-computer-definition-file-settings", "ScanComputerDefinitions"},
        {L"#scan-computer-edit-schedule", "ScanAutomated"},
        {L"#scan-computer-show-quarantine", "ScanComputerQuarantine"}};
    for (const auto& [link, page] : cases) {
        coordinator_->ShowScanComputer();
        Click(link);
        EXPECT_EQ(Shown(), page) << StringHelper::ToNarrow(link);
    }
    // Opening the quarantine asks for its count, which the quarantine page takes from the callback.
    EXPECT_EQ(CountCalls<IRpcQuarantine::Method::TotalRecordsCount>(), 1u);
}

TEST_F(ScanComputerTest, TheQuarantineLinkShowsThePageWhileTheQuarantineConnectionIsDown) {
    CorvaneCommon::QuarantineServer::Instance()->Disconnect();
    Click(L"#scan-computer-show-quarantine");
    EXPECT_EQ(Shown(), "ScanComputerQuarantine");
    EXPECT_EQ(CountCalls<IRpcQuarantine::Method::TotalRecordsCount>(), 0u);
}

TEST_F(ScanComputerTest, TheAutomatedScanIndicatorsFollowTheScheduler) {
    struct Case {
        bool initialized;
        bool enabled;
        std::string indicators;
    };
    const std::vector<Case> cases = {{false, true, "off not-initialized, schedule disabled"},
                                     {false, false, "off not-initialized, schedule disabled"},
                                     {true, true, "on next enabled, schedule"},
                                     {true, false, "off disabled, schedule disabled"}};
    for (const Case& c : cases) {
        fake_->Reply<IRpcScannerScheduler::Method::Initialized>(c.initialized);
        fake_->Reply<IRpcScannerScheduler::Method::Enabled>(c.enabled);
        // Any of the scheduler's two callbacks reads the state anew, whatever it carries.
        Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::Initialized>(!c.initialized);
        EXPECT_EQ(Indicators(), c.indicators) << c.initialized << c.enabled;
    }
    // Every new connection reads it too.
    fake_->Reply<IRpcScannerScheduler::Method::Enabled>(true);
    Reconnect();
    EXPECT_EQ(Indicators(), "on next enabled, schedule");
}

// Switching the scheduled scan off lowers protection: the service's refusal, and any other failure, is told in the
// shared box and the switch shows what the service holds.
TEST_F(ScanComputerTest, ARefusedOrFailedScheduleSwitchIsToldAndTheSwitchStays) {
    fake_->Reply<IRpcScannerScheduler::Method::Initialized>(true);
    fake_->Reply<IRpcScannerScheduler::Method::Enabled>(true);
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::Enabled>(true);
    ASSERT_EQ(Indicators(), "on next enabled, schedule");
    for (const ChangeFailure& failure : ChangeFailures) {
        SCOPED_TRACE(failure.serviceText);
        fake_->Fail<IRpcScannerScheduler::Method::Enable>(failure.error, failure.serviceText);
        Box().Calls();
        Click(L"#scan-computer-automated-scan-enabled");
        RunUntilIdle();
        const std::vector<std::string> told = Box().Calls();
        EXPECT_NE(std::find(told.begin(), told.end(), failure.title), told.end());
        EXPECT_NE(std::find(told.begin(), told.end(), failure.text), told.end());
        EXPECT_EQ(LightBox(), "MessageBox");
        EXPECT_EQ(Indicators(), "on next enabled, schedule");
        Box().Answer(CorvaneDesktop::View::IMessageBox::Right);
        RunUntilIdle();
    }
}

TEST_F(ScanComputerTest, TheSwitchSendsTheOtherStateAndThePageWaitsForTheServicesAnswer) {
    fake_->Reply<IRpcScannerScheduler::Method::Initialized>(true);
    fake_->Reply<IRpcScannerScheduler::Method::Enabled>(true);
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::Enabled>(true);
    ASSERT_EQ(Indicators(), "on next enabled, schedule");

    Click(L"#scan-computer-automated-scan-enabled");
    ASSERT_EQ((CallsOf<IRpcScannerScheduler::Method::Enable>().size()), 1u);
    EXPECT_FALSE(std::get<0>(CallsOf<IRpcScannerScheduler::Method::Enable>()[0]));
    EXPECT_EQ(Indicators(), "on next enabled, schedule");

    fake_->Reply<IRpcScannerScheduler::Method::Enabled>(false);
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::Enabled>(false);
    EXPECT_EQ(Indicators(), "off disabled, schedule disabled");
    Click(L"#scan-computer-automated-scan-disabled");
    EXPECT_TRUE(std::get<0>(CallsOf<IRpcScannerScheduler::Method::Enable>().at(1)));
}

// "Automated scan is on" is said only with the next scan's time; a schedule that cannot run says so instead.
TEST_F(ScanComputerTest, TheAutomatedScanIsOnlyCalledOnWithTheNextScansTime) {
    using CorvaneScannerScheduler::Period;
    struct Case {
        Period::Enum period;
        std::string time;
        std::vector<std::int32_t> weekDays;
        std::vector<std::int32_t> monthDays;
        std::string indicators;
    };
    const std::vector<std::int32_t> noDay(7, 0);
    const std::vector<Case> cases = {
        {Period::Weekly, "20020131T120000", {0, 0, 1, 0, 0, 0, 0}, {}, "on next enabled, schedule"},
        {Period::Weekly, "20020131T120000", noDay, {1}, "cannot-run enabled, schedule"},
        {Period::Weekly, "20020131T120000", {}, {1}, "cannot-run enabled, schedule"},
        {Period::Daily, "", {1}, {1}, "cannot-run enabled, schedule"},
        {Period::Daily, "not a time", {1}, {1}, "cannot-run enabled, schedule"},
        {Period::Daily, "20020131T063000", {}, {}, "on next enabled, schedule"},
        {Period::Monthly, "20020131T120000", {1}, std::vector<std::int32_t>(31, 0), "cannot-run enabled, schedule"},
        {Period::Monthly,
         "20020131T120000",
         {},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         "on next enabled, schedule"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indicators + " " + c.time);
        fake_->Reply<IRpcScannerScheduler::Method::Period::Of<Period::Enum()>>(c.period);
        fake_->Reply<IRpcScannerScheduler::Method::ScanTime::Of<std::string()>>(c.time);
        fake_->On<IRpcScannerScheduler::Method::QueryWeekDays>(
            [&c](std::vector<std::int32_t>& days) { days = c.weekDays; });
        fake_->On<IRpcScannerScheduler::Method::QueryMonthDays>(
            [&c](std::vector<std::int32_t>& days) { days = c.monthDays; });
        // A change of the schedule reads it again.
        Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::WeekDayEnabled>(std::uint64_t(0), true);
        EXPECT_EQ(Indicators(), c.indicators);
    }
    // The time shown is the next one the schedule names: Tuesday at 12:00, with no earlier day.
    fake_->Reply<IRpcScannerScheduler::Method::Period::Of<Period::Enum()>>(Period::Weekly);
    fake_->Reply<IRpcScannerScheduler::Method::ScanTime::Of<std::string()>>(std::string("20020131T120000"));
    fake_->On<IRpcScannerScheduler::Method::QueryWeekDays>(
        [](std::vector<std::int32_t>& days) { days = {0, 0, 1, 0, 0, 0, 0}; });
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::ScanTimeChanged>(std::string("20020131T120000"));
    const std::wstring next = Find(L"#scan-computer-automated-scan-next-time")->GetText();
    EXPECT_EQ(next.rfind(L"Tuesday ", 0), 0u) << StringHelper::ToNarrow(next);
    EXPECT_EQ(next.substr(next.size() - 7), L", 12:00") << StringHelper::ToNarrow(next);
    // Off, no next scan is shown.
    fake_->Reply<IRpcScannerScheduler::Method::Enabled>(false);
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::Enabled>(false);
    EXPECT_EQ(Indicators(), "off disabled, schedule disabled");
}

// When the scan runs is the scheduler's own rule, which ScanScheduleAgreementTest.cpp runs beside the scheduler; here
// what the desktop adds to it: the days as the interface lists them, and the words.
TEST(ScanScheduleTest, OnlyAOneInTheReportedListsNamesADayAndTheMomentIsShownInWords) {
    using CorvaneDesktop::Presenter::ReportedDays;
    EXPECT_EQ(ReportedDays<7>({1, 0, 2, -1, 1}).to_string(), "0010001");
    EXPECT_EQ(ReportedDays<7>({}).to_string(), "0000000");
    EXPECT_EQ(ReportedDays<7>({0, 0, 0, 0, 0, 0, 0, 1}).to_string(), "0000000") << "an eighth week day is none";
    std::vector<std::int32_t> the31st(31, 0);
    the31st[30] = 1;
    EXPECT_EQ(ReportedDays<31>(the31st).count(), 1u);
    EXPECT_TRUE(ReportedDays<31>(the31st).test(30));

    using boost::posix_time::time_from_string;
    EXPECT_EQ(CorvaneDesktop::Presenter::ScheduledScanText(time_from_string("2027-01-03 09:05:00")),
              L"Sunday 3 January 2027, 09:05");
    EXPECT_EQ(CorvaneDesktop::Presenter::ScheduledScanText(boost::posix_time::ptime()), L"");
}

// The page reads the whole schedule in one round trip, never one a setting: on a new connection, on each callback of
// the schedule's settings and of what it tells beside them, and after a change that was not made.
TEST_F(ScanComputerTest, EveryReadOfTheScheduleIsOneRoundTrip) {
    using Signal = CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method;
    const auto wholeReads = [this] { return CountCalls<IRpcScannerScheduler::Method::QuerySchedule>(); };
    const auto settingReads = [this] {
        return CountCalls<IRpcScannerScheduler::Method::Enabled>() +
               CountCalls<IRpcScannerScheduler::Method::Period::Of<CorvaneScannerScheduler::Period::Enum()>>() +
               CountCalls<IRpcScannerScheduler::Method::ScanType::Of<CorvaneCommon::ScanType::Enum()>>() +
               CountCalls<IRpcScannerScheduler::Method::ScanTime::Of<std::string()>>();
    };
    const struct {
        const char* name;
        std::function<void()> raise;
    } rows[] = {
        {"Enabled", [&] { Emit<Signal::Enabled>(true); }},
        {"PeriodChanged", [&] { Emit<Signal::PeriodChanged>(CorvaneScannerScheduler::Period::Weekly); }},
        {"ScanTypeChanged", [&] { Emit<Signal::ScanTypeChanged>(CorvaneCommon::ScanType::Quick); }},
        {"ScanTimeChanged", [&] { Emit<Signal::ScanTimeChanged>(std::string("20020131T120000")); }},
        {"Initialized", [&] { Emit<Signal::Initialized>(true); }},
        {"WeekDayEnabled", [&] { Emit<Signal::WeekDayEnabled>(std::uint64_t(0), true); }},
        {"MonthDayEnabled", [&] { Emit<Signal::MonthDayEnabled>(std::uint64_t(0), false); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fake_->ClearRecords();
        row.raise();
        EXPECT_EQ(wholeReads(), 1u);
        EXPECT_EQ(Indicators(), "on next enabled, schedule");
    }
    fake_->ClearRecords();
    Reconnect();
    EXPECT_EQ(wholeReads(), 1u);
    EXPECT_EQ(Indicators(), "on next enabled, schedule");
    // A refused switch-off: the switch shows the service's schedule again, read whole.
    fake_->Fail<IRpcScannerScheduler::Method::Enable>(RCF::RcfError_AccessDenied, "needs an administrator");
    fake_->ClearRecords();
    Click(L"#scan-computer-automated-scan-enabled");
    EXPECT_EQ(wholeReads(), 1u);
    EXPECT_EQ(settingReads(), 0u);
    EXPECT_EQ(Indicators(), "on next enabled, schedule");
}

// As a user who is no administrator: turning the automated scan off is refused, with its line, while it is on;
// turning it on is offered.
TEST_F(ScanComputerTest, AsAUserWhoIsNoAdministratorOnlyTurningOnIsOffered) {
    fake_->Reply<CorvaneServiceKernel::IRpcApplication::Method::CallerIsAdministrator>(false);
    Reconnect();
    const auto line = Find(L"#scan-computer-automated-scan-administrator-only");
    ASSERT_EQ(Indicators(), "on next enabled, schedule");
    EXPECT_TRUE(Find(L"#scan-computer-automated-scan-enabled")->IsDisabled());
    EXPECT_FALSE(line->HasAttribute("hidden"));
    EXPECT_EQ(line->GetText(), L"Only an administrator of this computer can turn off the automated scan.");
    fake_->Reply<IRpcScannerScheduler::Method::Enabled>(false);
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::Enabled>(false);
    EXPECT_EQ(Indicators(), "off disabled, schedule disabled");
    EXPECT_FALSE(Find(L"#scan-computer-automated-scan-disabled")->IsDisabled());
    EXPECT_TRUE(line->HasAttribute("hidden"));
}

TEST_F(ScanComputerTest, TheScanControlsFollowTheScannersInitializedState) {
    // SetUp's connection found the scanner initialised.
    EXPECT_EQ(DisabledControls(), 0u);
    fake_->Reply<IRpcScanner::Method::Initialized>(false);
    Reconnect();
    EXPECT_EQ(DisabledControls(), ScanControls.size());
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::Initialized>(true);
    EXPECT_EQ(DisabledControls(), 0u);
    // The callback carries the state; nothing is asked.
    fake_->ClearRecords();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::Initialized>(false);
    EXPECT_EQ(DisabledControls(), ScanControls.size());
    EXPECT_EQ(CountCalls<IRpcScanner::Method::Initialized>(), 0u);
    // The other elements of the page are left alone.
    EXPECT_FALSE(Find(L"#scan-computer-definition-file-settings")->IsDisabled());
}

TEST_F(ScanComputerTest, AStartedThatFindsNoScannerConnectionDisablesTheScanControls) {
    fake_->Fail<IRpcScanner::Method::Identify>(RCF::RcfError_FeatureNotAvailable, "no scanner");
    Reconnect();
    EXPECT_EQ(DisabledControls(), ScanControls.size());
}

// As the program starts: the service is there before the pages load.
class ScanComputerAtStartTest : public ScanComputerTest {
  protected:
    ScanComputerAtStartTest() { programOrder_ = true; }
};

TEST_F(ScanComputerAtStartTest, ThePageShowsTheAutomatedScanState) {
    EXPECT_EQ(Indicators(), "on next enabled, schedule");
    EXPECT_EQ(DisabledControls(), 0u);
}

}  // namespace
}  // namespace CorvaneDesktopTests
