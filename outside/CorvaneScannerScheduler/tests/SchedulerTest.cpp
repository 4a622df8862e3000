// The scan scheduler's stand-in: the schedule it keeps and announces, and the worker that starts the scheduled
// scan through the scanner when it falls due. The clock is the test's: time only moves when a test moves it.

#include "CorvaneScannerScheduler/IParameters.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Thrown.h"
#include "DirectorImpl.h"
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "FakeClock.h"
#include "FakeScanner.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordingLogger.h"
#include "sqlitepp/sqlitepp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

#include <functional>
#include <string>
#include <vector>

namespace ScannerSchedulerTests {
namespace {

using CorvaneScannerScheduler::Period;
using ::testing::ElementsAre;

boost::posix_time::ptime Time(const std::string& text) { return boost::posix_time::from_iso_string(text); }

class SchedulerTest : public ::testing::Test {
  protected:
    SchedulerTest()
        : environment_("CORVANE_COMMON_APPDATA", folder_.Path().string()),
          logger_(boost::make_shared<LoggerTests::RecordingLogger>()),
          // 2024-05-05 is a Sunday.
          clock_(boost::make_shared<FakeClock>(Time("20240505T080000"))) {
        CorvaneCommon::CreateDataFolderTree();
        Logger::LoggerHolder::Instance().Set(logger_);
        director_ = Open();
    }
    ~SchedulerTest() override {
        director_.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    boost::intrusive_ptr<CorvaneScannerScheduler::Detail::DirectorImpl> Open() {
        const auto parameters = DllHelper::Create<CorvaneScannerScheduler::Detail::ParametersImpl>();
        parameters->Scanner(scanner_.Director());
        const std::size_t waits = clock_->Waits();
        auto director = DllHelper::Create<CorvaneScannerScheduler::Detail::DirectorImpl>(
            parameters, clock_, CorvaneCommon::DataFolder() / "Options" / "ScannerScheduler.db");
        // The new worker has looked at the schedule once and waits on the clock: every later Set reaches it.
        EXPECT_TRUE(clock_->WaitedSince(waits));
        return director;
    }

    // Moves the clock and returns once the worker has looked at the new time.
    void MoveClockTo(const std::string& text) { ASSERT_TRUE(clock_->WaitedSince(clock_->Set(Time(text)))); }

    void ScheduleDaily(const std::string& scanTime) {
        director_->Period(Period::Daily);
        director_->ScanTime(Time(scanTime));
        director_->ScanType(CorvaneCommon::ScanType::Full);
        director_->Enable(true);
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    CorvaneTestSupport::ScopedEnvironment environment_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    boost::shared_ptr<FakeClock> clock_;
    FakeScanner scanner_;
    boost::intrusive_ptr<CorvaneScannerScheduler::Detail::DirectorImpl> director_;
};

TEST_F(SchedulerTest, ADueScanStartsOnceAsAnAutomaticScanOfTheScheduledType) {
    ScheduleDaily("20020131T120000");

    MoveClockTo("20240505T115959");
    EXPECT_TRUE(scanner_.Starts().empty()) << "a second early";

    clock_->Set(Time("20240505T120000"));
    ASSERT_TRUE(scanner_.WaitForStarts(1));
    const FakeScanner::Start start = scanner_.Starts().front();
    EXPECT_EQ(start.scanMode, CorvaneCommon::ScanMode::Automatic);
    EXPECT_EQ(start.scanType, CorvaneCommon::ScanType::Full);
    EXPECT_EQ(start.processId, 0u);

    MoveClockTo("20240505T123000");
    MoveClockTo("20240506T115959");
    EXPECT_EQ(scanner_.Starts().size(), 1u) << "once per occurrence";

    // A clock that jumps over several occurrences (a machine that slept for days) starts one scan.
    clock_->Set(Time("20240510T180000"));
    ASSERT_TRUE(scanner_.WaitForStarts(2));
    MoveClockTo("20240510T180001");
    EXPECT_EQ(scanner_.Starts().size(), 2u);
}

// No scan starts while the schedule is off; threats some earlier scan left waiting do not hold the schedule (they
// stay to be cleaned, and whoever left them cannot stop the machine's scans).
TEST_F(SchedulerTest, NoScanStartsWhileTheScheduleIsOffAndWaitingThreatsHoldNone) {
    ScheduleDaily("20020131T120000");
    director_->Enable(false);
    MoveClockTo("20240505T120000");
    EXPECT_TRUE(scanner_.Starts().empty()) << "off";

    director_->Enable(true);
    scanner_.SetState(CorvaneScanner::State::ThreatsPending);
    MoveClockTo("20240506T115959");
    clock_->Set(Time("20240506T120000"));
    EXPECT_TRUE(scanner_.WaitForStarts(1)) << "waiting threats do not hold the schedule";

    scanner_.SetState(CorvaneScanner::State::Idle);
    MoveClockTo("20240507T115959");
    clock_->Set(Time("20240507T120000"));
    EXPECT_TRUE(scanner_.WaitForStarts(2)) << "the next occurrence runs again";
}

// A due scan that finds a scan or clean under way that does not give way (an administrator's, the service's) waits
// for it and starts as soon as it is over: looked at again every two seconds, never dropped, and once however many
// looks found it busy. A start the module turns down (another run came first) is tried again as well.
TEST_F(SchedulerTest, ADueScanThatFindsTheScannerBusyStartsOnceItFrees) {
    const CorvaneScanner::State::Enum busy[] = {CorvaneScanner::State::Scanning, CorvaneScanner::State::ScanPaused,
                                                CorvaneScanner::State::Cleaning, CorvaneScanner::State::CleanPaused};
    ScheduleDaily("20020131T120000");
    std::size_t started = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(busy[i]);
        const std::string day = "2024050" + std::to_string(5 + i);
        scanner_.SetState(busy[i]);
        MoveClockTo(day + "T120000");
        MoveClockTo(day + "T120002");
        MoveClockTo(day + "T150000");
        EXPECT_EQ(scanner_.Starts().size(), started) << "a run is under way";

        scanner_.SetState(CorvaneScanner::State::Idle);
        clock_->Set(Time(day + "T150002"));
        ASSERT_TRUE(scanner_.WaitForStarts(++started)) << "the scanner is free";
        MoveClockTo(day + "T150010");
        MoveClockTo(day + "T235959");
        EXPECT_EQ(scanner_.Starts().size(), started) << "one scan for the occurrence";
        EXPECT_EQ(scanner_.Starts().back().scanMode, CorvaneCommon::ScanMode::Automatic);
    }
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"The scheduled scan waits for it"), 4u) << "once a wait";

    scanner_.SetTakesStarts(false);
    MoveClockTo("20240509T120000");
    MoveClockTo("20240509T120002");
    EXPECT_EQ(scanner_.Starts().size(), started);
    scanner_.SetTakesStarts(true);
    clock_->Set(Time("20240509T120004"));
    EXPECT_TRUE(scanner_.WaitForStarts(started + 1)) << "a start turned down is tried again";
}

// A scan that waits over the next occurrence is one scan; switching the schedule off drops the one that waits.
TEST_F(SchedulerTest, AWaitingScanIsOneScanAndTheScheduleSwitchedOffDropsIt) {
    ScheduleDaily("20020131T120000");
    scanner_.SetState(CorvaneScanner::State::Scanning);
    MoveClockTo("20240505T120000");
    MoveClockTo("20240506T120001");
    scanner_.SetState(CorvaneScanner::State::Idle);
    clock_->Set(Time("20240506T120004"));
    ASSERT_TRUE(scanner_.WaitForStarts(1));
    MoveClockTo("20240506T120010");
    EXPECT_EQ(scanner_.Starts().size(), 1u);

    scanner_.SetState(CorvaneScanner::State::Scanning);
    MoveClockTo("20240507T120000");
    director_->Enable(false);
    director_->Enable(true);
    scanner_.SetState(CorvaneScanner::State::Idle);
    MoveClockTo("20240507T120010");
    MoveClockTo("20240507T235959");
    EXPECT_EQ(scanner_.Starts().size(), 1u) << "the administrator switched it off";
}

// A scan of a user who is no administrator gives way: the due scan takes the scanner from it at once.
TEST_F(SchedulerTest, ADueScanTakesTheScannerFromARunThatGivesWay) {
    ScheduleDaily("20020131T120000");
    scanner_.SetState(CorvaneScanner::State::Scanning);
    scanner_.SetGivesWay(true);
    MoveClockTo("20240505T115959");
    clock_->Set(Time("20240505T120000"));
    ASSERT_TRUE(scanner_.WaitForStarts(1));
    EXPECT_EQ(scanner_.Starts().front().scanType, CorvaneCommon::ScanType::Full);
}

TEST_F(SchedulerTest, AChangeIsStoredAnnouncedOnceAndKeptAcrossStarts) {
    std::vector<std::string> events;
    const auto signals = director_->Signals();
    std::vector<boost::signals2::scoped_connection> connections;
    connections.emplace_back(
        signals->Enabled([&](bool value) { events.push_back("Enabled " + std::to_string(value)); }));
    connections.emplace_back(
        signals->PeriodChanged([&](Period::Enum value) { events.push_back("Period " + std::to_string(value)); }));
    connections.emplace_back(signals->ScanTypeChanged(
        [&](CorvaneCommon::ScanType::Enum value) { events.push_back("ScanType " + std::to_string(value)); }));
    connections.emplace_back(signals->ScanTimeChanged([&](const boost::posix_time::ptime& value) {
        events.push_back("ScanTime " + boost::posix_time::to_iso_string(value));
    }));
    connections.emplace_back(signals->WeekDayEnabled([&](std::uint64_t day, bool value) {
        events.push_back("WeekDay " + std::to_string(day) + " " + std::to_string(value));
    }));
    connections.emplace_back(signals->MonthDayEnabled([&](std::uint64_t day, bool value) {
        events.push_back("MonthDay " + std::to_string(day) + " " + std::to_string(value));
    }));

    director_->Enable(true);
    director_->Enable(true);
    director_->Period(Period::Monthly);
    director_->ScanType(CorvaneCommon::ScanType::Custom);
    director_->ScanTime(Time("20240505T213000.250000"));
    director_->EnableWeekDay(0, false);
    director_->EnableMonthDay(30, true);
    director_->EnableMonthDay(30, true);
    // Refused: none of these names a value of the schedule.
    director_->Period(static_cast<Period::Enum>(3));
    director_->ScanType(static_cast<CorvaneCommon::ScanType::Enum>(-1));
    director_->ScanTime(boost::posix_time::ptime(boost::posix_time::not_a_date_time));
    director_->EnableWeekDay(7, true);
    director_->EnableMonthDay(40, true);

    EXPECT_THAT(events, ElementsAre("Enabled 1", "Period 2", "ScanType 2", "ScanTime 20240505T213000.250000",
                                    "WeekDay 0 0", "MonthDay 30 1"));

    director_.reset();
    director_ = Open();
    EXPECT_TRUE(director_->Enabled());
    EXPECT_EQ(director_->Period(), Period::Monthly);
    EXPECT_EQ(director_->ScanType(), CorvaneCommon::ScanType::Custom);
    EXPECT_EQ(director_->ScanTime(), Time("20240505T213000.250000"));
    std::vector<std::int32_t> weekDays = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    director_->QueryWeekDays(weekDays);
    EXPECT_EQ(weekDays, std::vector<std::int32_t>(7, 0));
    std::vector<std::int32_t> monthDays;
    director_->QueryMonthDays(monthDays);
    ASSERT_EQ(monthDays.size(), 31u);
    EXPECT_EQ(monthDays[0], 1);
    EXPECT_EQ(monthDays[30], 1);
    EXPECT_EQ(std::count(monthDays.begin(), monthDays.end(), 1), 2);
}

// With the store's disk full, every change throws with what happened, and the schedule, what is announced and what
// the worker starts stay as they were. Root-only: the store lies on a small file system of the test's own.
TEST_F(SchedulerTest, AChangeThatCannotBeStoredIsThrownWithItsReasonAndChangesNothing) {
    const CorvaneTestSupport::SmallFileSystem small(folder_.Path() / "small", 256 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        const auto parameters = DllHelper::Create<CorvaneScannerScheduler::Detail::ParametersImpl>();
        parameters->Scanner(scanner_.Director());
        std::size_t waits = clock_->Waits();
        auto director =
            DllHelper::Create<CorvaneScannerScheduler::Detail::DirectorImpl>(parameters, clock_, root / "Schedule.db");
        ASSERT_TRUE(clock_->WaitedSince(waits));
        director->Period(Period::Daily);
        director->ScanTime(Time("20020131T120000"));
        int announced = 0;
        const auto signals = director->Signals();
        std::vector<boost::signals2::scoped_connection> connections;
        connections.emplace_back(signals->Enabled([&](bool) { ++announced; }));
        connections.emplace_back(signals->PeriodChanged([&](Period::Enum) { ++announced; }));
        connections.emplace_back(signals->ScanTypeChanged([&](CorvaneCommon::ScanType::Enum) { ++announced; }));
        connections.emplace_back(signals->ScanTimeChanged([&](const boost::posix_time::ptime&) { ++announced; }));
        connections.emplace_back(signals->WeekDayEnabled([&](std::uint64_t, bool) { ++announced; }));
        connections.emplace_back(signals->MonthDayEnabled([&](std::uint64_t, bool) { ++announced; }));
        CorvaneTestSupport::SmallFileSystem::Fill(root / "filler");

        const struct {
            const char* name;
            std::function<void()> change;
        } changes[] = {
            {"Enable", [&] { director->Enable(true); }},
            {"Period", [&] { director->Period(Period::Monthly); }},
            {"ScanType", [&] { director->ScanType(CorvaneCommon::ScanType::Full); }},
            {"ScanTime", [&] { director->ScanTime(Time("20240505T090000")); }},
            {"EnableWeekDay", [&] { director->EnableWeekDay(3, true); }},
            {"EnableMonthDay", [&] { director->EnableMonthDay(3, true); }},
            {"Reset", [&] { director->Reset(); }},
        };
        for (const auto& c : changes)
            EXPECT_EQ(CorvaneTestSupport::Thrown(c.change),
                      "the scan schedule could not be stored: the service's data disk is full")
                << c.name;
        EXPECT_EQ(announced, 0);
        EXPECT_FALSE(director->Enabled());
        EXPECT_EQ(director->Period(), Period::Daily);
        EXPECT_EQ(director->ScanType(), CorvaneCommon::ScanType::Quick);
        EXPECT_EQ(director->ScanTime(), Time("20020131T120000"));
        // The schedule the worker keeps is the stored one: off, so its time passes without a scan.
        waits = clock_->Waits();
        clock_->Set(Time("20240505T120000"));
        ASSERT_TRUE(clock_->WaitedSince(waits));
        EXPECT_TRUE(scanner_.Starts().empty());
        director.reset();
    });
}

TEST_F(SchedulerTest, ResetGoesBackToTheFirstRunScheduleAndAnnouncesWhatChanged) {
    EXPECT_FALSE(director_->Enabled());
    EXPECT_EQ(director_->Period(), Period::Weekly);
    EXPECT_EQ(director_->ScanType(), CorvaneCommon::ScanType::Quick);
    EXPECT_EQ(boost::posix_time::to_iso_string(director_->ScanTime()), "20240505T120000");
    std::vector<std::int32_t> weekDays;
    director_->QueryWeekDays(weekDays);
    EXPECT_EQ(weekDays, (std::vector<std::int32_t>{1, 0, 0, 0, 0, 0, 0}));

    ScheduleDaily("20240101T060000");
    std::vector<std::string> events;
    const auto signals = director_->Signals();
    boost::signals2::scoped_connection enabled =
        signals->Enabled([&](bool value) { events.push_back("Enabled " + std::to_string(value)); });
    boost::signals2::scoped_connection period =
        signals->PeriodChanged([&](Period::Enum value) { events.push_back("Period " + std::to_string(value)); });
    boost::signals2::scoped_connection weekDay =
        signals->WeekDayEnabled([&](std::uint64_t, bool) { events.push_back("WeekDay"); });

    // Days later, the first-run schedule is still the one of the day the schedule was first made.
    MoveClockTo("20240509T080000");
    director_->Reset();
    EXPECT_THAT(events, ElementsAre("Enabled 0", "Period 1"));
    EXPECT_EQ(boost::posix_time::to_iso_string(director_->ScanTime()), "20240505T120000");
    EXPECT_EQ(director_->ScanType(), CorvaneCommon::ScanType::Quick);
}

// The first-run scan time is 12:00 of the day the schedule was first made: recorded when the store is first opened,
// so it is the same on every later start. A file an earlier version wrote (no recorded day) keeps what it stored
// and gets the day it is first opened; an unreadable recorded day is replaced.
TEST_F(SchedulerTest, TheFirstRunScanTimeIsNoonOfTheDayTheScheduleWasFirstMade) {
    const boost::filesystem::path path = CorvaneCommon::DataFolder() / "Options" / "ScannerScheduler.db";
    const auto reopenOn = [&](const std::string& now) {
        director_.reset();
        clock_ = boost::make_shared<FakeClock>(Time(now));
        director_ = Open();
        return boost::posix_time::to_iso_string(director_->ScanTime());
    };
    EXPECT_EQ(reopenOn("20240612T230000"), "20240505T120000") << "nothing stored yet, a later start";

    // A file written before the day was recorded: its stored schedule reads as it did.
    const auto writeEarlierFile = [&](bool withRow) {
        director_.reset();
        boost::filesystem::remove(path);
        sqlitepp::session session(path.string());
        session.exec(
            "create table schedule(id integer primary key, enabled integer not null, period integer not null, "
            "scan_type integer not null, scan_time text not null, week_days integer not null, month_days integer "
            "not null)");
        if (withRow) session.exec("insert into schedule values(1, 1, 0, 1, '20020131T183000', 1, 1)");
    };
    writeEarlierFile(true);
    EXPECT_EQ(reopenOn("20240701T090000"), "20020131T183000");
    EXPECT_TRUE(director_->Enabled());
    EXPECT_EQ(director_->Period(), Period::Daily);
    director_->Reset();
    EXPECT_EQ(boost::posix_time::to_iso_string(director_->ScanTime()), "20240701T120000");

    writeEarlierFile(false);
    EXPECT_EQ(reopenOn("20240702T090000"), "20240702T120000");
    EXPECT_EQ(reopenOn("20240703T090000"), "20240702T120000");

    director_.reset();
    {
        sqlitepp::session session(path.string());
        session.exec("update first_made set day='not a day'");
    }
    EXPECT_EQ(reopenOn("20240704T090000"), "20240704T120000");
    EXPECT_EQ(reopenOn("20240705T090000"), "20240704T120000");
}

// The schedule's row keeps the layout earlier versions wrote, and a file of a version that had fewer settings gets
// the missing column: its setting reads as its first-run value, the others as stored, and a change stores it.
TEST_F(SchedulerTest, TheStoredRowKeepsItsLayoutAndAMissingSettingsColumnReadsAsItsFirstRunValue) {
    const boost::filesystem::path path = CorvaneCommon::DataFolder() / "Options" / "ScannerScheduler.db";
    const auto columns = [&] {
        sqlitepp::session session(path.string());
        std::string name, all;
        sqlitepp::statement statement(session);
        statement << "select name from pragma_table_info('schedule') order by cid", sqlitepp::into(name);
        while (statement.exec()) all += (all.empty() ? "" : ",") + name;
        return all;
    };
    const std::string layout = "id,enabled,period,scan_type,scan_time,week_days,month_days";
    EXPECT_EQ(columns(), layout);

    director_.reset();
    boost::filesystem::remove(path);
    {
        sqlitepp::session session(path.string());
        session.exec(
            "create table schedule(id integer primary key, enabled integer not null, period integer not null, "
            "scan_time text not null, week_days integer not null, month_days integer not null)");
        session.exec("insert into schedule values(1, 1, 2, '20020131T183000', 1, 1)");
    }
    director_ = Open();
    EXPECT_TRUE(director_->Enabled());
    EXPECT_EQ(director_->Period(), Period::Monthly);
    EXPECT_EQ(boost::posix_time::to_iso_string(director_->ScanTime()), "20020131T183000");
    EXPECT_EQ(director_->ScanType(), CorvaneCommon::ScanType::Quick);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L""), 0u) << "a missing column is no damage";

    director_->ScanType(CorvaneCommon::ScanType::Full);
    director_.reset();
    director_ = Open();
    EXPECT_EQ(director_->ScanType(), CorvaneCommon::ScanType::Full);
    EXPECT_EQ(director_->Period(), Period::Monthly);
    EXPECT_EQ(columns(), "id,enabled,period,scan_time,week_days,month_days,scan_type") << "added at the end";
}

// A scan time past what the clock can count would leave the worker with a wait that ends at once: it is refused
// (logged, nothing changes), and one an earlier version stored is replaced by the first-run time at start. A far
// but valid time is waited for an hour at a time, while every read answers.
TEST_F(SchedulerTest, ATimeTheClockCannotReachIsRefusedAndAStoredOneReplacedByTheDefault) {
    ScheduleDaily("20240505T120000");
    for (const char* time :
         {"29991231T120000", "22620412T000000", "22000101T000000", "19691231T235959", "99991231T235959"}) {
        director_->ScanTime(Time(time));
        EXPECT_EQ(director_->ScanTime(), Time("20240505T120000")) << time;
    }
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"Not a scan time the schedule can keep"), 5u);

    director_->ScanTime(Time("21991231T235959"));
    EXPECT_EQ(director_->ScanTime(), Time("21991231T235959"));
    MoveClockTo("20240505T130000");
    EXPECT_EQ(clock_->LastDeadline(), Time("20240505T140000")) << "an hour, then it looks again";
    EXPECT_TRUE(director_->Enabled()) << "a read while the worker waits";
    EXPECT_TRUE(scanner_.Starts().empty());

    // What an earlier version could store.
    director_.reset();
    {
        sqlitepp::session session((CorvaneCommon::DataFolder() / "Options" / "ScannerScheduler.db").string());
        session.exec("update schedule set scan_time='29991231T120000' where id=1");
    }
    director_ = Open();
    EXPECT_EQ(boost::posix_time::to_iso_string(director_->ScanTime()), "20240505T120000");
    EXPECT_TRUE(director_->Enabled()) << "the rest of the schedule is kept";
    EXPECT_EQ(logger_->Count(Logger::LevelError,
                             L"Stored scan time out of range, replaced by the default: "
                             L"29991231T120000"),
              1u);
    EXPECT_LE(clock_->LastDeadline(), Time("20240505T140000"));
    // The replaced schedule runs: the next noon is tomorrow's.
    MoveClockTo("20240506T115959");
    clock_->Set(Time("20240506T120000"));
    EXPECT_TRUE(scanner_.WaitForStarts(1));
}

TEST_F(SchedulerTest, AFileThatIsNoDatabaseFailsTheModuleAndIsLeftAsItWas) {
    director_.reset();
    const boost::filesystem::path path = CorvaneCommon::DataFolder() / "Options" / "ScannerScheduler.db";
    boost::filesystem::remove(path);
    CorvaneTestSupport::WriteFile(path, std::string(4096, 'x'));
    try {
        Open();
        ADD_FAILURE() << "the module was created";
    } catch (const boost::exception&) {
        EXPECT_THAT(boost::current_exception_diagnostic_information(), ::testing::HasSubstr("ScannerScheduler.db"));
    }
    EXPECT_EQ(CorvaneTestSupport::ReadFile(path), std::string(4096, 'x'));
}

TEST(ScannerSchedulerModule, TheLibraryGivesTheKernelAScheduleAndStopsItsWorker) {
    CorvaneTestSupport::TemporaryFolder folder;
    CorvaneTestSupport::ScopedEnvironment environment("CORVANE_COMMON_APPDATA", folder.Path().string());
    CorvaneCommon::CreateDataFolderTree();
    const auto library =
        boost::make_shared<DllHelper::Detail::Dll<DllHelper::DllTag>>(CORVANE_SCANNER_SCHEDULER_LIBRARY);
    auto director = DllHelper::CreateModule<CorvaneScannerScheduler::IParameters, CorvaneScannerScheduler::IDirector>(
        library, [](CorvaneScannerScheduler::IParameters& parameters) {
            parameters.Logger(nullptr);
            parameters.Scanner(nullptr);
        });
    ASSERT_TRUE(director);
    director->EnableMonthDay(14, true);
    std::vector<std::int32_t> days;
    director->QueryMonthDays(days);
    ASSERT_EQ(days.size(), 31u);
    EXPECT_EQ(days[14], 1);
    director->Stop();
    director->Join();
    director.reset();
    EXPECT_TRUE(boost::filesystem::exists(CorvaneCommon::DataFolder() / "Options" / "ScannerScheduler.db"));
}

}  // namespace
}  // namespace ScannerSchedulerTests
