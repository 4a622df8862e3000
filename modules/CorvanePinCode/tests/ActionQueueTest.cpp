// The PIN lock's queue of protected changes, through the module library as the kernel loads it: while no PIN is
// set every change runs at once on the action worker, in the order it was queued, and a change that fails does
// not hold back the ones after it.

#include "ActionQueue.h"
#include "CorvanePinCode/IDirector.h"
#include "CorvanePinCode/IParameters.h"
#include "DirectorImpl.h"
#include "DllHelper/Dll.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "RecordingLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace PinCodeTests {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Generous: a wait that ends early shows the behaviour, one that runs out shows it missing.
constexpr std::chrono::seconds Patience{20};

// What the actions did, in the order they did it, and on which thread.
class Journal {
  public:
    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
        threads_.push_back(boost::this_thread::get_id());
        changed_.notify_all();
    }
    bool WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, Patience, [&] { return entries_.size() >= count; });
    }
    std::vector<std::string> Entries() {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    std::vector<boost::thread::id> Threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> entries_;
    std::vector<boost::thread::id> threads_;
};

// A gate an action waits at, so a test can hold the worker inside an action.
class Gate {
  public:
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, Patience, [&] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

class PinCodeTest : public ::testing::Test {
  protected:
    PinCodeTest()
        : library_(boost::make_shared<DllHelper::Detail::Dll<DllHelper::DllTag>>(CORVANE_PIN_CODE_LIBRARY)),
          logger_(boost::make_shared<LoggerTests::RecordingLogger>()) {
        const DllHelper::Detail::DllFunction<boost::intrusive_ptr<CorvanePinCode::IParameters>()> createParameters(
            library_, "CreateParameters");
        const DllHelper::Detail::DllFunction<boost::intrusive_ptr<CorvanePinCode::IDirector>(
            boost::intrusive_ptr<CorvanePinCode::IParameters>)>
            createDirector(library_, "CreateDirector");
        auto parameters = createParameters();
        parameters->Logger(logger_);
        director_ = createDirector(parameters);
    }
    ~PinCodeTest() override {
        // Every object the library made goes before the library.
        if (director_) {
            director_->Stop();
            director_->Join();
        }
        director_.reset();
    }

    std::size_t Count(const std::wstring& message, std::uint32_t level) const {
        std::size_t count = 0;
        for (const auto& line : logger_->Lines())
            count += line.component == L"CorvanePinCode" && line.message == message && line.level == level ? 1 : 0;
        return count;
    }

    boost::shared_ptr<DllHelper::Detail::Dll<DllHelper::DllTag>> library_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    boost::intrusive_ptr<CorvanePinCode::IDirector> director_;
    Journal journal_;
};

TEST_F(PinCodeTest, WithoutAPinChangesRunAtOnceInOrderOnTheActionWorker) {
    ASSERT_TRUE(director_);
    for (int i = 0; i < 5; ++i) director_->Execute([this, i] { journal_.Add("change " + std::to_string(i)); });

    ASSERT_TRUE(journal_.WaitFor(5));
    EXPECT_THAT(journal_.Entries(), ElementsAre("change 0", "change 1", "change 2", "change 3", "change 4"));
    const std::vector<boost::thread::id> threads = journal_.Threads();
    for (const boost::thread::id& thread : threads) {
        EXPECT_EQ(thread, threads.front()) << "one worker runs every change";
        EXPECT_NE(thread, boost::this_thread::get_id()) << "Execute returns before the change is made";
    }
    EXPECT_EQ(Count(L"Pushing action to queue", Logger::LevelInfo), 5u);
    EXPECT_EQ(Count(L"Pop & Run function", Logger::LevelDebug), 5u);
}

TEST_F(PinCodeTest, AChangeThatFailsDoesNotHoldBackTheOnesAfterIt) {
    director_->Execute([this] { journal_.Add("first"); });
    director_->Execute([] { throw std::runtime_error("the module refused"); });
    director_->Execute([] { throw 42; });
    director_->Execute([] { throw boost::thread_interrupted(); });
    director_->Execute([this] { journal_.Add("last"); });

    ASSERT_TRUE(journal_.WaitFor(2));
    EXPECT_THAT(journal_.Entries(), ElementsAre("first", "last"));
    std::size_t errors = 0;
    bool named = false;
    for (const auto& line : logger_->Lines()) {
        if (line.level != Logger::LevelError) continue;
        ++errors;
        named = named || line.message.find(L"the module refused") != std::wstring::npos;
    }
    EXPECT_EQ(errors, 3u) << "each failure is logged";
    EXPECT_TRUE(named) << "with what the change threw";
}

TEST_F(PinCodeTest, AChangeMayQueueAnotherWhichRunsAfterItsBatch) {
    Gate gate;
    director_->Execute([&] { gate.Pass(); });
    // The worker is held, so these two make one batch.
    director_->Execute([this] {
        journal_.Add("outer");
        director_->Execute([this] { journal_.Add("queued by outer"); });
    });
    director_->Execute([this] { journal_.Add("second"); });
    gate.Open();

    ASSERT_TRUE(journal_.WaitFor(3));
    EXPECT_THAT(journal_.Entries(), ElementsAre("outer", "second", "queued by outer"));
}

TEST_F(PinCodeTest, AfterStopChangesAreRefusedAndTheQueuedOnesNeverRun) {
    Gate gate;
    director_->Execute([&] {
        journal_.Add("running");
        gate.Pass();
    });
    ASSERT_TRUE(journal_.WaitFor(1));
    // The worker is inside the first change: this one waits in the queue.
    director_->Execute([this] { journal_.Add("queued"); });

    director_->Stop();
    director_->Execute([this] { journal_.Add("after stop"); });
    gate.Open();
    director_->Join();

    EXPECT_THAT(journal_.Entries(), ElementsAre("running"));
    EXPECT_EQ(Count(L"Couldn't push action", Logger::LevelError), 1u);
    EXPECT_EQ(Count(L"Clearing queue", Logger::LevelInfo), 1u);
}

// The kernel's server objects hold the module set only through queued changes at the end of a shut-down: the
// last change may release the PIN lock itself.
TEST(PinCodeDirector, AChangeThatReleasesTheLockItselfEndsTheWorkerCleanly) {
    Journal journal;
    boost::intrusive_ptr<CorvanePinCode::IDirector> director = DllHelper::Create<CorvanePinCode::Detail::DirectorImpl>(
        DllHelper::Create<CorvanePinCode::Detail::ParametersImpl>());
    director->Execute([&] {
        director.reset();
        journal.Add("released");
    });
    ASSERT_TRUE(journal.WaitFor(1));
}

TEST(ActionQueue, AFullQueueRefusesAndAnEmptyActionIsRefused) {
    Gate gate;
    Journal journal;
    CorvanePinCode::Detail::ActionQueue queue([] { return true; });
    ASSERT_TRUE(queue.Push([&] {
        journal.Add("holding");
        gate.Pass();
    }));
    ASSERT_TRUE(journal.WaitFor(1));
    for (std::size_t i = 0; i < CorvanePinCode::Detail::ActionQueue::Capacity; ++i)
        ASSERT_TRUE(queue.Push([&journal] { journal.Add("queued"); })) << i;
    EXPECT_FALSE(queue.Push([&journal] { journal.Add("one too many"); }));
    EXPECT_FALSE(queue.Push(CorvanePinCode::Detail::ActionQueue::Action()));

    gate.Open();
    ASSERT_TRUE(journal.WaitFor(1 + CorvanePinCode::Detail::ActionQueue::Capacity));
    EXPECT_EQ(journal.Entries().back(), "queued");
}

TEST(ActionQueue, ABatchTheCheckRefusesIsDroppedWhole) {
    Journal journal;
    Gate gate;
    std::mutex mutex;
    std::condition_variable asked;
    std::vector<bool> answers = {true, false, true};
    std::size_t questions = 0;
    CorvanePinCode::Detail::ActionQueue queue([&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++questions;
        asked.notify_all();
        return answers.at(questions - 1);
    });
    queue.Push([&] {
        journal.Add("holding");
        gate.Pass();
    });
    ASSERT_TRUE(journal.WaitFor(1));
    // The worker is held inside its first batch, so these two make the next batch together.
    queue.Push([&] { journal.Add("refused 1"); });
    queue.Push([&] { journal.Add("refused 2"); });
    gate.Open();
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(asked.wait_for(lock, Patience, [&] { return questions == 2; }));
    }
    queue.Push([&] { journal.Add("allowed"); });

    ASSERT_TRUE(journal.WaitFor(2));
    EXPECT_THAT(journal.Entries(), ElementsAre("holding", "allowed"));
}

}  // namespace
}  // namespace PinCodeTests
