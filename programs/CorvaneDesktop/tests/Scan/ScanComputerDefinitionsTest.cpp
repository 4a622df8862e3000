// The definitions page against the fake service.

#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdaterScheduler.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ISelectElement.h"
#include "RCF/Exception.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ScanCoordinator;
using CorvaneServiceKernel::DefinitionsUpdaterProgress;
using CorvaneServiceKernel::IRpcDefinitionsUpdater;
using CorvaneServiceKernel::IRpcDefinitionsUpdaterScheduler;
using CorvaneServiceKernel::IRpcPinCode;
using CorvaneServiceKernel::IRpcScanner;

DefinitionsUpdaterProgress Download(double position, std::uint64_t downloaded, std::uint64_t total) {
    DefinitionsUpdaterProgress progress;
    progress.Position = position;
    progress.FileName = L"daily.cvd";
    progress.Downloaded = downloaded;
    progress.Total = total;
    return progress;
}

class ScanComputerDefinitionsTest : public ScanPageTest {
  protected:
    void SetUp() override {
        ScanPageTest::SetUp();
        fake_->Reply<IRpcDefinitionsUpdaterScheduler::Method::Initialized>(true);
        fake_->Reply<IRpcDefinitionsUpdaterScheduler::Method::Enabled>(true);
        fake_->Reply<IRpcDefinitionsUpdaterScheduler::Method::Interval>(std::uint64_t(6));
        fake_->Reply<IRpcDefinitionsUpdater::Method::State>(CorvaneDefinitionsUpdater::State::Checking);
        fake_->On<IRpcScanner::Method::DatabaseInfo>([this](std::uint32_t& signatures, std::wstring& release) {
            signatures = signatures_;
            release = release_;
        });
        Open();
        Ping();
        coordinator_->ShowScanComputerDefinitions();
        fake_->ClearRecords();
    }

    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& name) {
        return Element(ScanCoordinator::ScanComputerDefinitions, L"#scan-computer-definitions-" + name);
    }
    std::wstring Text(const std::wstring& name) { return Find(name)->GetText(); }
    bool Progressing() {
        const bool progress = Find(L"progress-block")->IsVisible();
        EXPECT_NE(progress, Find(L"release-date-block")->IsVisible());
        return progress;
    }
    std::string Switches() {
        std::string shown;
        for (const wchar_t* name : {L"on", L"off", L"not-initialized", L"enabled", L"disabled"})
            if (Find(std::wstring(L"automatic-update-") + name)->IsVisible())
                shown += (shown.empty() ? "" : " ") + StringHelper::ToNarrow(name);
        return shown + (Find(L"interval")->IsDisabled() ? ", interval disabled" : "");
    }
    std::int32_t Interval() { return Find(L"interval")->AsSelect()->SelectedValue(); }

    std::uint32_t signatures_ = 123456;
    std::wstring release_ = L"20160305T140709";
};

TEST_F(ScanComputerDefinitionsTest, AConnectionShowsTheSwitchTheIntervalAndTheInstalledDefinitions) {
    EXPECT_EQ(Switches(), "on enabled");
    EXPECT_EQ(Interval(), 6);
    EXPECT_EQ(Text(L"number-of-signatures"), L"123456");
    EXPECT_EQ(Text(L"release-date"), StringHelper::LocalTimeText(release_));
    EXPECT_FALSE(Progressing());

    fake_->Reply<IRpcDefinitionsUpdaterScheduler::Method::Enabled>(false);
    signatures_ = 0;
    release_ = L"not a time";
    Reconnect();
    EXPECT_EQ(Switches(), "off disabled");
    EXPECT_EQ(Text(L"number-of-signatures"), L"N/A");
    EXPECT_EQ(Text(L"release-date"), L"N/A");

    fake_->Reply<IRpcDefinitionsUpdaterScheduler::Method::Initialized>(false);
    Reconnect();
    EXPECT_EQ(Switches(), "off not-initialized, interval disabled");

    // The switch asks for the other setting; the page waits for the service's answer.
    fake_->Reply<IRpcDefinitionsUpdaterScheduler::Method::Initialized>(true);
    fake_->Reply<IRpcDefinitionsUpdaterScheduler::Method::Enabled>(true);
    Reconnect();
    fake_->ClearRecords();
    coordinator_->ShowScanComputerDefinitions();
    ASSERT_TRUE(driver_->Click(Find(L"automatic-update-enabled")));
    RunUntilIdle();
    const auto enables = CallsOf<IRpcDefinitionsUpdaterScheduler::Method::Enable>();
    ASSERT_EQ(enables.size(), 1u);
    EXPECT_FALSE(std::get<0>(enables[0]));
    EXPECT_EQ(Switches(), "on enabled");
    Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSchedulerSignal::Method::Enabled>(false);
    EXPECT_EQ(Switches(), "off disabled");
    Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSchedulerSignal::Method::IntervalChanged>(std::uint64_t(24));
    EXPECT_EQ(Interval(), 24);
}

TEST_F(ScanComputerDefinitionsTest, AnUpdateShowsItsProgressInDecimalMegabytes) {
    Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Started>(
        CorvaneDefinitionsUpdater::Mode::Enum(0));  // Started
    EXPECT_TRUE(Progressing());
    EXPECT_EQ(Text(L"progress-text"), L"Checking for update...");

    Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Downloading>(Download(12.5, 0, 0));
    EXPECT_EQ(Text(L"progress-text"), L"Initializing...");
    EXPECT_EQ(Find(L"progress")->GetProgress(), 12.5);
    Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Downloading>(Download(25, 2500000, 10000000));
    EXPECT_EQ(Text(L"progress-text"), L"Downloading file: daily.cvd (2.50 MB of 10.00 MB)");
    Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Downloading>(Download(25, 1234567, 10000000));
    EXPECT_EQ(Text(L"progress-text"), L"Downloading file: daily.cvd (1.23 MB of 10.00 MB)");

    Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Applying>();  // Applying
    EXPECT_EQ(Find(L"progress")->GetProgress(), 100.0);
    EXPECT_EQ(Text(L"progress-text"), L"Applying definitions...");

    // Done hides the progress and reads the definitions again; Stopped and Failed only hide.
    signatures_ = 777;
    fake_->ClearRecords();
    Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Done>();
    EXPECT_FALSE(Progressing());
    EXPECT_EQ(Text(L"number-of-signatures"), L"777");
    for (const bool stopped : {true, false}) {
        Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Started>(
            CorvaneDefinitionsUpdater::Mode::Enum(0));
        fake_->ClearRecords();
        if (stopped)
            Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Stopped>();
        else
            Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Failed>();
        EXPECT_FALSE(Progressing());
        EXPECT_EQ(CountCalls<IRpcScanner::Method::DatabaseInfo>(), 0u);
    }
}

// "Check for updates" shows its progress at once and then how it ended, each end in words; a start that fails says
// why, and the next start takes the last result away.
TEST_F(ScanComputerDefinitionsTest, CheckForUpdatesShowsItsProgressAndThenHowItEnded) {
    const auto result = [this] { return Find(L"result")->IsVisible() ? Text(L"result") : std::wstring(L"(hidden)"); };
    EXPECT_EQ(result(), L"(hidden)");
    const struct {
        const char* name;
        std::function<void()> end;
        const wchar_t* told;
    } ends[] = {
        {"no update", [this] { Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::NoUpdate>(); },
         L"Your definitions are up to date"},
        {"updated",
         [this] {
             Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Applying>();
             Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Done>();
         },
         L"The definitions were updated"},
        // The updater ends a run that found nothing new with Done too.
        {"no update, then done",
         [this] {
             Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::NoUpdate>();
             Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Done>();
         },
         L"Your definitions are up to date"},
        {"done alone", [this] { Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Done>(); },
         L"Your definitions are up to date"},
        {"failed", [this] { Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Failed>(); },
         L"The definitions update failed. Check the connection to the internet and try again."},
        {"stopped", [this] { Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Stopped>(); },
         L"The definitions update was stopped"},
        {"another update runs", [this] { Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Busy>(); },
         L"A definitions update is already running"},
    };
    for (const auto& row : ends) {
        SCOPED_TRACE(row.name);
        fake_->ClearRecords();
        ASSERT_TRUE(driver_->Click(Find(L"check-for-updates")));
        driver_->RunUntilIdle();
        EXPECT_EQ(CountCalls<IRpcDefinitionsUpdater::Method::Start>(), 1u);
        // Before the updater's first event.
        EXPECT_TRUE(Progressing());
        EXPECT_EQ(Text(L"progress-text"), L"Checking for update...");
        EXPECT_EQ(result(), L"(hidden)");
        row.end();
        EXPECT_FALSE(Progressing());
        EXPECT_EQ(result(), row.told);
    }
    // A start the service fails: the reason, and no progress left behind.
    fake_->Fail<IRpcDefinitionsUpdater::Method::Start>(RCF::RcfError_UserException,
                                                       "the update server is not configured");
    ASSERT_TRUE(driver_->Click(Find(L"check-for-updates")));
    driver_->RunUntilIdle();
    EXPECT_FALSE(Progressing());
    EXPECT_EQ(result(), L"The definitions update could not be started. the update server is not configured");
    EXPECT_EQ(logger_->Count(4000, L"the update server is not configured"), 1u);
}

// A run that applied new definitions and then failed or was stopped (the service's own run at its start, heard by a
// page already open) says so; the next run, the first "Check for updates", finds nothing new and says the
// definitions are up to date, never that they were updated.
TEST_F(ScanComputerDefinitionsTest, TheFirstCheckAfterARunThatAppliedAndDidNotEndSaysUpToDate) {
    using Signal = CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal;
    const std::pair<const char*, std::function<void()>> ends[] = {
        {"failed", [this] { Emit<Signal::Method::Failed>(); }},
        {"stopped", [this] { Emit<Signal::Method::Stopped>(); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        Emit<Signal::Method::Started>(CorvaneDefinitionsUpdater::Mode::Automatic);
        Emit<Signal::Method::Applying>();
        end();
        ASSERT_TRUE(driver_->Click(Find(L"check-for-updates")));
        driver_->RunUntilIdle();
        Emit<Signal::Method::Started>(CorvaneDefinitionsUpdater::Mode::Manual);
        Emit<Signal::Method::NoUpdate>();
        Emit<Signal::Method::Done>();
        EXPECT_EQ(Text(L"result"), L"Your definitions are up to date");
    }
    // A run the page hears start whose Applying came before the page's own Started: the run that applied is over.
    Emit<Signal::Method::Applying>();
    Emit<Signal::Method::Started>(CorvaneDefinitionsUpdater::Mode::Manual);
    Emit<Signal::Method::Done>();
    EXPECT_EQ(Text(L"result"), L"Your definitions are up to date");
}

TEST_F(ScanComputerDefinitionsTest, ApplyingLeavesAHiddenProgressHiddenButAConnectionDuringItShowsIt) {
    Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Applying>();
    EXPECT_FALSE(Progressing());
    fake_->Reply<IRpcDefinitionsUpdater::Method::State>(CorvaneDefinitionsUpdater::State::Applying);
    Reconnect();
    EXPECT_TRUE(Progressing());
    EXPECT_EQ(Text(L"progress-text"), L"Applying definitions...");

    fake_->Reply<IRpcDefinitionsUpdater::Method::State>(CorvaneDefinitionsUpdater::State::Downloading);
    fake_->On<IRpcDefinitionsUpdater::Method::Progress>(
        [](DefinitionsUpdaterProgress& progress) { progress = Download(50, 5000000, 10000000); });
    Reconnect();
    EXPECT_TRUE(Progressing());
    EXPECT_EQ(Text(L"progress-text"), L"Downloading file: daily.cvd (5.00 MB of 10.00 MB)");
}

// The interval is the list's bound setting: a choice is sent at once, and while the PIN lock holds it back the list
// shows the stored interval until the scheduler reports the change.
TEST_F(ScanComputerDefinitionsTest, AnIntervalUnderAnUnconfirmedPinShowsTheStoredOneAndIsSentAnyway) {
    const struct {
        bool enabled;
        bool confirmed;
        std::int32_t shown;
    } cases[] = {{true, false, 6}, {true, true, 12}, {false, false, 12}};
    for (const auto& c : cases) {
        fake_->Reply<IRpcPinCode::Method::Enabled>(c.enabled);
        fake_->Reply<IRpcPinCode::Method::PinCodeConfirmed>(c.confirmed);
        fake_->ClearRecords();
        ASSERT_TRUE(driver_->Select(Find(L"interval"), 12));
        RunUntilIdle();
        EXPECT_EQ(Interval(), c.shown) << c.enabled << c.confirmed;
        const auto sent = CallsOf<IRpcDefinitionsUpdaterScheduler::Method::Interval::Of<void(std::uint64_t)>>();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(std::get<0>(sent[0]), 12u);
        Find(L"interval")->AsSelect()->SetSelectedValue(6);
    }
}

// A chosen interval the service refuses (a longer one, to a user who is no administrator) or fails to store is told in
// the shared box, and the list shows the interval the service holds again, not the one chosen.
TEST_F(ScanComputerDefinitionsTest, ARefusedOrFailedIntervalIsToldAndTheListShowsTheServicesAgain) {
    using Change = IRpcDefinitionsUpdaterScheduler::Method::Interval::Of<void(std::uint64_t)>;
    for (const ChangeFailure& failure : ChangeFailures) {
        SCOPED_TRACE(failure.serviceText);
        fake_->Fail<Change>(failure.error, failure.serviceText);
        fake_->ClearRecords();
        Box().Calls();
        ASSERT_TRUE(driver_->Select(Find(L"interval"), 24));
        RunUntilIdle();
        EXPECT_EQ((CallsOf<Change>()), (std::vector<std::tuple<std::uint64_t>>{{24}}));
        const std::vector<std::string> told = Box().Calls();
        EXPECT_NE(std::find(told.begin(), told.end(), failure.title), told.end());
        EXPECT_NE(std::find(told.begin(), told.end(), failure.text), told.end());
        EXPECT_EQ(LightBox(), "MessageBox");
        EXPECT_EQ(Interval(), 6);
        application_->HideMessageBox();
    }
}

// As a user who is no administrator, by the rows' words (AdministratorIf(SwitchesOff), AdministratorIf(
// LengthensInterval)): turning the automatic update off is refused while it is on, with the one line saying who may,
// and so is every interval longer than the one in force, on or off; turning it on and a shorter interval are
// offered. A longer interval chosen all the same (as a page's script could) sends nothing and the list shows the one
// in force again. An administrator is offered everything, with no line.
TEST_F(ScanComputerDefinitionsTest, AUserWhoIsNoAdministratorIsOfferedNoLessUpdating) {
    const auto line = Find(L"automatic-update-administrator-only");
    // The interval entries refused, in page order (1, 3, 6, 12, 24 hours).
    const auto refusedIntervals = [this] {
        std::string refused;
        const boost::intrusive_ptr<MarkupFrame::IElementList> options = Find(L"interval")->QuerySelectorAll(L"option");
        while (const boost::intrusive_ptr<MarkupFrame::IElement> option = options->Next())
            refused += option->IsDisabled() ? 'x' : '.';
        return refused;
    };
    fake_->Reply<CorvaneServiceKernel::IRpcApplication::Method::CallerIsAdministrator>(false);
    Reconnect();
    coordinator_->ShowScanComputerDefinitions();
    ASSERT_EQ(Switches(), "on enabled");
    EXPECT_TRUE(Find(L"automatic-update-enabled")->IsDisabled());
    EXPECT_FALSE(line->HasAttribute("hidden"));
    EXPECT_EQ(line->GetText(),
              L"Only an administrator of this computer can turn off the automatic update or make it less frequent.");
    EXPECT_EQ(Find(L"automatic-update-enabled")->GetAttribute("aria-describedby"),
              L"scan-computer-definitions-automatic-update-administrator-only");
    EXPECT_EQ(refusedIntervals(), "...xx");
    fake_->ClearRecords();
    EXPECT_FALSE(driver_->Click(Find(L"automatic-update-enabled"))) << "a disabled control takes no click";
    EXPECT_EQ(CountCalls<IRpcDefinitionsUpdaterScheduler::Method::Enable>(), 0u);
    using Change = IRpcDefinitionsUpdaterScheduler::Method::Interval::Of<void(std::uint64_t)>;
    driver_->Select(Find(L"interval"), 24);
    RunUntilIdle();
    EXPECT_EQ(CountCalls<Change>(), 0u);
    EXPECT_EQ(Interval(), 6);
    ASSERT_TRUE(driver_->Select(Find(L"interval"), 3));
    RunUntilIdle();
    EXPECT_EQ((CallsOf<Change>()), (std::vector<std::tuple<std::uint64_t>>{{3}}));

    // Off (an administrator turned it off): Turn on is everyone's and no line is shown; a longer interval is still
    // refused.
    fake_->Reply<IRpcDefinitionsUpdaterScheduler::Method::Enabled>(false);
    Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSchedulerSignal::Method::Enabled>(false);
    EXPECT_EQ(Switches(), "off disabled");
    EXPECT_FALSE(Find(L"automatic-update-disabled")->IsDisabled());
    EXPECT_TRUE(line->HasAttribute("hidden"));
    ASSERT_TRUE(driver_->Click(Find(L"automatic-update-disabled")));
    RunUntilIdle();
    EXPECT_EQ((CallsOf<IRpcDefinitionsUpdaterScheduler::Method::Enable>()), (std::vector<std::tuple<bool>>{{true}}));
    // The interval the service reports moves what is refused with it.
    Emit<CorvaneServiceKernel::IRpcDefinitionsUpdaterSchedulerSignal::Method::IntervalChanged>(std::uint64_t(3));
    EXPECT_EQ(refusedIntervals(), "..xxx");

    fake_->Reply<IRpcDefinitionsUpdaterScheduler::Method::Enabled>(true);
    fake_->Reply<CorvaneServiceKernel::IRpcApplication::Method::CallerIsAdministrator>(true);
    Reconnect();
    EXPECT_EQ(Switches(), "on enabled");
    EXPECT_FALSE(Find(L"automatic-update-enabled")->IsDisabled());
    EXPECT_TRUE(line->HasAttribute("hidden"));
    EXPECT_EQ(refusedIntervals(), ".....");
}

TEST_F(ScanComputerDefinitionsTest, BackLeadsToTheRunningScanOrToTheComputerScanPage) {
    const std::vector<std::pair<CorvaneScanner::State::Enum, std::string>> cases = {
        {CorvaneScanner::State::ScanPaused, "ScanScanning"},
        {CorvaneScanner::State::Scanning, "ScanScanning"},
        {CorvaneScanner::State::ThreatsPending, "ScanComputer"},
        {CorvaneScanner::State::CleanPaused, "ScanCleaning"},
        {CorvaneScanner::State::Idle, "ScanComputer"}};
    for (const auto& [state, page] : cases) {
        fake_->Reply<IRpcScanner::Method::CurrentState>(state);
        coordinator_->ShowScanComputerDefinitions();
        ASSERT_TRUE(driver_->Click(Find(L"back")));
        RunUntilIdle();
        EXPECT_EQ(Shown(), page) << state;
    }
    // Check for updates starts the updater.
    coordinator_->ShowScanComputerDefinitions();
    ASSERT_TRUE(driver_->Click(Find(L"check-for-updates")));
    RunUntilIdle();
    EXPECT_EQ(CountCalls<IRpcDefinitionsUpdater::Method::Start>(), 1u);
}

// As the program starts: the service is there before the pages load.
class ScanComputerDefinitionsAtStartTest : public ScanComputerDefinitionsTest {
  protected:
    ScanComputerDefinitionsAtStartTest() { programOrder_ = true; }
};

TEST_F(ScanComputerDefinitionsAtStartTest, ThePageShowsTheInstalledDefinitionsAndExactlyOneSwitch) {
    EXPECT_EQ(Switches(), "on enabled");
    EXPECT_EQ(Interval(), 6);
    EXPECT_EQ(Text(L"number-of-signatures"), L"123456");
    EXPECT_EQ(Text(L"release-date"), StringHelper::LocalTimeText(release_));
}

}  // namespace
}  // namespace CorvaneDesktopTests
