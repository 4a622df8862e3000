// The pop-ups: threats blocked, the firewall's question and the update offer; each mirrored by a notification.

#include "NotificationTestSupport.h"

#include "CorvaneClient/CorvaneUpdaterKernel/PartnerParametersReader.h"
#include "CorvaneTestSupport/TestClock.h"
#include "CorvaneTray/PopUps/PopUpsPresenter.h"
#include "CorvaneTray/Start/Main.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ITestDriver.h"
#include "PlatformHelpers/SystemHelper/SessionLock.h"
#include "PlatformShell/Shell.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include <atomic>
#include <deque>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CorvaneTrayTests {
namespace {

using namespace std::chrono_literals;
using CorvaneServiceKernel::IRpcApplication;
using CorvaneServiceKernel::IRpcApplicationUpdater;
using CorvaneServiceKernel::IRpcGamingMode;
using CorvaneServiceKernel::IRpcNetworkProtection;
using CorvaneServiceKernel::IRpcNotificationCenter;
using CorvaneServiceKernel::IRpcRealTimeProtection;
using CorvaneServiceKernel::IRpcScanner;
using CorvaneServiceKernel::IRpcScannerHistory;

const std::wstring Blocked = L"ThreatsBlocked.htm";
const std::wstring Rule = L"NetworkProtectionRule.htm";
const std::wstring Offer = L"Update.htm";

// Records what would be opened; opens nothing.
class RecordingShell : public Platform::Shell::IShell {
  public:
    // Hands back openResult after recording, so a test can check the target and also choose
    // whether the caller sees success (0) or an errno.
    int Open(const std::string& target) override {
        opened.push_back(target);
        return openResult;
    }
    // Refuses with an errno, so code under test that tries to start something with higher rights
    // takes its failure path and nothing runs on the test machine.
    int RunAsAdministrator(const std::string&, const std::vector<std::string>&) override { return EACCES; }
    int Reboot() override { return EACCES; }
    std::vector<std::string> opened;
    // 0, handed on, or the errno of an opener that could not show the page.
    int openResult = 0;
};

class PopUpsTest : public NotificationTest {
  protected:
    void SetUp() override {
        NotificationTest::SetUp();
        // The recording shell is put in after the base set-up and taken out before the base
        // teardown. It is global state, so leaving it in place would let the next case record into
        // this one's object.
        Platform::Shell::SetShellForTesting(shell_);
    }
    void TearDown() override {
        Platform::Shell::SetShellForTesting(nullptr);
        // Done for each case, including those that set no clock, so that a manual clock from the
        // forced update test cannot reach a later case.
        CorvaneTray::Presenter::Update::SetClockForTesting({});
        NotificationTest::TearDown();
    }
    // The pop-up's number is the sum of these three replies: 2 quarantined, 1 deleted and 0
    // disinfected read as "3 threats".
    void Counts(std::uint64_t quarantined, std::uint64_t deleted, std::uint64_t disinfected) {
        fake_->Reply<IRpcScannerHistory::Method::QuarantinedInfectedObjectsCount>(quarantined);
        fake_->Reply<IRpcScannerHistory::Method::DeletedInfectedObjectsCount>(deleted);
        fake_->Reply<IRpcScannerHistory::Method::DisinfectedObjectsCount>(disinfected);
    }
    // The shown count comes from the replies set through Counts and not from this signal, so
    // Counts has to be called first.
    void CleanDone() { Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t{7}); }

    const std::shared_ptr<RecordingShell> shell_ = std::make_shared<RecordingShell>();
};

TEST_F(PopUpsTest, EveryPopUpPageLoadsAndEachBoundSelectorFindsOneElement) {
    Open();
    const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> pages = {
        {Blocked, {L"#threats-blocked-threats-count", L"#threats-blocked-close"}},
        {Rule,
         {L"#network-protection-rule-application-path", L"#network-protection-rule-allow",
          L"#network-protection-rule-deny", L"#network-protection-rule-close"}},
        {Offer, {L"#content-holder", L"#update-close"}},
        {L"UpdateContent.htm", {L"#update-content-link", L"#update-content-update"}},
    };
    for (const auto& page : pages) {
        const auto document = driver_->FindPage(page.first);
        ASSERT_TRUE(document) << StringHelper::ToNarrow(page.first);
        EXPECT_EQ(driver_->PageError(document), L"");
        // Exactly one match is required: none would leave a binding without its element, and two
        // would make it unclear which one the presenter drives.
        for (const std::wstring& selector : page.second)
            EXPECT_EQ(document->QuerySelectorAll(selector)->Count(), 1u) << StringHelper::ToNarrow(selector);
    }
    EXPECT_FALSE(Visible(Blocked));
    EXPECT_FALSE(Visible(Rule));
    EXPECT_FALSE(Visible(Offer));
    EXPECT_TRUE(driver_->TakeProblems().empty());
}

TEST_F(PopUpsTest, ACleaningThatDealtWithThreatsShowsTheirCountOnTopUntilClosed) {
    Open();
    struct Case {
        std::uint64_t quarantined, deleted, disinfected;
        std::wstring text;
    };
    // An empty text marks the case where no pop-up is expected. The first case sums to 3 and takes
    // the plural, the second to 1 and takes the singular, and the last sums to 0. The zero case
    // can come last because each earlier round closes its pop-up, so a visible one could only come
    // from the new signal.
    const Case cases[] = {{2, 1, 0, L"has blocked 3 threats."}, {0, 0, 1, L"has blocked 1 threat."}, {0, 0, 0, L""}};
    for (const Case& one : cases) {
        Counts(one.quarantined, one.deleted, one.disinfected);
        CleanDone();
        EXPECT_EQ(Visible(Blocked), !one.text.empty()) << StringHelper::ToNarrow(one.text);
        if (one.text.empty()) continue;
        EXPECT_EQ(Text(Blocked, L"#threats-blocked-threats-count"), one.text);
        const MarkupFrame::WindowState state = driver_->GetWindowState(Window(Blocked));
        EXPECT_TRUE(state.topMost);
        const auto seen = Notifications(1);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().body, StringHelper::ToNarrow(one.text));
        // In the desktop notification protocol a timeout of 0 means the notification does not
        // expire by itself, which matches a pop-up that stays until it is closed.
        EXPECT_EQ(seen.back().expireTimeout, 0);
        // It asks nothing of a user whose computer has just held threats: no "Like us", no "Review us".
        EXPECT_EQ(seen.back().actions, (std::vector<std::string>{"threats-blocked-close", "Close"}));
        ASSERT_TRUE(ClickOn(Blocked, L"#threats-blocked-close"));
        EXPECT_FALSE(Visible(Blocked));
        EXPECT_TRUE(server_->WaitForCloses(1, 5s));
    }
    // A closed pop-up is not dismissed: the service was never told.
    EXPECT_EQ(CountCalls<IRpcNotificationCenter::Method::Action>(), 0u);
}

TEST_F(PopUpsTest, GamingModeADismissedPopUpOrAFailingScanHistoryShowsNothing) {
    Counts(1, 0, 0);
    fake_->Reply<IRpcGamingMode::Method::Enabled>(true);
    Open();
    CleanDone();
    EXPECT_FALSE(Visible(Blocked));
    // Gaming mode is switched off again before the dismissal is set, so that each round has just
    // one reason for showing nothing.
    fake_->Reply<IRpcGamingMode::Method::Enabled>(false);
    fake_->Reply<IRpcNotificationCenter::Method::Dismissed>(true);
    CleanDone();
    EXPECT_FALSE(Visible(Blocked));
    // A scan history that cannot answer: nothing shown, one line.
    fake_->Reply<IRpcNotificationCenter::Method::Dismissed>(false);
    // The dismissal is cleared just above because it would hide the pop-up by itself, and the
    // failing history call would then prove nothing.
    fake_->Close<IRpcScannerHistory::Method::QuarantinedInfectedObjectsCount>();
    CleanDone();
    EXPECT_FALSE(Visible(Blocked));
    EXPECT_EQ(logger_->Count(4000, L"RCF::"), 1u);
    // The server counts from the start of the case, so this one short wait covers all three
    // cleanings. It has to run its full time, since there is no event that tells of a notification
    // not sent.
    EXPECT_FALSE(server_->WaitForNotifications(1, 200ms));
}

// The user's dismissal of the notification closes the pop-up, and the service is asked for nothing: a dismissal in
// the service's notification center (the desktop's) is what keeps later cleanings' pop-ups away.
TEST_F(PopUpsTest, TheNotificationsDismissalClosesThePopUpAndTheCentersDismissalKeepsItAway) {
    Counts(1, 0, 0);
    Open();
    CleanDone();
    ASSERT_TRUE(Visible(Blocked));
    const auto seen = Notifications(1);
    ASSERT_EQ(seen.size(), 1u);
    server_->Dismiss(seen[0].id);
    // The dismissal comes back over the bus and is handled by the loop, so the state can only be
    // checked after running it. The click tests do not need this, because ClickOn runs the loop
    // itself.
    ASSERT_TRUE(RunUntil([&] { return !Visible(Blocked); }));
    EXPECT_EQ(CountCalls<IRpcNotificationCenter::Method::Action>(), 0u);
    EXPECT_TRUE(shell_->opened.empty());
    fake_->Reply<IRpcNotificationCenter::Method::Dismissed>(true);
    CleanDone();
    EXPECT_FALSE(Visible(Blocked));
    // Still the one notification from the first cleaning: the second, held back by the center's
    // dismissal, added none.
    EXPECT_EQ(server_->Notifications().size(), 1u);
}

TEST_F(PopUpsTest, ALanguageChangeKeepsTheCountAndTheServicesCloseHidesIt) {
    UseLocalization();
    Counts(2, 0, 0);
    Open();
    CleanDone();
    ASSERT_TRUE(Visible(Blocked));
    const auto director = CorvaneTray::Main::Instance()->LocalizationDirector();
    ASSERT_TRUE(director);
    ASSERT_TRUE(director->SetCurrentLocale(2));
    RunUntilIdle();
    // The sentence is now in another language, so only the digit is looked for. It shows that the
    // text was built again with the count of 2 and not reset.
    EXPECT_NE(Text(Blocked, L"#threats-blocked-threats-count").find(L"2"), std::wstring::npos);
    Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::Close>();
    EXPECT_FALSE(Visible(Blocked));
}

// The firewall's question: the service's pending programs, oldest first.
class RulePopUpTest : public PopUpsTest {
  protected:
    void SetUp() override {
        PopUpsTest::SetUp();
        // Hands out the front program without removing it, so asking twice gives the same answer.
        // With nothing pending it returns false and leaves the path as it was.
        fake_->On<IRpcNetworkProtection::Method::GetPendingRule>([this](std::wstring& path) {
            if (pending_.empty()) return false;
            path = pending_.front();
            return true;
        });
        fake_->On<IRpcNetworkProtection::Method::SetPendingRuleAction>([this](std::wstring& path, bool&) {
            // Only an answer that names the front program removes it. An answer for another path
            // leaves the queue alone, so a pop-up that answered for the wrong program would show
            // up as a question that does not move on.
            if (!pending_.empty() && pending_.front() == path) pending_.pop_front();
        });
    }
    void Traffic() { Emit<CorvaneServiceKernel::IRpcNetworkProtectionSignal::Method::PendingVerdictRuleAvailable>(); }
    void RulesChanged() { Emit<CorvaneServiceKernel::IRpcNetworkProtectionSignal::Method::RulesChanged>(); }
    std::wstring Path() { return Text(Rule, L"#network-protection-rule-application-path"); }

    std::deque<std::wstring> pending_;
};

TEST_F(RulePopUpTest, TwoPendingProgramsAreAnsweredOneAfterTheOther) {
    Open();
    pending_ = {L"/usr/bin/a", L"/usr/bin/b"};
    Traffic();
    ASSERT_TRUE(Visible(Rule));
    EXPECT_EQ(Path(), L"/usr/bin/a");
    EXPECT_TRUE(driver_->GetWindowState(Window(Rule)).topMost);
    auto seen = Notifications(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "/usr/bin/a");
    EXPECT_EQ(seen[0].actions,
              (std::vector<std::string>{"network-protection-rule-allow", "Allow", "network-protection-rule-deny",
                                        "Block", "network-protection-rule-close", "Close"}));
    ASSERT_TRUE(ClickOn(Rule, L"#network-protection-rule-allow"));
    // The fake only drops the answered entry. The service's signal has to be sent by hand, and it
    // is what makes the pop-up ask for the next program: the queue goes from a, b to b here, and
    // to empty after the second answer.
    RulesChanged();
    EXPECT_TRUE(Visible(Rule));
    EXPECT_EQ(Path(), L"/usr/bin/b");
    // The notification follows in place.
    seen = Notifications(2);
    ASSERT_EQ(seen.size(), 2u);
    // Replacing by id keeps one notification on the user's desktop for the question, however many
    // programs follow each other through it.
    EXPECT_EQ(seen[1].replacesId, seen[0].id);
    EXPECT_EQ(seen[1].body, "/usr/bin/b");
    // Block through the notification's action.
    server_->Invoke(seen[1].id, "network-protection-rule-deny");
    // Invoke travels over the bus, so the test waits until the second answer has reached the fake.
    // Sending RulesChanged earlier would find /usr/bin/b still pending, and the pop-up would stay.
    ASSERT_TRUE(RunUntil([&] { return CountCalls<IRpcNetworkProtection::Method::SetPendingRuleAction>() == 2; }));
    RulesChanged();
    EXPECT_FALSE(Visible(Rule));
    // The flag is true for allow and false for block. The order shows that each answer went to the
    // program on display at that moment.
    EXPECT_EQ((CallArguments<IRpcNetworkProtection::Method::SetPendingRuleAction>()),
              (std::vector<std::tuple<std::wstring, bool>>{{L"/usr/bin/a", true}, {L"/usr/bin/b", false}}));
}

TEST_F(RulePopUpTest, AClosedQuestionComesBackWithTheNextTrafficAndAnAnswerWithNothingPendingHides) {
    Open();
    pending_ = {L"/usr/bin/a"};
    Traffic();
    // Closing gives no answer, so /usr/bin/a stays at the front of the queue. When /usr/bin/b
    // joins behind it, the next traffic asks about a again and not about the newer program.
    ASSERT_TRUE(ClickOn(Rule, L"#network-protection-rule-close"));
    EXPECT_FALSE(Visible(Rule));
    pending_.push_back(L"/usr/bin/b");
    Traffic();
    EXPECT_TRUE(Visible(Rule));
    EXPECT_EQ(Path(), L"/usr/bin/a");
    // Answered elsewhere meanwhile.
    pending_.clear();
    ASSERT_TRUE(ClickOn(Rule, L"#network-protection-rule-allow"));
    EXPECT_FALSE(Visible(Rule));
    // The pop-up was still showing /usr/bin/a when the queue was emptied. The click then hides it
    // without sending an answer for a program that no longer waits.
    EXPECT_EQ(CountCalls<IRpcNetworkProtection::Method::SetPendingRuleAction>(), 0u);
}

TEST_F(RulePopUpTest, EveryRefusedChangeIsOneNotificationAndOneLine) {
    // Protection has to be reported as initialized and on, so that the click on its menu item is a
    // request to turn it off, which is the change being refused.
    fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Enabled>(true);
    Open();
    pending_ = {L"/usr/bin/a"};
    Traffic();
    fake_->Fail<IRpcNetworkProtection::Method::SetPendingRuleAction>(RCF::RcfError_AccessDenied, "refused");
    fake_->Fail<IRpcRealTimeProtection::Method::Enable>(RCF::RcfError_AccessDenied, "refused");
    fake_->Fail<IRpcApplication::Method::StopService>(RCF::RcfError_AccessDenied, "refused");
    ASSERT_TRUE(ClickOn(Rule, L"#network-protection-rule-allow"));
    ASSERT_TRUE(Click(L"#popup-menu-realtime-protection"));
    ASSERT_TRUE(Click(L"#popup-menu-stop-service"));
    // Four in all: the question about /usr/bin/a comes first, then one warning for each of the
    // three refused clicks. The loop below therefore starts at 1.
    const auto seen = Notifications(4);
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(seen[i].summary, "Warning!");
        EXPECT_EQ(seen[i].body, "Only an administrator of this computer can turn off or lower this protection.");
        // An id of 0 means a new notification. A warning that replaced the question would take the
        // user's way to answer it off the desktop.
        EXPECT_EQ(seen[i].replacesId, 0u);
    }
    EXPECT_EQ(logger_->Count(3000, L"refused: refused"), 3u);
    EXPECT_EQ(logger_->Count(4000, L""), 0u);
    // The question stays for another answer.
    EXPECT_TRUE(Visible(Rule));
}

// Gaming mode holds back every user's balloons: switching it on from the menu is an administrator's, and a refusal
// is a notification of its own while the item stays off.
TEST_F(PopUpsTest, ARefusedGamingModeIsToldByANotificationAndTheItemStaysOff) {
    fake_->Reply<IRpcGamingMode::Method::Initialized>(true);
    fake_->Reply<IRpcGamingMode::Method::Enabled>(false);
    Open();
    fake_->Fail<IRpcGamingMode::Method::Enable>(RCF::RcfError_AccessDenied, "needs an administrator");
    ASSERT_TRUE(Click(L"#popup-menu-gaming-mode"));
    // The request to switch on did go out, so the unchecked item further down reflects the
    // service's refusal and not a click that was lost.
    EXPECT_EQ((CallArguments<IRpcGamingMode::Method::Enable>()), (std::vector<std::tuple<bool>>{{true}}));
    const auto seen = Notifications(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].summary, "Warning!");
    EXPECT_EQ(seen[0].body, "Only an administrator of this computer can turn off or lower this protection.");
    EXPECT_FALSE(MenuItem(L"#popup-menu-gaming-mode")->IsChecked());
    EXPECT_EQ(logger_->Count(3000, L"needs an administrator"), 1u);
    EXPECT_EQ(logger_->Count(4000, L""), 0u);
}

// The update offer.
class UpdatePopUpTest : public PopUpsTest {
  protected:
    // A loopback port that takes connections (the offer page is reachable) or none.
    int Listen() {
        // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname
        // reads it back. That lets tests run side by side without agreeing on a port. No accept is
        // needed: the kernel completes connections to a listening socket by itself, up to the
        // backlog.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        // An in and out value: it has to hold the buffer's size before getsockname is called.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    void TearDown() override {
        // -1 means there is nothing to close. A test that closes the listener itself has to set it
        // back to -1, or this would close a descriptor number that may by then belong to something
        // else.
        if (listener_ >= 0) ::close(listener_);
        PopUpsTest::TearDown();
    }
    void NewVersion(bool forced) {
        Emit<CorvaneServiceKernel::IRpcApplicationUpdaterSignal::Method::NewVersionAvailable>(
            std::vector<CorvaneServiceKernel::InstallerComponent>(), std::wstring(L"x"), forced);
    }
    std::wstring Link() { return Find(L"UpdateContent.htm", L"#update-content-link")->GetAttribute("href"); }

    int listener_ = -1;
};

TEST_F(UpdatePopUpTest, ForcedUpdatesStartTheInstallerAtMostHourlyAndShowNothing) {
    const auto clock = boost::make_shared<CorvaneTestSupport::TestClock>();
    CorvaneTray::Presenter::Update::SetClockForTesting(clock);
    Open();
    NewVersion(true);
    // The hour runs from the last start: 0 minutes starts, 59 is skipped, and 60 starts again. The
    // skipped try does not restart the hour, or the third call, one minute later, would be skipped
    // too. That gives two starts and one skip.
    clock->Advance(std::chrono::minutes(59));
    NewVersion(true);
    clock->Advance(std::chrono::minutes(1));
    NewVersion(true);
    EXPECT_EQ(logger_->Count(2000, L"starting force update"), 2u);
    EXPECT_EQ(logger_->Count(2000, L"skipping force update"), 1u);
    // No updater is installed here: each start failed, and still counted.
    EXPECT_EQ(logger_->Count(2000, L"starting application update"), 2u);
    EXPECT_FALSE(Visible(Offer));
}

TEST_F(UpdatePopUpTest, TheOfferShowsOnlyWhenItsPageIsReachableWithItsValuesEncoded) {
    // The XML reader turns a&amp;b #c into a&b #c, and the link has to carry it as a%26b%20%23c.
    // Left unencoded, the & would begin a new parameter and the # would cut off the rest of the
    // query as a fragment.
    CorvaneTestSupport::WriteFile(CorvaneUpdaterKernel::PartnerParametersReader::FilePath(),
                                  R"(<settings><value name="partner" data="a&amp;b #c"/></settings>)");
    const int port = Listen();
    const std::string site = "http://127.0.0.1:" + std::to_string(port) + "/";
    const CorvaneTestSupport::ScopedEnvironment reachable("CORVANE_MAKER_SITE", site);
    Open();
    NewVersion(false);
    ASSERT_TRUE(Visible(Offer));
    const std::wstring expected = StringHelper::ToWide(site) +
                                  L"external/update_popup/update.php?culture=en&product_version=" +
                                  CorvaneTray::Presenter::UpdateUrl::Encode(CORVANE_VERSION_TEXT) +
                                  L"&utm_source=a%26b%20%23c&utm_medium=med0001&utm_campaign=cam00001";
    EXPECT_EQ(Link(), expected);
    EXPECT_TRUE(driver_->GetWindowState(Window(Offer)).topMost);
    // The update button asks for the installer; its start fails here, so the offer stays.
    ASSERT_TRUE(ClickOn(L"UpdateContent.htm", L"#update-content-update"));
    EXPECT_EQ(logger_->Count(2000, L"starting application update"), 1u);
    EXPECT_TRUE(Visible(Offer));
    // The content page's own action event asks the same.
    EXPECT_TRUE(driver_->Activate(Find(L"UpdateContent.htm", L"#update-content-link")));
    RunUntilIdle();
    // The count runs from the start of the case: one from the button and one from the link's
    // activation.
    EXPECT_EQ(logger_->Count(2000, L"starting application update"), 2u);
    ASSERT_TRUE(ClickOn(Offer, L"#update-close"));
    EXPECT_FALSE(Visible(Offer));

    ::close(listener_);
    // Keeps TearDown from closing the descriptor a second time. With the port closed, the next
    // offer finds its page unreachable.
    listener_ = -1;
    NewVersion(false);
    EXPECT_FALSE(Visible(Offer));
    // The line is logged for the unreachable offer as well, so it counts the attempts to show and
    // not the offers seen.
    EXPECT_EQ(logger_->Count(2000, L"show update"), 2u);
}

TEST_F(UpdatePopUpTest, TheOffersNotificationCarriesAnUpdateActionThatStartsTheUpdateAsTheButtonDoes) {
    const int port = Listen();
    const CorvaneTestSupport::ScopedEnvironment reachable("CORVANE_MAKER_SITE",
                                                          "http://127.0.0.1:" + std::to_string(port) + "/");
    Open();
    NewVersion(false);
    ASSERT_TRUE(Visible(Offer));
    const auto seen = Notifications(1);
    ASSERT_EQ(seen.size(), 1u);
    // Without the browser view too: the action does not need the pop-up's own page.
    const std::vector<std::string>& actions = seen[0].actions;
    // The list is flat and holds pairs, an action's id followed by its label. The entry after
    // "update" is therefore its label, and the check below makes sure there is one before it is
    // read.
    const auto update = std::find(actions.begin(), actions.end(), "update");
    ASSERT_NE(update, actions.end());
    ASSERT_LT(update + 1, actions.end());
    EXPECT_EQ(*(update + 1), "Update");
    // The details action belongs to the tray's browser view, which this fixture does not switch
    // on.
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "details"), 0);
    // Pressed: the installer is asked for as the page's button asks it (no updater here, so the start fails and
    // the offer stays for another try).
    server_->Invoke(seen[0].id, "update");
    ASSERT_TRUE(RunUntil([&] { return logger_->Count(2000, L"starting application update") == 1u; }));
    EXPECT_EQ(logger_->Count(4000, L"updater is not installed"), 1u);
    EXPECT_TRUE(Visible(Offer));
}

TEST_F(UpdatePopUpTest, TheServiceIsAskedOnEveryStartAndItsAnswerIsShown) {
    const int port = Listen();
    const CorvaneTestSupport::ScopedEnvironment reachable("CORVANE_MAKER_SITE",
                                                          "http://127.0.0.1:" + std::to_string(port) + "/");
    // The reply is set before Open because the question is asked while the tray starts. No signal
    // is sent in this case, so the visible offer can only come from this answer.
    fake_->On<IRpcApplicationUpdater::Method::IsNewVersionAvailable>(
        [](std::vector<CorvaneServiceKernel::InstallerComponent>& components, std::wstring&, bool& forced) {
            CorvaneServiceKernel::InstallerComponent installer;
            installer.InstalledVersion = L"11.0";
            installer.AvailableVersion = L"11.1";
            components.push_back(installer);
            forced = false;
            return true;
        });
    Open();
    EXPECT_TRUE(Visible(Offer));
    EXPECT_EQ(logger_->Count(2000, L"installed version=11.0. candidat_version=11.1. update popup url="), 1u);
    EXPECT_EQ(logger_->Count(2000, L"new version available. forced=0"), 1u);
}

}  // namespace
}  // namespace CorvaneTrayTests

namespace CorvaneTrayTests {
namespace {

// The tray's own browser view: each pop-up's notification offers its whole content there.
class TrayBrowserViewTest : public PopUpsTest {
  protected:
    void SetUp() override {
        // Set before the base set-up so that the tray finds it when it starts, and taken back only
        // after the base teardown has ended the tray.
        view_ = std::make_unique<CorvaneTestSupport::ScopedEnvironment>("CORVANE_TRAY_BROWSER_VIEW", "127.0.0.1:0");
        PopUpsTest::SetUp();
    }
    void TearDown() override {
        PopUpsTest::TearDown();
        view_.reset();
    }
    std::unique_ptr<CorvaneTestSupport::ScopedEnvironment> view_;
};

TEST_F(TrayBrowserViewTest, DetailsOpensTheViewThroughAPrivateLaunchFileAndTheTokenIsOnNoCommandLine) {
    Counts(1, 0, 0);
    Open();
    CleanDone();
    const auto seen = Notifications(1);
    ASSERT_EQ(seen.size(), 1u);
    // Keeps the unsigned subtraction below from wrapping on a short list. The last two entries are
    // the last action's id and label, so size - 2 is that action's id.
    ASSERT_GE(seen[0].actions.size(), 2u);
    EXPECT_EQ(seen[0].actions[seen[0].actions.size() - 2], "details");

    // Not running yet: nothing is opened.
    server_->Invoke(seen[0].id, "details");
    // The condition is never true, so the loop runs for the full 300 ms. This gives the action
    // time to arrive before the test claims that nothing was opened.
    driver_->RunUntil([] { return false; }, 300ms);
    EXPECT_TRUE(shell_->opened.empty());
    const boost::filesystem::path folder = SystemHelper::SessionLock::Folder();
    const std::string address = "http://127.0.0.1:4711/#token=" + std::string(64, 'a');
    // The file name carries this process's id, since the tray's code runs inside the test process.
    // Once the file is there, the same action that did nothing before opens the view.
    CorvaneTestSupport::WriteFile(folder / ("browser-view-" + std::to_string(::getpid())), address + "\n");
    server_->Invoke(seen[0].id, "details");
    ASSERT_TRUE(RunUntil([&] { return !shell_->opened.empty(); }));
    ASSERT_EQ(shell_->opened.size(), 1u);
    const boost::filesystem::path launch = shell_->opened[0];
    EXPECT_EQ(launch.parent_path(), folder);
    // What is opened becomes an argument of the opener, and other users can often read the
    // arguments of a process. So the path must not show the token, which belongs in the file.
    EXPECT_EQ(shell_->opened[0].find("token"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(::stat(launch.c_str(), &status), 0);
    // The mask drops the file type bits that stat also returns. 0600 means that only the owner can
    // read or write the file holding the token.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_NE(CorvaneTestSupport::ReadFile(launch).find("url=" + address), std::string::npos);
    // The pop-up stays as it was.
    EXPECT_TRUE(Visible(Blocked));
}

TEST(TrayBrowserViewSetting, TheDesktopsInheritedSettingIsDroppedAndTheTraysBecomesThePageLibrarys) {
    {
        const CorvaneTestSupport::ScopedEnvironment desktop("CORVANE_BROWSER_VIEW", "127.0.0.1:8080");
        // nullopt stands for a variable that is not set. Even with no view for the tray, the
        // inherited setting has to go, or the tray would try to serve its pages on the desktop's
        // address.
        const CorvaneTestSupport::ScopedEnvironment tray("CORVANE_TRAY_BROWSER_VIEW", std::nullopt);
        EXPECT_FALSE(CorvaneTray::Main::UseOwnBrowserView());
        EXPECT_EQ(std::getenv("CORVANE_BROWSER_VIEW"), nullptr);
    }
    {
        const CorvaneTestSupport::ScopedEnvironment desktop("CORVANE_BROWSER_VIEW", "127.0.0.1:8080");
        const CorvaneTestSupport::ScopedEnvironment tray("CORVANE_TRAY_BROWSER_VIEW", "127.0.0.1:0");
        EXPECT_TRUE(CorvaneTray::Main::UseOwnBrowserView());
        EXPECT_EQ(std::string(std::getenv("CORVANE_BROWSER_VIEW")), "127.0.0.1:0");
    }
}

}  // namespace
}  // namespace CorvaneTrayTests
