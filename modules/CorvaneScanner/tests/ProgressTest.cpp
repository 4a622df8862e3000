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

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

// A clean of `total` objects whose object `k` (from 0) takes cost(k) seconds, sampled four times a second as the
// cleaner's progress thread does, on the moving clock of the run: at each sample, the estimate and the time that
// really remained.
struct EstimateAtSample {
    double elapsed, estimate, truth;
    std::uint64_t left;
    double paceNow;  // the seconds the last objects took each, over the estimate's window
};
std::vector<EstimateAtSample> RunClean(std::uint64_t total, const std::function<double(std::uint64_t)>& cost) {
    using CorvaneScanner::Detail::CleanEstimate;
    std::vector<double> ends(1, 0.0);
    for (std::uint64_t k = 0; k < total; ++k) ends.push_back(ends.back() + cost(k));
    const double end = ends.back();
    CleanEstimate estimate;
    std::vector<EstimateAtSample> samples;
    std::vector<std::pair<double, std::uint64_t>> seen;
    std::uint64_t done = 0;
    for (double now = 0; now < end; now += 0.25) {
        while (done < total && ends[done + 1] <= now) ++done;
        estimate.Measure(now, done);
        seen.emplace_back(now, done);
        // The pace over the last window (half the run, before the run is two windows long), as a user would time it.
        const double window = std::min(CleanEstimate::WindowSeconds, now / 2);
        double paceNow = 0;
        for (const auto& [time, count] : seen)
            if (time >= now - window && count < done) {
                paceNow = (now - time) / static_cast<double>(done - count);
                break;
            }
        samples.push_back({now, estimate.SecondsLeft(total - done), end - now, total - done, paceNow});
    }
    return samples;
}

// A clean's estimate follows its pace: an object's clean grows dearer as a run goes on (the quarantine and the
// history hold more), so the time an object takes now is carried on with the growth it showed since halfway through
// the run. Of a clean whose pace halves, or slows as the real one did (from 100 to 27 objects a second), the estimate
// from 10 s in is at least the time that really remained, within 10 %, and not far above it; of a steady clean it is
// that time; of a clean whose pace rises it is never less than the objects left at the pace of the last seconds.
TEST(CleanEstimateTest, TheEstimateOfASlowingCleanIsAtLeastTheTimeThatRemains) {
    const std::uint64_t total = 12000;
    const double n = static_cast<double>(total);
    const struct {
        const char* shape;
        std::function<double(std::uint64_t)> cost;
        double atMost;  // how far above the time that remained the estimate may be
    } shapes[] = {
        {"steady, 100 a second", [](std::uint64_t) { return 0.01; }, 1.05},
        {"halving, 100 then 50 a second", [n](std::uint64_t k) { return 0.01 * (1 + k / n); }, 1.1},
        {"from 100 to 27 a second", [n](std::uint64_t k) { return 0.01 * (1 + 2.7 * k / n); }, 1.1},
        {"halving soon, then slowing less", [n](std::uint64_t k) { return 0.01 * (1 + std::sqrt(k / n)); }, 1.6},
        {"rising from 50 to 100 a second", [n](std::uint64_t k) { return 0.02 / (1 + k / n); }, 1.6},
    };
    for (const auto& shape : shapes) {
        std::size_t checked = 0;
        for (const EstimateAtSample& at : RunClean(total, shape.cost)) {
            // Whole seconds still to go: the last ones are the page's "Less than a minute".
            if (at.elapsed < 10 || at.truth < 10) continue;
            ++checked;
            EXPECT_GE(at.estimate, 0.9 * at.truth) << shape.shape << " at " << at.elapsed << " s";
            EXPECT_LE(at.estimate, shape.atMost * at.truth) << shape.shape << " at " << at.elapsed << " s";
            EXPECT_GE(at.estimate, 0.999 * at.paceNow * static_cast<double>(at.left))
                << shape.shape << " at " << at.elapsed << " s: less than the pace gives";
        }
        EXPECT_GT(checked, 400u) << shape.shape;
    }
}

// The pace changes at once to half: the estimate cannot know it before, but once its window holds the slow pace alone
// it is at least the time that remains, within 10 %.
TEST(CleanEstimateTest, APaceThatHalvesAtOnceIsFollowedWithinOneWindow) {
    const std::uint64_t total = 12000;
    const auto runs = RunClean(total, [total](std::uint64_t k) { return k < total / 2 ? 0.01 : 0.02; });
    const double step = 60.0;  // the 6,000th object's end
    for (const EstimateAtSample& at : runs) {
        if (at.elapsed < step + CorvaneScanner::Detail::CleanEstimate::WindowSeconds + 1 || at.truth < 10) continue;
        EXPECT_GE(at.estimate, 0.9 * at.truth) << "at " << at.elapsed << " s";
        EXPECT_LE(at.estimate, 1.5 * at.truth) << "at " << at.elapsed << " s";
    }
}

// Before an object is done nothing is promised; from the first one the pace so far counts; no object left is no
// time left; a time that went back (a paused clean's timer) starts the measure again rather than dividing by a
// negative.
TEST(CleanEstimateTest, NoPaceNoPromiseAndATimeThatWentBackStartsAgain) {
    using CorvaneScanner::Detail::CleanEstimate;
    CleanEstimate estimate;
    EXPECT_EQ(estimate.SecondsLeft(2000), 0.0) << "nothing measured";
    estimate.Measure(0.0, 0);
    estimate.Measure(0.5, 0);
    EXPECT_EQ(estimate.SecondsLeft(2000), 0.0) << "no pace yet";
    estimate.Measure(1.0, 100);
    EXPECT_DOUBLE_EQ(estimate.SecondsLeft(1900), 1900 * 0.5 / 100) << "the pace of the second half of the run";
    EXPECT_EQ(estimate.SecondsLeft(0), 0.0);
    for (int second = 2; second <= 30; ++second) estimate.Measure(second, 100u * second);
    estimate.Measure(5.0, 1300);
    EXPECT_DOUBLE_EQ(estimate.SecondsLeft(100), 100 * 5.0 / 1300);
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
