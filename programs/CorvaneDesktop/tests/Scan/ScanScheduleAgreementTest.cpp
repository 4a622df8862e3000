// The next scheduled scan as the computer scan page tells it and as the scheduler runs it, side by side: the real
// scheduler module on a clock the test moves, the page on the same clock, the fake service answering the page's
// questions from the scheduler. For each schedule of the table the page's words name the moment the scheduler
// starts the scan, to the second, or the page says the schedule cannot run and the scheduler starts nothing; once that
// moment has passed the page names the next one.

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/ScanSchedule.h"
#include "CorvaneScannerScheduler/IParameters.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DllHelper/Module.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "outside/CorvaneScannerScheduler/src/DirectorImpl.h"
#include "outside/CorvaneScannerScheduler/src/ParametersImpl.h"
#include "outside/CorvaneScannerScheduler/tests/FakeClock.h"
#include "outside/CorvaneScannerScheduler/tests/FakeScanner.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ScanCoordinator;
using CorvaneScannerScheduler::Period;
using CorvaneServiceKernel::IRpcScannerScheduler;
using CorvaneServiceKernel::IRpcScannerSchedulerSignal;

boost::posix_time::ptime ScheduleTime(const std::string& text) { return boost::posix_time::from_iso_string(text); }

class ScanScheduleAgreementTest : public ScanPageTest {
  protected:
    void SetUp() override {
        ScanPageTest::SetUp();
        // The scheduler's clock is in a zone at UTC, so its times are the local ones; the page reads the same clock.
        CorvaneDesktop::Presenter::SetScheduleClockForTesting(clock_);
        const auto parameters = DllHelper::Create<CorvaneScannerScheduler::Detail::ParametersImpl>();
        parameters->Scanner(scanner_.Director());
        const std::size_t waits = clock_->Waits();
        scheduler_ = DllHelper::Create<CorvaneScannerScheduler::Detail::DirectorImpl>(
            parameters, clock_, folder_.Path() / "ScannerScheduler.db");
        ASSERT_TRUE(clock_->WaitedSince(waits));

        // The service answers from the scheduler, as the kernel's server object does.
        fake_->Reply<IRpcScannerScheduler::Method::Initialized>(true);
        fake_->On<IRpcScannerScheduler::Method::Enabled>([this] { return scheduler_->Enabled(); });
        fake_->On<IRpcScannerScheduler::Method::Period::Of<Period::Enum()>>([this] { return scheduler_->Period(); });
        fake_->On<IRpcScannerScheduler::Method::ScanTime::Of<std::string()>>([this] {
            return reportedTime_.empty() ? boost::posix_time::to_iso_string(scheduler_->ScanTime()) : reportedTime_;
        });
        fake_->On<IRpcScannerScheduler::Method::QueryWeekDays>(
            [this](std::vector<std::int32_t>& days) { scheduler_->QueryWeekDays(days); });
        fake_->On<IRpcScannerScheduler::Method::QueryMonthDays>(
            [this](std::vector<std::int32_t>& days) { scheduler_->QueryMonthDays(days); });
        Open();
        Ping();
    }
    void TearDown() override {
        scheduler_.reset();
        CorvaneDesktop::Presenter::SetScheduleClockForTesting(nullptr);
        ScanPageTest::TearDown();
    }

    // Moves the clock and returns once the scheduler's worker has looked at the new time.
    void MoveClockTo(const boost::posix_time::ptime& time) { ASSERT_TRUE(clock_->WaitedSince(clock_->Set(time))); }

    // What the page says of the next scheduled scan once the service told it the schedule changed: the moment in
    // words, or "cannot run", or "off".
    std::wstring PageSays() {
        const std::size_t reached = fake_->Emit<IRpcScannerSchedulerSignal::Method::Enabled>(scheduler_->Enabled());
        EXPECT_EQ(reached, 1u);
        driver_->RunUntilIdle();
        const auto shown = [this](const wchar_t* name) {
            return Element(ScanCoordinator::ScanComputer, std::wstring(L"#scan-computer-automated-scan-") + name)
                ->IsVisible();
        };
        if (shown(L"off")) return L"off";
        if (shown(L"cannot-run")) return L"cannot run";
        if (!shown(L"next")) return L"nothing";
        return Element(ScanCoordinator::ScanComputer, L"#scan-computer-automated-scan-next-time")->GetText();
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    // 2024-05-05 is a Sunday.
    const boost::shared_ptr<ScannerSchedulerTests::FakeClock> clock_ =
        boost::make_shared<ScannerSchedulerTests::FakeClock>(ScheduleTime("20240505T080000"));
    ScannerSchedulerTests::FakeScanner scanner_;
    boost::intrusive_ptr<CorvaneScannerScheduler::Detail::DirectorImpl> scheduler_;
    // A scan time the service reports in place of the scheduler's (empty: the scheduler's).
    std::string reportedTime_;
};

TEST_F(ScanScheduleAgreementTest, ThePageNamesTheMomentTheSchedulerStartsTheScanOrSaysItNeverRuns) {
    const struct {
        const char* what;
        const char* now;
        bool enabled;
        Period::Enum period;
        const char* scanTime;
        std::vector<std::size_t> weekDays;
        std::vector<std::size_t> monthDays;
        const char* next;  // "": never
    } schedules[] = {
        {"off", "20240505T080000", false, Period::Daily, "20020131T120000", {}, {}, ""},
        {"daily, later today", "20240505T080000", true, Period::Daily, "20020131T120000", {}, {}, "20240505T120000"},
        {"daily, past today's time",
         "20240505T130000",
         true,
         Period::Daily,
         "20020131T120000",
         {},
         {},
         "20240506T120000"},
        {"daily, not before the scan time's own day",
         "20240506T130000",
         true,
         Period::Daily,
         "20240601T093000",
         {},
         {},
         "20240601T093000"},
        {"weekly on Wednesday and Friday",
         "20240601T100000",
         true,
         Period::Weekly,
         "20020131T220000",
         {3, 5},
         {},
         "20240605T220000"},
        {"weekly without a day", "20240606T000000", true, Period::Weekly, "20020131T120000", {}, {0}, ""},
        {"monthly on the 31st, past June",
         "20240606T000000",
         true,
         Period::Monthly,
         "20020131T120000",
         {},
         {30},
         "20240731T120000"},
        {"monthly on the 29th of a leap February",
         "20280201T000000",
         true,
         Period::Monthly,
         "20020131T120000",
         {},
         {28},
         "20280229T120000"},
        {"monthly without a day", "20280301T000000", true, Period::Monthly, "20020131T120000", {0}, {}, ""},
    };
    std::size_t starts = 0;
    for (const auto& schedule : schedules) {
        SCOPED_TRACE(schedule.what);
        // Off while the clock goes to the row's moment: the row before would start the scans it passes over.
        scheduler_->Enable(false);
        MoveClockTo(ScheduleTime(schedule.now));
        scheduler_->Period(schedule.period);
        scheduler_->ScanTime(ScheduleTime(schedule.scanTime));
        for (std::size_t day = 0; day < CorvaneScannerScheduler::ScanTimes::WeekDays; ++day)
            scheduler_->EnableWeekDay(
                day, std::find(schedule.weekDays.begin(), schedule.weekDays.end(), day) != schedule.weekDays.end());
        for (std::size_t day = 0; day < CorvaneScannerScheduler::ScanTimes::MonthDays; ++day)
            scheduler_->EnableMonthDay(
                day, std::find(schedule.monthDays.begin(), schedule.monthDays.end(), day) != schedule.monthDays.end());
        scheduler_->Enable(schedule.enabled);
        MoveClockTo(ScheduleTime(schedule.now));

        const std::wstring said = PageSays();
        if (!*schedule.next) {
            EXPECT_EQ(said, schedule.enabled ? L"cannot run" : L"off");
            // The scheduler waits for no moment, and starts nothing however far the clock goes.
            EXPECT_TRUE(clock_->LastDeadline().is_pos_infinity());
            MoveClockTo(ScheduleTime(schedule.now) + boost::gregorian::days(800));
            EXPECT_EQ(scanner_.Starts().size(), starts);
            continue;
        }
        const boost::posix_time::ptime next = ScheduleTime(schedule.next);
        EXPECT_EQ(said, CorvaneDesktop::Presenter::ScheduledScanText(next)) << StringHelper::ToNarrow(said);
        MoveClockTo(next - boost::posix_time::seconds(1));
        EXPECT_EQ(scanner_.Starts().size(), starts) << "a second before the moment the page named";
        clock_->Set(next);
        ASSERT_TRUE(scanner_.WaitForStarts(++starts)) << "at the moment the page named";
    }
}

// A page left open never names a moment gone by: once the scheduled scan's moment has passed, the next tick of the
// connection names the next one, and so does a scan that starts or ends; until then, and while the moment is still
// ahead, the page keeps what it named without asking the service again.
TEST_F(ScanScheduleAgreementTest, TheNextScanMovesOnOnceItsMomentPassesAndWhenAScanStartsOrEnds) {
    scheduler_->Period(Period::Daily);
    scheduler_->ScanTime(ScheduleTime("20020131T120000"));
    scheduler_->Enable(true);
    const auto named = [this] {
        return Element(ScanCoordinator::ScanComputer, L"#scan-computer-automated-scan-next-time")->GetText();
    };
    const auto askedForTheSchedule = [this] {
        return CountCalls<IRpcScannerScheduler::Method::ScanTime::Of<std::string()>>();
    };
    const std::wstring today = CorvaneDesktop::Presenter::ScheduledScanText(ScheduleTime("20240505T120000"));
    const std::wstring tomorrow = CorvaneDesktop::Presenter::ScheduledScanText(ScheduleTime("20240506T120000"));
    EXPECT_EQ(PageSays(), today);

    fake_->ClearRecords();
    MoveClockTo(ScheduleTime("20240505T115959"));
    Ping();
    EXPECT_EQ(named(), today);
    EXPECT_EQ(askedForTheSchedule(), 0u) << "a tick before the moment asks nothing";
    clock_->Set(ScheduleTime("20240505T120000"));
    ASSERT_TRUE(scanner_.WaitForStarts(1));
    MoveClockTo(ScheduleTime("20240505T120001"));
    EXPECT_EQ(named(), today) << "nothing changes the page between ticks";
    Ping();
    EXPECT_EQ(named(), tomorrow);

    // The scan's start and end, and a stopped or failed one, make it again: here after the clock went past the next
    // day's moment without a tick.
    for (const auto& [moment, emit] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"20240506T120001",
              [this] {
                  Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(CorvaneCommon::ScanMode::Automatic,
                                                                                     CorvaneCommon::ScanType::Quick);
              }},
             {"20240507T120001", [this] { Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(7ull); }},
             {"20240508T120001", [this] { Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStopped>(8ull); }},
             {"20240509T120001", [this] {
                  Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanFailed>(std::uint64_t{0},
                                                                                    std::wstring(L"why"));
              }}}) {
        SCOPED_TRACE(moment);
        scheduler_->Enable(false);
        MoveClockTo(ScheduleTime(moment));
        scheduler_->Enable(true);
        fake_->ClearRecords();
        emit();
        const boost::posix_time::ptime next =
            ScheduleTime(moment) + boost::posix_time::hours(24) - boost::posix_time::seconds(1);
        EXPECT_EQ(named(), CorvaneDesktop::Presenter::ScheduledScanText(next));
    }
}

// The calendar's last day: the scheduler never takes a scan time so far on (it could not wait for it), and when a
// service reports one all the same the page says the schedule cannot run, by the same rule, rather than step past
// the calendar's end.
TEST_F(ScanScheduleAgreementTest, AScanTimeOnTheCalendarsLastDayNeverRuns) {
    scheduler_->Enable(true);
    scheduler_->Period(Period::Weekly);
    scheduler_->EnableWeekDay(0, true);
    const boost::posix_time::ptime before = scheduler_->ScanTime();
    const boost::posix_time::ptime lastDay = ScheduleTime("99991231T120000");
    scheduler_->ScanTime(lastDay);
    EXPECT_EQ(scheduler_->ScanTime(), before) << "the scheduler took a time it cannot wait for";

    CorvaneScannerScheduler::ScanTimes reported;
    reported.enabled = true;
    reported.period = Period::Weekly;
    reported.scanTime = lastDay;
    reported.weekDays.set(0);
    // 9999-12-31 is a Friday: no Sunday is left in the calendar.
    EXPECT_TRUE(CorvaneScannerScheduler::NextScan(reported, ScheduleTime("99991231T000000")).is_not_a_date_time());
    reportedTime_ = boost::posix_time::to_iso_string(lastDay);
    EXPECT_EQ(PageSays(), L"cannot run");
}

}  // namespace
}  // namespace CorvaneDesktopTests
