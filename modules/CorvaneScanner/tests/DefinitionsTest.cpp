// The definitions age check, on a clock the test moves.

#include "CorvaneTestSupport/TestClock.h"
#include "Database.h"
#include "ScannerTestSupport.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>

namespace ScannerTests {
namespace {

using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::ptime;

const ptime Epoch(boost::gregorian::date(1970, 1, 1));

// A clock that stands still until the test moves it; its sleepers wake when it has passed their moment.
class FakeClock : public CorvaneTestSupport::TestClock {
  public:
    explicit FakeClock(ptime now) : now_(now) {}
    WallTime Now() const override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return TimeHelper::FromUniversalTime(now_);
    }
    void SleepUntil(WallTime wakeUp) const override {
        const ptime moment = TimeHelper::ToUniversalTime(wakeUp);
        boost::unique_lock<boost::mutex> lock(mutex_);
        ++sleepers_;
        changed_.notify_all();
        try {
            while (now_ < moment) changed_.wait(lock);  // an interruption point
        } catch (...) {
            --sleepers_;
            throw;
        }
        --sleepers_;
    }
    void Advance(boost::posix_time::time_duration by) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        now_ += by;
        changed_.notify_all();
    }
    int Sleepers() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return sleepers_;
    }

  private:
    mutable boost::mutex mutex_;
    mutable boost::condition_variable changed_;
    ptime now_;
    mutable int sleepers_ = 0;
};

class DefinitionsTest : public ::testing::Test {
  protected:
    std::uint32_t ReleasedAgo(boost::posix_time::time_duration age) {
        return static_cast<std::uint32_t>((now_ - age - Epoch).total_seconds());
    }
    std::unique_ptr<CorvaneScanner::Database> MakeDatabase() {
        return std::make_unique<CorvaneScanner::Database>(MakeFakeEngine(engine_), clock_);
    }

    const ptime now_ = ptime(boost::gregorian::date(2024, 3, 10), hours(12));
    boost::shared_ptr<FakeClock> clock_ = boost::make_shared<FakeClock>(now_);
    std::shared_ptr<FakeEngineControl> engine_ = std::make_shared<FakeEngineControl>();
};

TEST_F(DefinitionsTest, SeventyTwoWholeHoursAreStillUpToDate) {
    const auto database = MakeDatabase();
    struct Case {
        boost::posix_time::time_duration age;
        bool upToDate;
    };
    for (const Case& test :
         {Case{hours(72) + minutes(59), true}, Case{hours(73), false}, Case{hours(1), true}, Case{-hours(5), true}}) {
        engine_->releaseTime = ReleasedAgo(test.age);
        EXPECT_EQ(database->IsUpToDateInternal(), test.upToDate) << test.age;
    }
}

TEST_F(DefinitionsTest, AnEngineFailureOrNoScannerCountsAsOutOfDate) {
    const auto database = MakeDatabase();
    engine_->releaseTime = ReleasedAgo(hours(1));
    engine_->databaseError = true;
    EXPECT_FALSE(database->IsUpToDateInternal());
    engine_->databaseError = false;
    engine_->noScanner = true;
    EXPECT_FALSE(database->IsUpToDateInternal());

    // The information is read fresh, and a failure leaves what the caller held.
    std::uint32_t number = 7;
    std::wstring release = L"kept";
    database->DatabaseInfo(number, release);
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(release, L"not-a-date-time");
    engine_->noScanner = false;
    engine_->signatureCount = 1234;
    database->DatabaseInfo(number, release);
    EXPECT_EQ(number, 1234u);
    EXPECT_EQ(release, L"20240310T110000");
    engine_->databaseError = true;
    database->DatabaseInfo(number, release);
    EXPECT_EQ(number, 1234u);
    EXPECT_EQ(release, L"20240310T110000");
}

TEST_F(DefinitionsTest, IsUpToDateAsksTheEngineOnlyWhileTheFlagIsClear) {
    const auto database = MakeDatabase();
    engine_->releaseTime = ReleasedAgo(hours(100));
    EXPECT_TRUE(database->IsUpToDate());  // the flag starts set
    EXPECT_EQ(engine_->databaseQueries.load(), 0);

    std::atomic<int> raised{0};
    const boost::signals2::scoped_connection connection(database->ConnectOutOfDate([&] { ++raised; }));
    database->StartVersionCheck();
    database->StartVersionCheck();  // a second start leaves the one thread
    ASSERT_TRUE(WaitFor([&] { return clock_->Sleepers() == 1; }));
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(database->IsUpToDate());

    // Every hour while they stay old.
    clock_->Advance(minutes(59));
    EXPECT_EQ(raised, 1);
    clock_->Advance(minutes(1));
    ASSERT_TRUE(WaitFor([&] { return raised == 2 && clock_->Sleepers() == 1; }));

    // New definitions: the next check finds them, and IsUpToDate answers again without asking.
    engine_->releaseTime = ReleasedAgo(hours(0));
    const int before = engine_->databaseQueries;
    clock_->Advance(hours(1));
    // Waited for without calling IsUpToDate, which would ask the engine itself while the flag is still clear: the
    // check has asked once and sleeps again.
    ASSERT_TRUE(WaitFor([&] { return engine_->databaseQueries > before && clock_->Sleepers() == 1; }));
    const int queries = engine_->databaseQueries;
    EXPECT_TRUE(database->IsUpToDate());
    EXPECT_EQ(engine_->databaseQueries.load(), queries);
    EXPECT_EQ(raised, 2);
}

TEST_F(DefinitionsTest, DestructionEndsTheSleepingCheck) {
    auto database = MakeDatabase();
    engine_->releaseTime = ReleasedAgo(hours(1));
    database->StartVersionCheck();
    ASSERT_TRUE(WaitFor([&] { return clock_->Sleepers() == 1; }));
    database.reset();  // must not wait an hour
    EXPECT_EQ(clock_->Sleepers(), 0);
}

}  // namespace
}  // namespace ScannerTests
