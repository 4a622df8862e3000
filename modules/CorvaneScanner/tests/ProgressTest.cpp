// The progress object and the progress arithmetic of a scan run.

#include "CleanEstimate.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"
#include "ProgressImpl.h"
#include "ScannerImpl.h"
#include "ScannerTestSupport.h"
#include "Stopwatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ScannerTests {
namespace {

using CorvaneScanner::Detail::ProgressImpl;
typedef CorvaneScanner::Detail::ScannerImpl<CorvaneScanner::IScanner> Scanner;

TEST(ProgressObjectTest, EveryValueThrowsUntilSet) {
    const auto progress = DllHelper::Create<ProgressImpl<CorvaneScanner::IProgress>>();
    const std::vector<std::pair<std::function<void()>, std::string>> reads = {
        {[&] { progress->ScanMode(); }, "No scan mode"},     {[&] { progress->ScanType(); }, "No scan type"},
        {[&] { progress->ObjectPath(); }, "No object path"}, {[&] { progress->Elapsed(); }, "No elapsed"},
        {[&] { progress->Position(); }, "No position"},      {[&] { progress->Estimated(); }, "No estimated"},
    };
    for (const auto& [read, message] : reads) {
        try {
            read();
            ADD_FAILURE() << message << " was not thrown";
        } catch (const ExceptionHelper::Exception& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    progress->Position(40);
    progress->RaisePosition(30);
    EXPECT_EQ(progress->Position(), 40);
    progress->RaisePosition(41.5);
    EXPECT_EQ(progress->Position(), 41.5);
    // The counters are no value a run must set first: they read 0 until it counts.
    EXPECT_EQ(progress->FilesScanned(), 0u);
    EXPECT_EQ(progress->ThreatsFound(), 0u);
    progress->Counts(1200, 2);
    EXPECT_EQ(progress->FilesScanned(), 1200u);
    EXPECT_EQ(progress->ThreatsFound(), 2u);
}

// A clean's estimate comes from the pace of its last seconds: a run whose objects grow dearer as it goes (the
// quarantine and the history hold more) is promised an end that follows the pace now, not the pace of its start;
// before an object is done nothing is promised, and from the first one the pace so far counts.
TEST(CleanEstimateTest, ThePaceOfTheLastSecondsGivesTheTimeLeft) {
    using CorvaneScanner::Detail::CleanEstimate;
    CleanEstimate estimate;
    estimate.Measure(0.0, 0);
    estimate.Measure(0.5, 0);
    EXPECT_EQ(estimate.SecondsLeft(2000), 0.0) << "no pace yet";
    estimate.Measure(1.0, 100);
    EXPECT_DOUBLE_EQ(estimate.SecondsLeft(1900), 19.0) << "the first second's pace";
    // 100 a second for 10 s, then 20 a second: 10 s later the window holds the slow pace alone.
    for (int second = 2; second <= 10; ++second) estimate.Measure(second, 100u * second);
    for (int second = 11; second <= 20; ++second) estimate.Measure(second, 1000u + 20u * (second - 10));
    EXPECT_DOUBLE_EQ(estimate.SecondsLeft(800), 40.0);
    EXPECT_EQ(estimate.SecondsLeft(0), 0.0);
    // A time that went back (a paused clean's timer) starts the measure again rather than dividing by a negative.
    estimate.Measure(5.0, 1300);
    EXPECT_EQ(estimate.SecondsLeft(100), 100 * 5.0 / 1300);
}

TEST(StopwatchTest, PausesAreLeftOut) {
    std::chrono::steady_clock::time_point now{};
    CorvaneScanner::Detail::Stopwatch watch([&] { return now; });
    now += std::chrono::seconds(5);
    watch.Stop();
    now += std::chrono::minutes(10);
    watch.Stop();  // held already: nothing changes
    EXPECT_EQ(watch.ElapsedSeconds(), 5.0f);
    watch.Resume();
    watch.Resume();
    now += std::chrono::seconds(3);
    EXPECT_EQ(watch.ElapsedSeconds(), 8.0f);
}

class ProgressArithmeticTest : public ::testing::Test {
  protected:
    void SetUp() override {
        appdata_.emplace("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string());
        const auto parameters =
            DllHelper::Create<CorvaneScanner::Detail::ParametersImpl<CorvaneScanner::IParameters>>();
        parameters->AntiMalwareEngine(MakeFakeEngine(std::make_shared<FakeEngineControl>()));
        scanner_ = DllHelper::Create<Scanner>(parameters, TimeHelper::Clock::System());
    }

    void Counts(std::uint64_t total, std::uint64_t scanned, std::uint64_t pending = 0) {
        context_.total_files_count_ = total;
        context_.scanned_files_count_ = scanned;
        context_.pending_seconds_ = pending;
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> appdata_;
    boost::intrusive_ptr<Scanner> scanner_;
    Scanner::Context context_{std::make_shared<CorvaneScanner::Detail::RunControl>(
        0, false, [] { return TimeHelper::Clock::System()->Steady(); })};
};

TEST_F(ProgressArithmeticTest, EstimateUsesTheMeasuredPaceOnlyBelowItsCeiling) {
    struct Case {
        std::uint64_t total, scanned, pending;
        double elapsed, expected;
    };
    const std::vector<Case> cases = {
        {1100, 100, 0, 1, 10},       // 0.01 s per file, 1000 left
        {1100, 100, 0, 5, 30},       // 0.05 s per file is slower than the ceiling: 0.03
        {1000, 0, 0, 0, 30},         // nothing scanned yet: the ceiling
        {1100, 100, 600, 100, 530},  // 500 pending seconds left, at the ceiling pace
        {1100, 100, 600, 700, 30},   // the pending part is used up
        {5, 10, 600, 100, 500},      // scanning ahead of counting: only the pending part
    };
    for (const Case& test : cases) {
        Counts(test.total, test.scanned, test.pending);
        EXPECT_DOUBLE_EQ(scanner_->Estimated(context_, test.elapsed), test.expected)
            << test.total << "/" << test.scanned << " at " << test.elapsed;
    }
}

TEST_F(ProgressArithmeticTest, PositionFollowsTimeUntilTheFirstFileThenTheCounts) {
    Counts(400, 0);
    EXPECT_DOUBLE_EQ(scanner_->Position(context_, 10, 30), 25);
    Counts(400, 100);
    EXPECT_DOUBLE_EQ(scanner_->Position(context_, 1, 0), 43.75);  // (100 - 25) * 0.25 + 25
    Counts(0, 100);
    EXPECT_DOUBLE_EQ(scanner_->Position(context_, 1, 0), 0);
    Counts(10, 20);
    EXPECT_DOUBLE_EQ(scanner_->Position(context_, 1, 0), 100);
    Counts(0, 0);
    EXPECT_DOUBLE_EQ(scanner_->Position(context_, 0, 0), 0);  // no time yet: not a number would be reported
}

}  // namespace
}  // namespace ScannerTests
