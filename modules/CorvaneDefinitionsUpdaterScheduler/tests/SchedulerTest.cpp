// The definitions update scheduler: its options and their database, and the worker that asks the updater for an
// automatic run every interval. The clock is the test's: time only moves when a test moves it.

#include "CorvaneDefinitionsUpdater/IDirector.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Thrown.h"
#include "CorvaneTestSupport/Wait.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "FakeClock.h"
#include "Logger/LoggerHolder.h"
#include "OptionsImpl.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordingLogger.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace DefinitionsUpdaterSchedulerTests {
namespace {

using CorvaneDefinitionsUpdaterScheduler::Detail::DirectorImpl;
using CorvaneDefinitionsUpdaterScheduler::Detail::OptionsImpl;
using CorvaneDefinitionsUpdaterScheduler::Detail::ParametersImpl;
using std::chrono::hours;

// Counts the automatic runs asked for; throws on the calls a test marks.
class FakeUpdater : public CorvaneDefinitionsUpdater::IDirector {
  public:
    // Null is enough: the scheduler calls nothing but Start on its updater.
    boost::intrusive_ptr<CorvaneDefinitionsUpdater::ISignals> Signals() override { return nullptr; }
    // Runs on the scheduler's worker while the test reads the count, hence the atomics. The call
    // is counted before it throws, so a failed request counts too, and the exchange clears the
    // mark so that one mark gives one throw.
    void Start(CorvaneDefinitionsUpdater::Mode::Enum mode) override {
        if (mode == CorvaneDefinitionsUpdater::Mode::Automatic) ++automatic;
        if (throwNext.exchange(false)) throw std::runtime_error("updater failed");
    }
    void Stop() override {}
    void Join() override {}
    CorvaneDefinitionsUpdater::State::Enum State() override { return CorvaneDefinitionsUpdater::State::Checking; }
    boost::intrusive_ptr<CorvaneDefinitionsUpdater::IProgress> Progress() override { return nullptr; }

    std::atomic<int> automatic{0};
    std::atomic<bool> throwNext{false};
};

// The stored row as the database has it; `found` stays false when the table is empty.
struct Row {
    bool found = false;
    std::int64_t enabled = 0;
    std::int64_t interval = 0;
};

// Gives a test its own data folder, recording logger, hand-moved clock and counting updater. A
// test that needs stored values calls StoreRow before Open, because the options read the database
// once, at construction.
class DefinitionsSchedulerTest : public ::testing::Test {
  protected:
    DefinitionsSchedulerTest()
        : environment_("CORVANE_COMMON_APPDATA", folder_.Path().string()),
          logger_(boost::make_shared<LoggerTests::RecordingLogger>()),
          clock_(boost::make_shared<FakeClock>()),
          updater_(DllHelper::Create<FakeUpdater>()) {
        Logger::LoggerHolder::Instance().Set(logger_);
    }
    ~DefinitionsSchedulerTest() override {
        // The director goes first: its destructor joins the worker, whose last line still has to
        // reach the logger.
        director_.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    // A director with the test's updater; returns once its worker, when it starts one, waits on the clock.
    void Open() {
        const auto parameters = DllHelper::Create<ParametersImpl>();
        parameters->DefinitionsUpdater(updater_);
        // Counted before the director exists, so the worker's first wait is seen even when it
        // begins before the check below.
        const std::size_t waits = clock_->Waits();
        director_ = DllHelper::Create<DirectorImpl>(parameters, clock_);
        // With the switch off no worker ever waits, and WaitedSince would run into its timeout.
        if (director_->Options()->Enabled()) {
            ASSERT_TRUE(clock_->WaitedSince(waits));
        }
    }

    // Moves the time and returns once the worker waits again. A request that fell due is made
    // before that next wait, so the count can be checked right after. Needs a running worker;
    // without one the assertion fails after the timeout.
    void Advance(FakeClock::Duration by) { ASSERT_TRUE(clock_->WaitedSince(clock_->Advance(by))); }

    // Runs a change that wakes the worker and returns once it waits again.
    template <class Change>
    void Woken(Change change) {
        // Taken before the change, since the worker may be waiting again before `change` returns.
        const std::size_t waits = clock_->Waits();
        change();
        ASSERT_TRUE(clock_->WaitedSince(waits));
    }

    std::size_t Logged(const std::wstring& text, std::uint32_t level = Logger::LevelInfo) const {
        return logger_->Count(level, text);
    }

    // The worker's last line comes after it left its wait: poll for it.
    bool Eventually(const std::wstring& text, std::size_t count) const {
        return CorvaneTestSupport::PollUntil([&] { return Logged(text) >= count; }, std::chrono::seconds(20));
    }

    static Row Stored() {
        Row row;
        // Opened read-only, so looking at the store never creates it; a missing file makes this
        // throw.
        sqlitepp::session session(OptionsImpl::DatabasePath().string(), sqlitepp::open_flags::read_only);
        sqlitepp::statement select(session);
        select << "select enabled, interval from definitions_updater_scheduler where id = 1",
            sqlitepp::into(row.enabled), sqlitepp::into(row.interval);
        row.found = select.exec();
        return row;
    }

    // Writes the row a former run would have left. The table has the same columns as the module's
    // own, so the later load finds it and keeps it. The insert uses id 1 and so works once per
    // database.
    static void StoreRow(std::int64_t enabled, std::int64_t interval) {
        boost::filesystem::create_directories(OptionsImpl::DatabasePath().parent_path());
        sqlitepp::session session(OptionsImpl::DatabasePath().string());
        session.exec(
            "create table if not exists definitions_updater_scheduler(id integer primary key, enabled integer not "
            "null, interval integer not null)");
        sqlitepp::statement insert(session);
        insert << "insert into definitions_updater_scheduler values(1, :enabled, :interval)", sqlitepp::use(enabled),
            sqlitepp::use(interval);
        insert.exec();
    }

    // Declared before `environment_`, whose value is built from this folder's path; destruction
    // runs the other way round.
    CorvaneTestSupport::TemporaryFolder folder_;
    CorvaneTestSupport::ScopedEnvironment environment_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    boost::shared_ptr<FakeClock> clock_;
    boost::intrusive_ptr<FakeUpdater> updater_;
    boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IDirector> director_;
};

TEST_F(DefinitionsSchedulerTest, FirstRequestComesOneIntervalAfterCreationAndRequestsRepeat) {
    Open();
    EXPECT_EQ(1u, Logged(L"Definitions updater scheduler start"));
    EXPECT_EQ(0, updater_->automatic);
    // The default interval is one hour: 59 minutes leave the deadline one minute away, and the
    // next minute reaches it exactly, which is enough for a request.
    Advance(std::chrono::minutes(59));
    EXPECT_EQ(0, updater_->automatic);
    Advance(std::chrono::minutes(1));
    EXPECT_EQ(1, updater_->automatic);
    EXPECT_EQ(1u, Logged(L"Definitions updater scheduler update requested"));
    // The second hour runs from the wait begun after the first request.
    Advance(hours(1));
    EXPECT_EQ(2, updater_->automatic);
}

TEST_F(DefinitionsSchedulerTest, CreatedOffRunsNoWorkerUntilTheSwitchTurnsOn) {
    StoreRow(0, 1);
    Open();
    EXPECT_FALSE(director_->Options()->Enabled());
    EXPECT_EQ(0u, Logged(L"Definitions updater scheduler start"));
    EXPECT_EQ(0u, clock_->Waits());
    // The clock's own Advance, not the fixture's: no worker is there to wait again.
    clock_->Advance(hours(5));
    EXPECT_EQ(0, updater_->automatic);

    Woken([&] { director_->Options()->Enable(true); });
    EXPECT_EQ(1u, Logged(L"Definitions updater scheduler start"));
    // The five hours that passed while off do not count; the new worker sets its deadline from the
    // time at which it starts.
    Advance(std::chrono::minutes(59));
    EXPECT_EQ(0, updater_->automatic);
    Advance(std::chrono::minutes(1));
    EXPECT_EQ(1, updater_->automatic);
}

TEST_F(DefinitionsSchedulerTest, IntervalChangeWhileWaitingRestartsTheWait) {
    Open();
    Advance(std::chrono::minutes(30));
    // At minute 30 the deadline moves from minute 60 to minute 150. The 90 minutes below end at
    // 120, still short of it, and the last 30 reach it.
    Woken([&] { director_->Options()->Interval(2); });
    EXPECT_EQ(1u, Logged(L"Definitions updater scheduler restarted"));
    // Two full hours from the change, not from creation.
    Advance(std::chrono::minutes(90));
    EXPECT_EQ(0, updater_->automatic);
    Advance(std::chrono::minutes(30));
    EXPECT_EQ(1, updater_->automatic);
}

TEST_F(DefinitionsSchedulerTest, EqualValuesRaiseNothing) {
    Open();
    int raised = 0;
    const boost::signals2::scoped_connection enabled = director_->Signals()->Enabled([&](bool) { ++raised; });
    const boost::signals2::scoped_connection interval =
        director_->Signals()->IntervalChanged([&](std::uint64_t) { ++raised; });
    // Both values equal the defaults of a fresh store, so the setters return before saving or
    // raising.
    director_->Options()->Enable(true);
    director_->Options()->Interval(1);
    EXPECT_EQ(0, raised);
    // The setters log ahead of their comparison, so these lines appear although nothing changed.
    EXPECT_EQ(1u, Logged(L"Definitions updater scheduler enable. Value: 1"));
    EXPECT_EQ(1u, Logged(L"Definitions updater scheduler interval. Value: 1"));
    EXPECT_EQ(1u, Logged(L"Definitions updater scheduler start"));
    // Loading made the file and its table, but no save added a row. The existence check comes
    // first because Stored throws on a missing file.
    EXPECT_FALSE(boost::filesystem::exists(OptionsImpl::DatabasePath()) && Stored().found);
}

TEST_F(DefinitionsSchedulerTest, StopWinsOverRestart) {
    Open();
    // Keeps the worker in its wait through both notifications, so that it finds the restart and
    // the stop set together, whichever was set first.
    clock_->Hold();
    director_->Options()->Interval(3);
    director_->Stop();
    clock_->Release();
    ASSERT_TRUE(Eventually(L"Definitions updater scheduler stopped", 1));
    // The worker looks at the stop first and ends with the restart still pending.
    EXPECT_EQ(0u, Logged(L"Definitions updater scheduler restarted"));
}

TEST_F(DefinitionsSchedulerTest, StartWhileAWorkerRunsIsBusy) {
    Open();
    // Enable(true) would be an equal value and raise nothing, so the signal is raised directly to
    // reach Start while a worker runs.
    auto* signals = static_cast<CorvaneDefinitionsUpdaterScheduler::Detail::SignalsImpl*>(director_->Signals().get());
    signals->enabled(true);
    EXPECT_EQ(1u, Logged(L"Definitions updater scheduler is busy"));
    Advance(hours(1));
    // One request for the hour: the refused start added no second worker.
    EXPECT_EQ(1, updater_->automatic);
}

TEST_F(DefinitionsSchedulerTest, RestartSetWhileOffIsTakenByTheNextWorker) {
    Open();
    director_->Options()->Enable(false);
    ASSERT_TRUE(Eventually(L"Definitions updater scheduler stopped", 1));
    // Raises the signal with no worker to take it, so the restart stays set; Start clears the stop
    // but not the restart.
    director_->Options()->Interval(3);
    EXPECT_EQ(0u, Logged(L"Definitions updater scheduler restarted"));
    Woken([&] { director_->Options()->Enable(true); });
    // The new worker takes the left-over restart before its first wait and sets its deadline
    // afresh, so three full hours still follow.
    ASSERT_TRUE(Eventually(L"Definitions updater scheduler restarted", 1));
    Advance(hours(2));
    EXPECT_EQ(0, updater_->automatic);
    Advance(hours(1));
    EXPECT_EQ(1, updater_->automatic);
}

TEST_F(DefinitionsSchedulerTest, ReleasingTheDirectorEndsItsWaitingWorker) {
    Open();
    director_.reset();
    // No polling needed: the destructor stops and joins the worker, so its last line is written by
    // the time reset returns.
    EXPECT_EQ(1u, Logged(L"Definitions updater scheduler stopped"));
}

TEST_F(DefinitionsSchedulerTest, NoUpdaterIsRefusedBeforeAnyDatabase) {
    const auto parameters = DllHelper::Create<ParametersImpl>();
    try {
        DllHelper::Create<DirectorImpl>(parameters, clock_);
        FAIL() << "created without an updater";
    } catch (const boost::exception&) {
        // Searched for, not compared: the constructor rethrows with the whole diagnostic text of
        // the first exception as its message.
        EXPECT_NE(std::string::npos, boost::current_exception_diagnostic_information().find("No definitions updater"));
    }
    // Not even the folder exists, because the options that create it are built after the updater
    // check.
    EXPECT_FALSE(boost::filesystem::exists(OptionsImpl::DatabasePath().parent_path()));
    EXPECT_EQ(0u, clock_->Waits());
}

TEST_F(DefinitionsSchedulerTest, FirstChangeInsertsTheRowAndLaterChangesUpdateIt) {
    Open();
    EXPECT_TRUE(boost::filesystem::exists(OptionsImpl::DatabasePath()));
    // The load creates the table but leaves it empty.
    EXPECT_FALSE(Stored().found);
    std::vector<std::uint64_t> raised;
    const boost::signals2::scoped_connection interval =
        director_->Signals()->IntervalChanged([&](std::uint64_t hours) { raised.push_back(hours); });
    director_->Options()->Interval(24);
    Row row = Stored();
    EXPECT_TRUE(row.found);
    // The interval alone was set, yet the insert stores the switch in force, on by default, along
    // with it.
    EXPECT_EQ(1, row.enabled);
    EXPECT_EQ(24, row.interval);
    director_->Options()->Enable(false);
    row = Stored();
    EXPECT_EQ(0, row.enabled);
    EXPECT_EQ(24, row.interval);
    // Turning the switch off raises the other signal, so the interval's slot heard one value.
    EXPECT_EQ(std::vector<std::uint64_t>{24}, raised);
    EXPECT_EQ(0u, Logged(L"", Logger::LevelError));

    // Read once at the next construction.
    director_.reset();
    Open();
    EXPECT_FALSE(director_->Options()->Enabled());
    EXPECT_EQ(24u, director_->Options()->Interval());
}

TEST_F(DefinitionsSchedulerTest, AnyNonZeroSwitchReadsAsOn) {
    // The load compares the column with zero, so 5 means on; the interval is taken as it stands.
    StoreRow(5, 7);
    Open();
    EXPECT_TRUE(director_->Options()->Enabled());
    EXPECT_EQ(7u, director_->Options()->Interval());
}

TEST_F(DefinitionsSchedulerTest, UnreadableDatabaseKeepsTheDefaults) {
    boost::filesystem::create_directories(OptionsImpl::DatabasePath().parent_path());
    // SQLite finds no valid header once a statement reads the file, so the load throws, logs, and
    // leaves the defaults.
    std::ofstream(OptionsImpl::DatabasePath().string()) << "not a database, not at all, not even close to one";
    // The failed load does not stop construction: the default switch is on, so Open still waits
    // for a worker.
    Open();
    EXPECT_EQ(1u, Logged(L"Couldn't load definitions updater scheduler settings", Logger::LevelError));
    EXPECT_TRUE(director_->Options()->Enabled());
    EXPECT_EQ(1u, director_->Options()->Interval());
}

// A change the database refuses is thrown with the reason and changes nothing: the schedule in force stays, and no
// program hears of it.
TEST_F(DefinitionsSchedulerTest, AChangeTheDatabaseRefusesIsThrownAndKeepsTheScheduleInForce) {
    Open();
    const std::uint64_t before = director_->Options()->Interval();
    const bool enabled = director_->Options()->Enabled();
    // A folder where the file belongs cannot be opened, whoever runs the test.
    boost::filesystem::remove(OptionsImpl::DatabasePath());
    boost::filesystem::create_directory(OptionsImpl::DatabasePath());
    int raised = 0;
    const boost::signals2::scoped_connection connections[] = {
        director_->Signals()->IntervalChanged([&](std::uint64_t) { ++raised; }),
        director_->Signals()->Enabled([&](bool) { ++raised; })};
    const std::string refused = "the definitions update schedule could not be stored: unable to open database file";
    // Both values differ from those in force; an equal one would return before the save and never
    // meet the database.
    CorvaneTestSupport::ExpectEachRefused({
        {"the interval", [&] { director_->Options()->Interval(before + 1); }, refused},
        {"the switch", [&] { director_->Options()->Enable(!enabled); }, refused},
    });
    // One line for each refused setter.
    EXPECT_EQ(2u, Logged(L"Couldn't save settings", Logger::LevelError));
    EXPECT_EQ(before, director_->Options()->Interval());
    EXPECT_EQ(enabled, director_->Options()->Enabled());
    EXPECT_EQ(0, raised);
}

// Zero would ask the server after every run: the worker waits the default hour, and says so once.
TEST_F(DefinitionsSchedulerTest, IntervalZeroWaitsAnHour) {
    Open();
    // Differs from the default of 1, so it is stored, raised and restarts the wait.
    Woken([&] { director_->Options()->Interval(0); });
    Advance(std::chrono::minutes(59));
    EXPECT_EQ(0, updater_->automatic);
    Advance(std::chrono::minutes(1));
    EXPECT_EQ(1, updater_->automatic);
    Advance(hours(1));
    EXPECT_EQ(2, updater_->automatic);
    // Three waits begin with interval 0, one after the change and one after each request; the
    // first warns and the flag it sets keeps the others quiet.
    EXPECT_EQ(1u, Logged(L"interval 0", Logger::LevelWarning));
    // The substitute hour is used for waiting alone; the option still answers 0.
    EXPECT_EQ(0u, director_->Options()->Interval());
}

// Intervals past the 32-bit millisecond count wait their full length; beyond ten years they wait ten years.
TEST_F(DefinitionsSchedulerTest, LongIntervalsWaitTheirLength) {
    struct Case {
        std::uint64_t interval;
        std::int64_t waited;
    };
    // 2000 hours are 7,200,000,000 milliseconds, more than 32 bits hold. 2^62 hours would overflow
    // even a 64-bit millisecond count, so the wait is capped at 87600 hours; as a plain number of
    // hours it still fits the signed column.
    for (const Case& c : {Case{2000, 2000}, Case{std::uint64_t{1} << 62, 87600}}) {
        SCOPED_TRACE(c.interval);
        // Ends the previous round's worker before the next director opens, as the clock remembers
        // a single waiter. The second round loads the 2000 stored by the first, so its own
        // interval is again a change.
        director_.reset();
        updater_->automatic = 0;
        Open();
        Woken([&] { director_->Options()->Interval(c.interval); });
        // One hour short of the expected wait, so the next hour shows that it ends neither earlier
        // nor later.
        Advance(hours(c.waited - 1));
        EXPECT_EQ(0, updater_->automatic);
        Advance(hours(1));
        EXPECT_EQ(1, updater_->automatic);
    }
}

TEST_F(DefinitionsSchedulerTest, OffThenOnAtOnceLeavesOneWorker) {
    Open();
    for (int round = 0; round < 20; ++round) {
        director_->Options()->Enable(false);
        // Start may find the old worker still ending. It then joins that worker and starts a new
        // one, so the switch is not left on without a worker.
        director_->Options()->Enable(true);
    }
    EXPECT_EQ(0u, Logged(L"Definitions updater scheduler is busy"));
    // One start from Open and one from each of the 20 rounds; the stops below number 20, one for
    // each switch-off.
    EXPECT_EQ(21u, Logged(L"Definitions updater scheduler start"));
    ASSERT_TRUE(Eventually(L"Definitions updater scheduler stopped", 20));
    // The last worker waits a full hour and asks once.
    CorvaneTestSupport::PollUntil([&] { return clock_->Waiting(); }, std::chrono::seconds(20));
    // The last worker must have set its deadline before the clock moves, or its hour would be
    // counted from the later time.
    ASSERT_TRUE(clock_->Waiting());
    Advance(hours(1));
    EXPECT_EQ(1, updater_->automatic);
    // Still 20: the last worker goes on waiting after its request.
    EXPECT_EQ(20u, Logged(L"Definitions updater scheduler stopped"));
}

TEST_F(DefinitionsSchedulerTest, ThrowingUpdaterLeavesTheWorkerAlive) {
    Open();
    updater_->throwNext = true;
    // Returns only because the worker caught the exception and began another wait.
    Advance(hours(1));
    EXPECT_EQ(1u, Logged(L"updater failed", Logger::LevelError));
    Advance(hours(1));
    // The failed call counts as well, so two hours give two.
    EXPECT_EQ(2, updater_->automatic);
}

TEST_F(DefinitionsSchedulerTest, SettersOnTwoThreadsLeaveMemoryAndRowEqual) {
    // Off, so no worker runs and the test is about the two setters alone.
    StoreRow(0, 1);
    Open();
    auto options = director_->Options();
    // One thread sets the even numbers up to 198, the other the odd ones up to 199, so no value is
    // set twice and every call saves.
    std::thread first([&] {
        for (std::uint64_t value = 2; value < 200; value += 2) options->Interval(value);
    });
    std::thread second([&] {
        for (std::uint64_t value = 3; value < 200; value += 2) options->Interval(value);
    });
    first.join();
    second.join();
    const Row row = Stored();
    // Either 198 or 199 may come last. What must hold is that memory and row agree, which they do
    // because a setter saves and assigns under one lock.
    EXPECT_EQ(static_cast<std::int64_t>(options->Interval()), row.interval);
}

}  // namespace
}  // namespace DefinitionsUpdaterSchedulerTests
