// The module library as the kernel loads it: its exports, changes run in order on one worker while no PIN is set,
// and a change that releases the lock itself.
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/Wait.h"
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "PinCodeTestSupport.h"

#include <gmock/gmock.h>

#include <boost/filesystem/operations.hpp>
#include <boost/thread/thread.hpp>

namespace PinCodeTests {
namespace {

using ::testing::ElementsAre;

class LibraryTest : public ::testing::Test {
  protected:
    LibraryTest() : library_(boost::make_shared<DllHelper::Detail::Dll<DllHelper::DllTag>>(CORVANE_PIN_CODE_LIBRARY)) {}
    ~LibraryTest() override {
        // Every object the library made goes before the library.
        if (director_) {
            director_->Stop();
            director_->Join();
        }
        director_.reset();
    }
    void Create(const boost::shared_ptr<Logger::ILogger>& logger) {
        director_ = DllHelper::CreateModule<CorvanePinCode::IParameters, CorvanePinCode::IDirector>(
            library_, [&](CorvanePinCode::IParameters& parameters) {
                if (logger) parameters.Logger(logger);
            });
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    CorvaneTestSupport::ScopedEnvironment common_{"CORVANE_COMMON_APPDATA", folder_.Path().string()};
    boost::shared_ptr<DllHelper::Detail::Dll<DllHelper::DllTag>> library_;
    boost::intrusive_ptr<CorvanePinCode::IDirector> director_;
    Journal journal_;
};

TEST_F(LibraryTest, WithoutAPinChangesRunInOrderOnTheLocksThreadsAndTheStoreIsMade) {
    const auto logger = boost::make_shared<LoggerTests::RecordingLogger>();
    Create(logger);
    std::vector<boost::thread::id> threads;
    std::mutex mutex;
    for (int i = 0; i < 5; ++i)
        director_->Execute([&, i] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                threads.push_back(boost::this_thread::get_id());
            }
            journal_.Add("change " + std::to_string(i));
        });
    ASSERT_TRUE(journal_.WaitFor(5));
    EXPECT_THAT(journal_.Entries(), ElementsAre("change 0", "change 1", "change 2", "change 3", "change 4"));
    std::lock_guard<std::mutex> lock(mutex);
    // Each change runs on a thread of the lock's (so one that never ends holds no later one), never the caller's.
    for (const auto& thread : threads) EXPECT_NE(thread, boost::this_thread::get_id());
    EXPECT_EQ(logger->Count(Logger::LevelInfo, L"Pushing action to queue"), 5u);
    EXPECT_TRUE(boost::filesystem::exists(folder_.Path() / "Tallomir" / "Corvane 11" / "Options" / "PinCode.db"));
    EXPECT_EQ(director_->Options()->CurrentPinCode(), L"");
}

TEST_F(LibraryTest, AModuleWithoutLoggerWorks) {
    Create(nullptr);
    director_->Execute([this] { journal_.Add("ran"); });
    ASSERT_TRUE(journal_.WaitFor(1));
}

// The kernel's server objects hold the module set only through queued changes at the end of a shut-down: the
// last change may release the PIN lock itself.
TEST(PinCodeDirector, AChangeThatReleasesTheLockItselfEndsTheWorkerCleanly) {
    CorvaneTestSupport::TemporaryFolder folder;
    Journal journal;
    boost::intrusive_ptr<CorvanePinCode::IDirector> director = DllHelper::Create<CorvanePinCode::Detail::DirectorImpl>(
        DllHelper::Create<CorvanePinCode::Detail::ParametersImpl>(), TimeHelper::Clock::System(), folder.Path());
    director->Execute([&] {
        director.reset();
        journal.Add("released");
    });
    ASSERT_TRUE(journal.WaitFor(1));
}

// The same from a signal handler on the set-up worker.
TEST(PinCodeDirector, ASignalHandlerThatReleasesTheLockEndsItsWorkerCleanly) {
    CorvaneTestSupport::TemporaryFolder folder;
    const auto clock = boost::make_shared<FakeClock>();
    Journal journal;
    boost::intrusive_ptr<CorvanePinCode::IDirector> director = DllHelper::Create<CorvanePinCode::Detail::DirectorImpl>(
        DllHelper::Create<CorvanePinCode::Detail::ParametersImpl>(), clock, folder.Path());
    const boost::signals2::scoped_connection connection =
        director->Signals()->PinCodeSetupRequested([&](const CorvaneCommon::Recipients&) {
            director.reset();
            journal.Add("released");
        });
    director->RequestPinCodeSetup();
    CorvaneTestSupport::PollUntil(
        [&] {
            if (!journal.Entries().empty()) return true;
            clock->Advance(std::chrono::seconds(60));
            return false;
        },
        std::chrono::seconds(5));
    ASSERT_TRUE(journal.WaitFor(1));
}

}  // namespace
}  // namespace PinCodeTests
