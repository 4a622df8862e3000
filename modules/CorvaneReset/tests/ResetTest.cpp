// The reset coordinator's runs: the three stages in order on the worker, one run at a time, and a run that always
// ends with ResetFinished, also when a handler fails, so that a program waiting for the end of a reset is told.

#include "CorvaneTestSupport/Thrown.h"
#include "DirectorImpl.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "RecordingLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace ResetTests {
namespace {

using ::testing::ElementsAre;

constexpr std::chrono::seconds Patience{20};

class Journal {
  public:
    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
        changed_.notify_all();
    }
    bool WaitFor(const std::string& entry) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, Patience, [&] {
            for (const std::string& e : entries_)
                if (e == entry) return true;
            return false;
        });
    }
    std::vector<std::string> Entries() {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> entries_;
};

// A gate a handler waits at until the test opens it.
class Gate {
  public:
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, Patience, [&] { return open_; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// A coordinator with a journal of its three stages.
struct Coordinator {
    Coordinator()
        : director(DllHelper::Create<CorvaneReset::Detail::DirectorImpl>(
              DllHelper::Create<CorvaneReset::Detail::ParametersImpl>())) {
        const auto signals = director->Signals();
        connections.push_back(signals->ResetStarted([this] { journal.Add("ResetStarted"); }));
        connections.push_back(signals->Resetting([this] { journal.Add("Resetting"); }));
        connections.push_back(signals->ResetFinished([this] { journal.Add("ResetFinished"); }));
    }
    ~Coordinator() {
        director->Stop();
        director->Join();
    }

    Journal journal;
    boost::intrusive_ptr<CorvaneReset::IDirector> director;
    std::vector<boost::signals2::scoped_connection> connections;
};

class ResetTest : public ::testing::Test {
  protected:
    void SetUp() override { Logger::LoggerHolder::Instance().Set(logger_); }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    Coordinator coordinator_;
    Journal& journal_ = coordinator_.journal;
    boost::intrusive_ptr<CorvaneReset::IDirector>& director_ = coordinator_.director;
    std::vector<boost::signals2::scoped_connection>& connections_ = coordinator_.connections;
};

TEST_F(ResetTest, RaisesTheThreeStagesInOrderAndIsFreeAgainAfterwards) {
    director_->Start();
    ASSERT_TRUE(journal_.WaitFor("ResetFinished"));
    director_->Join();
    director_->Start();
    director_->Join();
    EXPECT_THAT(journal_.Entries(), ElementsAre("ResetStarted", "Resetting", "ResetFinished", "ResetStarted",
                                                "Resetting", "ResetFinished"));
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Reset started"), 2u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Reset is already in progress"), 0u);
}

// While a Resetting handler blocks, ResetFinished waits for it and every further request is refused.
TEST_F(ResetTest, ABlockingResettingHandlerDelaysResetFinishedAndASecondStartIsRefused) {
    Gate gate;
    connections_.push_back(director_->Signals()->Resetting([&] {
        journal_.Add("blocked");
        gate.Wait();
    }));
    director_->Start();
    ASSERT_TRUE(journal_.WaitFor("blocked"));
    director_->Start();
    EXPECT_THAT(journal_.Entries(), ElementsAre("ResetStarted", "Resetting", "blocked"));
    gate.Open();
    ASSERT_TRUE(journal_.WaitFor("ResetFinished"));
    director_->Join();
    EXPECT_THAT(journal_.Entries(), ElementsAre("ResetStarted", "Resetting", "blocked", "ResetFinished"));
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Reset started"), 2u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Reset is already in progress"), 1u);
}

// A handler that throws, in either of the first two stages: logged, and ResetFinished still comes; the
// coordinator takes the next request.
TEST_F(ResetTest, AThrowingHandlerIsLoggedAndResetFinishedStillComes) {
    struct Case {
        const char* stage;
    };
    for (const Case& failing : {Case{"ResetStarted"}, Case{"Resetting"}}) {
        SCOPED_TRACE(failing.stage);
        logger_->Clear();
        Coordinator coordinator;
        const auto thrower = [] { throw std::runtime_error("handler broke"); };
        const auto signals = coordinator.director->Signals();
        coordinator.connections.push_back(std::string(failing.stage) == "ResetStarted" ? signals->ResetStarted(thrower)
                                                                                       : signals->Resetting(thrower));
        coordinator.director->Start();
        ASSERT_TRUE(coordinator.journal.WaitFor("ResetFinished"));
        coordinator.director->Join();
        EXPECT_EQ(logger_->Count(Logger::LevelError, L"handler broke"), 1u);
        coordinator.director->Start();
        coordinator.director->Join();
        EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Reset is already in progress"), 0u);
    }
}

// A reset run on the caller's thread ends with ResetFinished before it returns, and tells its caller what the first
// Resetting handler could not do; one asked while a run is in progress is refused.
TEST_F(ResetTest, AResetRunNowTellsTheFirstFailureOfTheResetOnceItEnded) {
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { director_->ResetNow(); }), "nothing thrown");
    EXPECT_THAT(journal_.Entries(), ElementsAre("ResetStarted", "Resetting", "ResetFinished"));

    connections_.push_back(
        director_->Signals()->Resetting([] { throw std::runtime_error("the exclusions could not be cleared"); }));
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { director_->ResetNow(); }),
              "the reset could not be made in full: the exclusions could not be cleared");
    EXPECT_EQ(journal_.Entries().back(), "ResetFinished");

    Gate gate;
    connections_.push_back(director_->Signals()->ResetStarted([&] {
        journal_.Add("blocked");
        gate.Wait();
    }));
    director_->Start();
    ASSERT_TRUE(journal_.WaitFor("blocked"));
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { director_->ResetNow(); }), "a reset is already in progress");
    gate.Open();
    director_->Join();
}

TEST_F(ResetTest, StopAndJoinWithoutARunDoNothingAndSignalsIsAlwaysTheSameObject) {
    director_->Stop();
    director_->Join();
    EXPECT_EQ(director_->Signals(), director_->Signals());
    EXPECT_TRUE(journal_.Entries().empty());
}

// At shut-down a run interrupted inside a handler ends quietly, without ResetFinished, and frees the coordinator.
TEST_F(ResetTest, ARunInterruptedAtShutDownEndsWithoutResetFinished) {
    connections_.push_back(director_->Signals()->Resetting([&] {
        journal_.Add("waiting");
        // A handler that holds the run: the shut-down is to interrupt it, not its end.
        boost::this_thread::sleep_for(boost::chrono::seconds(60));
    }));
    director_->Start();
    ASSERT_TRUE(journal_.WaitFor("waiting"));
    director_->Stop();
    director_->Join();
    EXPECT_THAT(journal_.Entries(), ElementsAre("ResetStarted", "Resetting", "waiting"));
}

}  // namespace
}  // namespace ResetTests
