/*
 * Checks the process-wide LoggerHolder, which passes log lines to a logger owned by someone else,
 * and the CORVANE_LOG macros that write through it. A typical test creates a RecordingLogger, puts
 * it in the holder, logs, and compares the recorded lines. The holder keeps no logger alive, so a
 * test must hold its own shared_ptr for as long as it expects lines to arrive. The fixture empties
 * the holder after each test, and the exit test runs in a process of its own.
 */
#include "Logger/Log.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using LoggerTests::RecordedLine;
using LoggerTests::RecordingLogger;

class LoggerHolderTest : public ::testing::Test {
  protected:
    void TearDown() override { holder().Set(boost::shared_ptr<Logger::ILogger>()); }
    static Logger::LoggerHolder& holder() { return Logger::LoggerHolder::Instance(); }
};

TEST_F(LoggerHolderTest, EmptyHolderEnablesNothingAndDropsLines) {
    EXPECT_FALSE(holder().IsEnabled(Logger::LevelFatal));
    EXPECT_FALSE(holder().Get());
    // There is no logger to inspect, so the check is simply that the call returns.
    holder().Write(L"CorvaneTest", "F", 1, Logger::LevelFatal, L"lost");
}

TEST_F(LoggerHolderTest, ForwardsToTheLoggerWhileItLivesAndNeverKeepsItAlive) {
    // The threshold is inclusive: with LevelWarning, Info is off and Warning is on.
    auto logger = boost::make_shared<RecordingLogger>(Logger::LevelWarning);
    holder() = logger;
    EXPECT_EQ(holder().Get(), logger);
    EXPECT_FALSE(holder().IsEnabled(Logger::LevelInfo));
    EXPECT_TRUE(holder().IsEnabled(Logger::LevelWarning));

    holder().Write(L"CorvaneScanner", "Ns::F", 77, Logger::LevelError, L"message");
    const std::vector<RecordedLine> lines = logger->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].component, L"CorvaneScanner");
    EXPECT_EQ(lines[0].function, "Ns::F");
    EXPECT_EQ(lines[0].line, 77u);
    EXPECT_EQ(lines[0].level, Logger::LevelError);
    EXPECT_EQ(lines[0].message, L"message");

    // The weak pointer expires only if logger was the last owner, so this shows that the holder
    // took no share.
    boost::weak_ptr<RecordingLogger> watch = logger;
    logger.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(holder().IsEnabled(Logger::LevelFatal));
    EXPECT_FALSE(holder().Get());
    holder().Write(L"CorvaneScanner", "Ns::F", 78, Logger::LevelFatal, L"after the logger is gone");
}

TEST_F(LoggerHolderTest, SetReplacesTheEarlierLogger) {
    auto first = boost::make_shared<RecordingLogger>();
    auto second = boost::make_shared<RecordingLogger>();
    holder().Set(first);
    holder().Set(second);
    holder().Write(L"C", "F", 1, Logger::LevelInfo, L"x");
    EXPECT_TRUE(first->Lines().empty());
    EXPECT_EQ(second->Lines().size(), 1u);
}

// Counts how often a log argument was evaluated. It is a global, so the test resets it before use;
// the first evaluation then returns 1, giving "explicit 1" below.
int evaluations = 0;
int Evaluated() { return ++evaluations; }

TEST_F(LoggerHolderTest, CallSiteFormatsOnlyEnabledLinesAndPassesItsLocation) {
    auto logger = boost::make_shared<RecordingLogger>(Logger::LevelInfo);
    holder() = logger;
    evaluations = 0;

    // Debug is below the Info threshold, so the streamed expression is not even evaluated. Log
    // arguments must therefore have no side effects the program relies on.
    CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelDebug, L"never formatted " << Evaluated());
    EXPECT_EQ(evaluations, 0);
    EXPECT_TRUE(logger->Lines().empty());

    // Must stay directly above the log call, since the + 1 points at the next line.
    const std::uint64_t expectedLine = __LINE__ + 1;
    CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo, L"init kernel. version=" << 11 << L'.' << 12345678);
    CORVANE_LOG_FUNCTION(L"CorvaneDesktop", "Main::Run", Logger::LevelWarning, L"explicit " << Evaluated());

    const std::vector<RecordedLine> lines = logger->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].component, L"CorvaneServiceKernel");
    EXPECT_EQ(lines[0].line, expectedLine);
    EXPECT_EQ(lines[0].level, Logger::LevelInfo);
    // The classic locale: no digit grouping whatever the program's global locale is.
    EXPECT_EQ(lines[0].message, L"init kernel. version=11.12345678");
    EXPECT_NE(lines[0].function.find("CallSiteFormatsOnlyEnabledLinesAndPassesItsLocation"), std::string::npos);
    // The signature of TestBody ends in a parameter list, so a missing "(" shows that the name was
    // shortened.
    EXPECT_EQ(lines[0].function.find('('), std::string::npos);
    EXPECT_EQ(lines[1].component, L"CorvaneDesktop");
    EXPECT_EQ(lines[1].function, "Main::Run");
    EXPECT_EQ(lines[1].message, L"explicit 1");
}

struct Unprintable {};
std::wostream& operator<<(std::wostream& stream, const Unprintable&) { throw std::runtime_error("format failed"); }

TEST_F(LoggerHolderTest, CallSiteNeverFailsTheCaller) {
    auto logger = boost::make_shared<RecordingLogger>();
    holder() = logger;
    // The line is dropped whole: the "x" streamed before the failure is not written either.
    EXPECT_NO_THROW(CORVANE_LOG(L"C", Logger::LevelError, L"x" << Unprintable()));
    EXPECT_TRUE(logger->Lines().empty());
}

// A module's logger may be set, replaced and dropped while other threads log; no line may reach a logger that
// is being destroyed, and nothing may crash.
TEST_F(LoggerHolderTest, SetWhileOtherThreadsLog) {
    std::atomic<bool> stop{false};
    std::atomic<unsigned> attempts{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&] {
            while (!stop.load()) {
                CORVANE_LOG(L"C", Logger::LevelInfo, L"line");
                // Counted after the log call, so a recorded line may briefly be missing from the
                // count. The totals are compared only once the writers have joined.
                ++attempts;
            }
        });
    }
    for (int round = 0; round < 2000; ++round) {
        auto logger = boost::make_shared<RecordingLogger>();
        holder() = logger;
        if (round % 3 == 0) holder().Set(boost::shared_ptr<Logger::ILogger>());
        holder() = logger;
        // Drops the test's reference while the holder still points at this logger, so writers can
        // meet one that is expiring.
        logger.reset();
    }
    // Let every writer run at least once more against a live logger before stopping.
    auto last = boost::make_shared<RecordingLogger>();
    holder() = last;
    // Read after last is installed. Each of the 4 writers can add at most one count for a call
    // begun before that, so of the 8 awaited at least 4 began with last in place.
    const unsigned before = attempts.load();
    while (attempts.load() < before + 8) std::this_thread::yield();
    stop = true;
    for (auto& writer : writers) writer.join();
    const unsigned recorded = static_cast<unsigned>(last->Lines().size());
    EXPECT_GT(recorded, 0u);
    EXPECT_LE(recorded, attempts.load());
}

// Runs after the holder's own exit handler, because it was registered before the holder was first used.
void ExpectEmptyHolderAfterExit() {
    const bool enabled = Logger::LoggerHolder::Instance().IsEnabled(Logger::LevelFatal);
    // _Exit ends the process at once with this status. 42 means the holder was empty, 1 that it
    // still had an enabled logger, and 2, from the test body, that logging was never enabled to
    // begin with.
    std::_Exit(enabled ? 1 : 42);
}

// Exit handlers run in reverse order of registration, so the one registered first runs last. It
// replaces the status 0 given to std::exit with 42; a plain 0 would mean it never ran.
TEST(LoggerHolderDeathTest, UseAfterProcessExitFindsAFreshEmptyHolder) {
    // A fresh process, so that this test's exit handler is registered before the holder exists.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(&ExpectEmptyHolderAfterExit);
            // Kept alive past exit on purpose: only the holder's retirement may make the line disabled.
            static auto* logger = new boost::shared_ptr<Logger::ILogger>(boost::make_shared<RecordingLogger>());
            Logger::LoggerHolder::Instance() = *logger;
            if (!Logger::LoggerHolder::Instance().IsEnabled(Logger::LevelFatal)) std::_Exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(42), "");
}

}  // namespace
