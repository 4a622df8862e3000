// The cleaning page, view and presenter, against the fake service.

#include "CorvaneServiceKernel/IRpcScanner.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ScanCoordinator;
using CorvaneServiceKernel::IRpcScanner;
using CorvaneServiceKernel::ScannerProgress;

// Drives the cleaning page by emitting scanner signals from the fake service, then checks the
// page's elements or the calls the fake recorded. Control runs in a loop: a click sends a call to
// the scanner, and only the scanner's signal, or its state read on connecting, changes what the
// page shows. The tests share one fake and its record list, so they clear the list just before the
// step whose calls they count. Replies that matter at connection time have to be set before
// connecting.
class ScanCleaningTest : public ScanPageTest {
  protected:
    // The records are cleared last, so calls made while opening and connecting do not enter a
    // test's counts.
    void SetUp() override {
        ScanPageTest::SetUp();
        Open();
        Ping();
        fake_->ClearRecords();
    }

    // The button box carries the state as an attribute; the tests expect either "normal" or
    // "paused".
    std::wstring State() {
        return Element(ScanCoordinator::ScanCleaning, L"#scan-cleaning-button-box")->GetAttribute("state");
    }
    double Bar() { return Element(ScanCoordinator::ScanCleaning, L"#scan-cleaning-progress")->GetProgress(); }
    // A failed assertion returns from this helper only, and the test goes on. Running until idle
    // lets the work a click started finish before the caller counts calls.
    void Click(const std::wstring& selector) {
        ASSERT_TRUE(driver_->Click(Element(ScanCoordinator::ScanCleaning, selector)));
        RunUntilIdle();
    }
    // What the page shows: object, duration and estimate.
    std::vector<std::wstring> Shows() {
        std::vector<std::wstring> shown;
        // The order matters: callers compare the whole vector, and one reads the estimate as index
        // 2.
        for (const wchar_t* element : {L"object-path", L"duration", L"estimated"})
            shown.push_back(
                Element(ScanCoordinator::ScanCleaning, std::wstring(L"#scan-cleaning-") + element)->GetText());
        return shown;
    }
};

TEST_F(ScanCleaningTest, AStartedCleaningShowsAnEmptyProgressAndTheRecordsFollow) {
    // Values left by an earlier cleaning, none of them the defaults, so that a start which failed
    // to reset the page would show: 100 seconds would still read 00:01:40 and the bar 40.
    ScannerProgress earlier;
    earlier.ObjectPath = L"/srv/a";
    earlier.Position = 40;
    earlier.Elapsed = 100;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanProgressChanged>(earlier);  // CleanProgressChanged
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanPaused>();                  // CleanPaused
    ASSERT_EQ(State(), L"paused");

    // A start has to clear both the paused state and the earlier record.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>();  // CleanStarted
    EXPECT_EQ(State(), L"normal");
    EXPECT_EQ(Shows(), (std::vector<std::wstring>{L"", L"00:00:00", L"Less than a minute"}));
    EXPECT_EQ(Bar(), 0.0);
    EXPECT_EQ(Shown(), "ScanCleaning");

    struct Case {
        std::wstring path;
        std::uint64_t elapsed, estimated;
        double position;
        std::vector<std::wstring> shown;
    };
    const Case cases[] = {
        {L"\\\\?\\C:\\Windows\\notepad.exe",
         59,
         59,
         12.5,
         {L"C:\\Windows\\notepad.exe", L"00:00:59", L"Less than a minute"}},
        {L"/home/user/a.zip", 90000, 5430, 99.9, {L"/home/user/a.zip", L"25:00:00", L"01:30:30"}},
        {L"", 3725, 120, 100, {L"", L"01:02:05", L"00:02:00"}},
    };
    for (const Case& c : cases) {
        ScannerProgress progress;
        progress.ObjectPath = c.path;
        progress.Elapsed = c.elapsed;
        progress.Estimated = c.estimated;
        progress.Position = c.position;
        // The scan's mode and type are not this page's.
        progress.ScanMode = CorvaneCommon::ScanMode::Automatic;
        progress.ScanType = CorvaneCommon::ScanType::ContextMenu;
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanProgressChanged>(progress);
        EXPECT_EQ(Shows(), c.shown);
        // Compared exactly: the position reaches the bar unrounded, so 99.9 does not become 100.
        EXPECT_EQ(Bar(), c.position);
    }
    // Progress reports alone leave the state as it was.
    EXPECT_EQ(State(), L"normal");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanPaused>();
    EXPECT_EQ(State(), L"paused");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanResumed>();  // CleanResumed
    EXPECT_EQ(State(), L"normal");
}

// A clean says how many objects it has done and how many are left from its first report, and promises no time
// before it has done one (it has no pace to go by).
TEST_F(ScanCleaningTest, ACleanCountsWhatItHasDoneAndLeftAndEstimatesOnceItMeasured) {
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>();
    const auto count = [this] { return Element(ScanCoordinator::ScanCleaning, L"#scan-cleaning-count")->GetText(); };
    // An estimate of 0 reads differently by the count done: with 0 done it is unknown, with 1 done
    // it is less than a minute. 190 seconds is 00:03:10, and the next multiple of 30 is 210, hence
    // 00:03:30.
    const struct {
        std::uint64_t done, total, estimated;
        const wchar_t* count;
        const wchar_t* estimate;
    } cases[] = {
        {0, 2000, 0, L"0 of 2000 done, 2000 left", L"Not known yet"},
        {1, 2000, 0, L"1 of 2000 done, 1999 left", L"Less than a minute"},
        // Rounded up to the half minute: never less than the pace gives.
        {700, 2000, 190, L"700 of 2000 done, 1300 left", L"00:03:30"},
        {2000, 2000, 0, L"2000 of 2000 done, 0 left", L"Less than a minute"},
    };
    for (const auto& c : cases) {
        ScannerProgress progress;
        // The done count travels in FilesScanned; what is left is ObjectsToClean minus it, as 2000
        // - 700 = 1300.
        progress.FilesScanned = c.done;
        progress.ObjectsToClean = c.total;
        progress.Estimated = c.estimated;
        progress.Elapsed = 10;
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanProgressChanged>(progress);
        EXPECT_EQ(count(), c.count);
        EXPECT_EQ(Shows()[2], c.estimate);
    }
}

// Another user's clean is its starter's or an administrator's to pause or stop, as the service's progress says.
TEST_F(ScanCleaningTest, AnotherUsersCleanIsNotOfferedForPauseOrStopAndSaysWhoMay) {
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>();
    const wchar_t* const buttons[] = {L"#scan-cleaning-pause-clean", L"#scan-cleaning-resume-clean",
                                      L"#scan-cleaning-stop-clean"};
    const auto line = [this] { return Element(ScanCoordinator::ScanCleaning, L"#scan-cleaning-starter-only"); };
    const auto whose = [this] { return Element(ScanCoordinator::ScanCleaning, L"#scan-cleaning-started-by"); };
    ScannerProgress progress;
    progress.MayControl = false;
    // The expected text relies on the machine naming this uid "nobody".
    progress.StartedBy = 65534;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanProgressChanged>(progress);
    EXPECT_EQ(whose()->GetText(), L"This clean was started by another user: nobody");
    EXPECT_FALSE(whose()->HasAttribute("hidden"));
    for (const wchar_t* button : buttons)
        EXPECT_TRUE(Element(ScanCoordinator::ScanCleaning, button)->IsDisabled()) << StringHelper::ToNarrow(button);
    EXPECT_EQ(line()->GetText(),
              L"Only the user who started this clean or an administrator of this computer can pause or stop it.");
    fake_->ClearRecords();
    // The driver is called directly because the Click helper asserts that a click succeeds, and
    // here each must be refused.
    for (const wchar_t* button : buttons)
        EXPECT_FALSE(driver_->Click(Element(ScanCoordinator::ScanCleaning, button))) << StringHelper::ToNarrow(button);
    RunUntilIdle();
    EXPECT_TRUE(fake_->Records().empty());

    progress.MayControl = true;
    // The test's own uid, so the check holds under whichever account runs it. The second report
    // has to undo the first: buttons enabled, both lines hidden.
    progress.StartedBy = static_cast<std::uint32_t>(::getuid());
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanProgressChanged>(progress);
    for (const wchar_t* button : buttons)
        EXPECT_FALSE(Element(ScanCoordinator::ScanCleaning, button)->IsDisabled()) << StringHelper::ToNarrow(button);
    EXPECT_TRUE(line()->HasAttribute("hidden"));
    EXPECT_TRUE(whose()->HasAttribute("hidden"));
}

TEST_F(ScanCleaningTest, EachConnectionShowsPausedOnlyForAPausedCleaning) {
    // 5 is the one value that must show as paused. It comes before each other value, so each of
    // those has to take the page out of the paused state rather than find it normal already.
    for (const std::int32_t state : {5, 0, 5, 1, 5, 2, 5, 3, 5, 4}) {
        // Set before reconnecting, since the page takes its state from this reply when it
        // connects.
        fake_->Reply<IRpcScanner::Method::CurrentState>(static_cast<CorvaneScanner::State::Enum>(state));
        Reconnect();
        EXPECT_EQ(State(), state == 5 ? L"paused" : L"normal") << state;
    }
}

TEST_F(ScanCleaningTest, TheButtonsGoToTheScannerOnlyWhileConnectedAndLeaveThePageToItsAnswer) {
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>();
    Disconnect();
    fake_->ClearRecords();
    // The click itself succeeds, as the button is not disabled; what must not happen is a call.
    Click(L"#scan-cleaning-stop-clean");
    EXPECT_TRUE(fake_->Records().empty());

    fake_->Start();
    Ping();
    // The page is shown again explicitly, and the records are cleared after that, so the stop
    // click alone accounts for the single record expected below.
    coordinator_->ShowScanCleaning();
    fake_->ClearRecords();
    Click(L"#scan-cleaning-stop-clean");
    EXPECT_EQ(CountCalls<IRpcScanner::Method::StopCleaner>(), 1u);
    EXPECT_EQ(fake_->Records().size(), 1u);
    Click(L"#scan-cleaning-pause-clean");
    EXPECT_EQ(CountCalls<IRpcScanner::Method::PauseCleaner>(), 1u);
    // The pause call has been made, but the page stays "normal" until CleanPaused arrives.
    EXPECT_EQ(State(), L"normal");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanPaused>();
    Click(L"#scan-cleaning-resume-clean");
    EXPECT_EQ(CountCalls<IRpcScanner::Method::ResumeCleaner>(), 1u);
    // One stop, one pause and one resume: no click made a further call.
    EXPECT_EQ(fake_->Records().size(), 3u);

    // A failing call is logged under its button and the page stays.
    fake_->Fail<IRpcScanner::Method::StopCleaner>(RCF::RcfError_FeatureNotAvailable, "not built");
    Click(L"#scan-cleaning-stop-clean");
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanCleaning::StopClean").size(), 1u);
    EXPECT_EQ(Shown(), "ScanCleaning");
}

// As the program starts while a cleaning is paused: the service is there before the pages load.
class ScanCleaningAtStartTest : public ScanCleaningTest {
  protected:
    // Set in the constructor because GoogleTest runs it before SetUp, where the pages are opened;
    // a reply set in the test body would come too late for the start.
    ScanCleaningAtStartTest() {
        programOrder_ = true;
        fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::CleanPaused);
    }
};

// No signal is emitted here, so the paused state can come only from the CurrentState reply.
TEST_F(ScanCleaningAtStartTest, APausedCleaningShowsTheResumeButtons) { EXPECT_EQ(State(), L"paused"); }

}  // namespace
}  // namespace CorvaneDesktopTests
