// The scan coordinator's presenter: which scan page is in front, against the fake service.

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/ApplicationView.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "ScanPagesTestSupport.h"

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

using CorvaneServiceKernel::IRpcScanner;
using CorvaneServiceKernel::IRpcScannerHistory;

// Adds two scripted history answers to the shared scan page fixture, so the page a test gets
// depends on the report number it emits: 7 still has objects, 5 needs a reboot, and any other
// number, such as 6 or 8, has neither. A test changes the service's state or emits a signal, then
// reads the page in front with Shown() and the box above it with LightBox().
class ScanCoordinatorPresenterTest : public ScanPageTest {
  protected:
    void SetUp() override {
        ScanPageTest::SetUp();
        // Report 7 still holds two objects no action has handled; every other report none.
        fake_->On<IRpcScannerHistory::Method::NonProcessedInfectedObjectsCount>(
            [](std::uint64_t& report) -> std::uint64_t { return report == 7 ? 2 : 0; });
        // Only report 5 needs a reboot.
        fake_->On<IRpcScannerHistory::Method::RebootNeeded>([](std::uint64_t& report) { return report == 5; });
    }
};

TEST_F(ScanCoordinatorPresenterTest, EveryScannerStateGivesItsPageOnStartedAndOnTheScanClick) {
    // Several states share a page: 1 and 2 scan, 4 and 5 clean, 0 and 6 both give the start page.
    // The numbers are cast to the service's enum as they stand, so a renumbered enum breaks this
    // table.
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {0, "ScanComputer"}, {1, "ScanScanning"}, {2, "ScanScanning"}, {3, "ScanSummary"},
        {4, "ScanCleaning"}, {5, "ScanCleaning"}, {6, "ScanComputer"}};
    Open();
    Ping();
    for (const auto& [state, page] : cases) {
        // Names the state in a failure message, since every case fails on the same two lines.
        SCOPED_TRACE(state);
        fake_->Reply<IRpcScanner::Method::CurrentState>(static_cast<CorvaneScanner::State::Enum>(state));
        // ScanCustom is a page that no case expects. Going there first proves that the page was
        // chosen anew: state 2 would otherwise pass on the page left by state 1.
        coordinator_->ShowScanCustom();
        // The state was scripted above, before the connection comes back, because this is the
        // moment the coordinator picks a page from it.
        Reconnect();
        EXPECT_EQ(Shown(), page);
        // Leaves the expected page again, so the second check rests on the click alone.
        coordinator_->ShowScanCustom();
        FeaturesPage().scanClicked();
        EXPECT_EQ(Shown(), page);
    }
}

TEST_F(ScanCoordinatorPresenterTest, TheScanClickWhileDisconnectedChangesNothing) {
    Open();
    Ping();
    // Records which page the default state gives. A click that was acted on below would bring this
    // same page back.
    EXPECT_EQ(Shown(), "ScanComputer");
    coordinator_->ShowScanCustom();
    Disconnect();
    fake_->ClearRecords();
    FeaturesPage().scanClicked();
    // ScanCustom still in front means the click was dropped. Had it been handled, ScanComputer
    // would be here, as above.
    EXPECT_EQ(Shown(), "ScanCustom");
}

TEST_F(ScanCoordinatorPresenterTest, AFeatureListMadeAfterTheCoordinatorWasReadyIsNotFollowed) {
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    // The two views are made by hand, coordinator first, because the order of creation is what
    // this test is about.
    coordinator_ =
        boost::dynamic_pointer_cast<CorvaneDesktop::View::ScanCoordinator>(registry->CreateChild(L"ScanCoordinator"));
    // Lets the coordinator finish loading before the application, and the feature list with it,
    // exists. Without this run both could become ready together.
    RunUntilIdle();
    application_ = boost::dynamic_pointer_cast<CorvaneDesktop::View::Application>(registry->CreateTop(L"Application"));
    RunUntilIdle();
    fake_->Start();
    Ping();
    coordinator_->ShowScanCustom();
    // The connection is up by now, so the click has no other reason to be ignored than the late
    // feature list.
    FeaturesPage().scanClicked();
    EXPECT_EQ(Shown(), "ScanCustom");
}

TEST_F(ScanCoordinatorPresenterTest, AnEndedScanShowsTheSummaryWithUnprocessedObjectsAndTheCompletePageWithout) {
    Open();
    Ping();
    // Both ending signals are tried with both reports, which shows that the count decides and not
    // the signal: 7 answers 2, so the summary is shown; 8 answers 0, so the complete page is.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStopped>(std::uint64_t(7));  // ScanStopped
    EXPECT_EQ(Shown(), "ScanSummary");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(8));  // ScanDone
    EXPECT_EQ(Shown(), "ScanComplete");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(7));
    EXPECT_EQ(Shown(), "ScanSummary");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStopped>(std::uint64_t(8));
    EXPECT_EQ(Shown(), "ScanComplete");
    std::vector<std::uint64_t> asked;
    for (const auto& call : CallsOf<IRpcScannerHistory::Method::NonProcessedInfectedObjectsCount>())
        asked.push_back(std::get<0>(call));
    // One question for each ended scan, with that scan's own report number and in the order the
    // scans ended. A remembered answer for 7 or 8 would leave the list shorter.
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{7, 8, 7, 8}));
}

// One long walk in which every step expects another page than the step before it, so no check can
// pass on a page left over.
TEST_F(ScanCoordinatorPresenterTest, StartsFailuresAndTheResetShowTheirPages) {
    Open();
    Ping();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(CorvaneCommon::ScanMode::Manual,
                                                                       CorvaneCommon::ScanType::Quick);  // ScanStarted
    EXPECT_EQ(Shown(), "ScanScanning");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanFailed>(std::uint64_t{0},
                                                                      std::wstring(L"why"));  // ScanFailed
    EXPECT_EQ(Shown(), "ScanComplete");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanReseted>();  // ScanReseted
    EXPECT_EQ(Shown(), "ScanComputer");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>();  // CleanStarted
    EXPECT_EQ(Shown(), "ScanCleaning");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanFailed>();  // CleanFailed
    EXPECT_EQ(Shown(), "ScanComplete");
    // A failed clean asks for no reboot; the box is checked once, after the last step.
    EXPECT_EQ(LightBox(), "none");
}

TEST_F(ScanCoordinatorPresenterTest, AnEndedCleanShowsTheRebootBoxWhenTheReportNeedsOneAndTheCompletePageAlways) {
    Open();
    Ping();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStopped>(
        std::uint64_t(6));  // CleanStopped, no reboot needed
    EXPECT_EQ(Shown(), "ScanComplete");
    EXPECT_EQ(LightBox(), "none");
    // Takes the complete page away again. Otherwise the next check would pass even if CleanDone
    // did nothing.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>();
    // Report 5 is the one that the fixture says needs a reboot, so the box comes on top of the
    // complete page and does not replace it.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t(5));  // CleanDone
    EXPECT_EQ(Shown(), "ScanComplete");
    EXPECT_EQ(LightBox(), "ScanCompleteRebootRequired");
}

TEST_F(ScanCoordinatorPresenterTest, WithoutAHistoryConnectionAnEndedCleanShowsOnlyTheCompletePage) {
    Open();
    Ping();
    // Drops the history connection alone; scanner signals still arrive, so the coordinator has to
    // finish the clean without being able to ask.
    CorvaneCommon::ScannerHistoryServer::Instance()->Disconnect();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t(5));
    EXPECT_EQ(Shown(), "ScanComplete");
    EXPECT_EQ(LightBox(), "none");
    // Report 5 would have answered yes. No call at all shows that the missing connection was
    // noticed before the question was sent.
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::RebootNeeded>(), 0u);
    // An ended scan cannot be judged without the history: the page stays.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>();
    // Report 7 would lead to the summary if its count could be asked for.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(7));
    EXPECT_EQ(Shown(), "ScanCleaning");
}

TEST_F(ScanCoordinatorPresenterTest, WithoutTheMainWindowAnEndedCleanShowsOnlyTheCompletePage) {
    // Just the coordinator is created, with no application around it, so there is no main window
    // to hold a reboot box.
    coordinator_ = boost::dynamic_pointer_cast<CorvaneDesktop::View::ScanCoordinator>(
        MarkupFrame::MarkupFrameFactory::Instance()->CreateChild(L"ScanCoordinator"));
    RunUntilIdle();
    fake_->Start();
    Ping();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t(5));
    EXPECT_EQ(Shown(), "ScanComplete");
    // The question is still put to the service and answered yes for report 5; it is the showing of
    // the box that needs the window.
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::RebootNeeded>(), 1u);
}

TEST_F(ScanCoordinatorPresenterTest, AFailedQuestionIsLoggedAndLeavesThePage) {
    Open();
    Ping();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>();
    // From here both history questions fail with an RCF error, in place of the fixture's answers.
    // The connection itself stays up, unlike in the test without a history connection.
    fake_->Fail<IRpcScannerHistory::Method::NonProcessedInfectedObjectsCount>(RCF::RcfError_FeatureNotAvailable,
                                                                              "no history");
    fake_->Fail<IRpcScannerHistory::Method::RebootNeeded>(RCF::RcfError_FeatureNotAvailable, "no history");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(7));
    EXPECT_EQ(Shown(), "ScanCleaning");
    // The error is looked up by the name of the method that logs it, so renaming ScanFinished or
    // CleanFinished in the presenter means changing these strings too.
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanCoordinator::ScanFinished").size(), 1u);
    // The complete page follows an ended clean even when the reboot question fails.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t(5));
    EXPECT_EQ(Shown(), "ScanComplete");
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanCoordinator::CleanFinished").size(), 1u);
}

// As the program starts while a cleaning runs: the service is there before the pages load.
class ScanCoordinatorAtStartTest : public ScanCoordinatorPresenterTest {
  protected:
    // The constructor runs before SetUp() and Open(), so the order of start and the Cleaning state
    // are settled before any page loads.
    ScanCoordinatorAtStartTest() {
        programOrder_ = true;
        fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::Cleaning);
    }
};

TEST_F(ScanCoordinatorAtStartTest, TheRunningCleaningIsInFront) {
    // There is no Ping() and no signal here: the page can come only from the state read while
    // starting.
    Open();
    EXPECT_EQ(Shown(), "ScanCleaning");
}

}  // namespace
}  // namespace CorvaneDesktopTests
