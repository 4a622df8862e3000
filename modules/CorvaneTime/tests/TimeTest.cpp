// The day-change clock on a clock the test sets: the date moves on without anyone waiting a day, and each wait of
// the clock ends only when the test lets it.

#include "CorvaneTestSupport/TestClock.h"
#include "DirectorImpl.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "RecordingLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace TimeTests {
namespace {

using boost::gregorian::date;
using boost::gregorian::days;

// A clock whose date the test sets and whose waits end one at a time when the test says so. A wait is an
// interruption point as the system's is.
class FakeClock final : public CorvaneTestSupport::TestClock {
  public:
    explicit FakeClock(date today) : today_(today) {}

    // Noon of the date the test set.
    WallTime Now() const override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        ++reads_;
        changed_.notify_all();
        if (failReads_ > 0) {
            --failReads_;
            throw std::runtime_error("could not convert calendar time to UTC time");
        }
        return TimeHelper::FromUniversalTime(boost::posix_time::ptime(today_, boost::posix_time::hours(12)));
    }

    void Sleep(std::chrono::milliseconds period) const override {
        boost::unique_lock<boost::mutex> lock(mutex_);
        periods_.push_back(boost::chrono::milliseconds(period.count()));
        const std::size_t mine = periods_.size();
        changed_.notify_all();
        while (passed_ < mine) changed_.wait(lock);
    }

    void SetToday(date today) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        today_ = today;
    }
    void FailNextReads(int count) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        failReads_ = count;
    }

    // Waits until the clock thread is in its `count`th wait.
    bool InWait(std::size_t count) const {
        boost::unique_lock<boost::mutex> lock(mutex_);
        return changed_.wait_for(lock, boost::chrono::seconds(20), [&] { return periods_.size() >= count; });
    }

    // Ends the current wait and waits until the clock has looked at the date and begun its next wait: whatever
    // it did about the date is done by then.
    bool PassADay() {
        std::size_t next = 0;
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            ++passed_;
            next = passed_ + 1;
            changed_.notify_all();
        }
        return InWait(next);
    }

    std::vector<boost::chrono::milliseconds> Periods() const {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return periods_;
    }

  private:
    mutable boost::mutex mutex_;
    mutable boost::condition_variable changed_;
    date today_;
    mutable int failReads_ = 0;
    mutable std::size_t reads_ = 0;
    mutable std::vector<boost::chrono::milliseconds> periods_;
    std::size_t passed_ = 0;
};

class DayChangeClockTest : public ::testing::Test {
  protected:
    void SetUp() override { Logger::LoggerHolder::Instance().Set(logger_); }
    void TearDown() override {
        if (director_) {
            director_->Stop();
            director_->Join();
        }
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    void Start(date today) {
        clock_ = boost::make_shared<FakeClock>(today);
        director_ = DllHelper::Create<CorvaneTime::Detail::DirectorImpl>(
            DllHelper::Create<CorvaneTime::Detail::ParametersImpl>(), clock_);
        connection_ = director_->Signals()->NewDay([this] { ++newDays_; });
        ASSERT_TRUE(clock_->InWait(1));
    }

    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    boost::shared_ptr<FakeClock> clock_;
    boost::intrusive_ptr<CorvaneTime::Detail::DirectorImpl> director_;
    boost::signals2::scoped_connection connection_;
    std::atomic<int> newDays_{0};
};

// Each row: where the date stands after one wait, seen from the date the clock noted when it started.
TEST_F(DayChangeClockTest, FiresOnceAfterAWaitWhoseEndFindsAnotherDate) {
    const date start(2026, 3, 14);
    struct Case {
        const char* what;
        date after;
        int newDays;
    };
    const Case cases[] = {
        {"the next day", start + days(1), 1},
        {"ten days on", start + days(10), 1},
        {"a year on, the same day of the year", date(2027, 3, 14), 1},
        {"the new year", date(2027, 1, 1), 1},
        {"set back a day during the wait: the same date again", start, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        newDays_ = 0;
        Start(row.what == std::string("the new year") ? date(2026, 12, 31) : start);
        clock_->SetToday(row.after);
        ASSERT_TRUE(clock_->PassADay());
        EXPECT_EQ(newDays_.load(), row.newDays);
        // The date it fired for is the one it knows now: another day at that date gives nothing more.
        ASSERT_TRUE(clock_->PassADay());
        EXPECT_EQ(newDays_.load(), row.newDays);
    }
}

// Before its first wait has ended the clock fires nothing, whatever the date does meanwhile, and it waits a
// whole day each time.
TEST_F(DayChangeClockTest, FiresNothingBeforeItsFirstDayHasPassedEvenAcrossMidnight) {
    Start(date(2026, 3, 14));
    clock_->SetToday(date(2026, 3, 15));
    EXPECT_TRUE(director_->Running());
    EXPECT_EQ(newDays_.load(), 0);
    ASSERT_TRUE(clock_->PassADay());
    EXPECT_EQ(newDays_.load(), 1);
    for (const auto period : clock_->Periods()) EXPECT_EQ(period, boost::chrono::milliseconds(86400000));
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Alarm clock started"), 1u);
}

TEST_F(DayChangeClockTest, StopDuringAWaitEndsTheClockAtOnce) {
    Start(date(2026, 3, 14));
    director_->Stop();
    director_->Join();
    EXPECT_FALSE(director_->Running());
    EXPECT_EQ(newDays_.load(), 0);
    // A director released while its clock runs ends the clock itself.
    const auto clock = boost::make_shared<FakeClock>(date(2026, 3, 14));
    auto other = DllHelper::Create<CorvaneTime::Detail::DirectorImpl>(nullptr, clock);
    ASSERT_TRUE(clock->InWait(1));
    other.reset();
}

// A handler that throws is logged and costs that day only; a date that cannot be read is logged and read again
// after the next wait.
TEST_F(DayChangeClockTest, OutlivesAThrowingHandlerAndADateItCannotRead) {
    Start(date(2026, 3, 14));
    int calls = 0;
    const boost::signals2::scoped_connection thrower = director_->Signals()->NewDay([&] {
        if (++calls == 1) throw std::runtime_error("handler broke");
    });
    clock_->SetToday(date(2026, 3, 15));
    ASSERT_TRUE(clock_->PassADay());
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"handler broke"), 1u);

    clock_->FailNextReads(1);
    clock_->SetToday(date(2026, 3, 16));
    ASSERT_TRUE(clock_->PassADay());
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"could not convert calendar time to UTC time"), 1u);
    EXPECT_TRUE(director_->Running());
    ASSERT_TRUE(clock_->PassADay());
    EXPECT_EQ(newDays_.load(), 2);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace TimeTests
