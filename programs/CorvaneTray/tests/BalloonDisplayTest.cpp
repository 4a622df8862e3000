// How a balloon is shown: as a desktop notification when a server takes them, else on its window alone.

#include "NotificationTestSupport.h"

#include "CorvaneTray/Notifier.h"
#include "MarkupFrame/ITestDriver.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneTrayTests {
namespace {

using namespace std::chrono_literals;
using CorvaneServiceKernel::IRpcApplication;
using CorvaneServiceKernel::IRpcGamingMode;
using CorvaneServiceKernel::IRpcRealTimeProtection;

const std::wstring Page = L"RealTimeProtectionBaloon.htm";

// Plays the service's quarantine signal against the real-time balloon, with a notification server
// present.
class RealTimeNotificationTest : public NotificationTest {
  protected:
    void Detect(const std::wstring& path, const std::wstring& threat = L"EICAR-Test-File") {
        Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(path, threat);
    }
};

// Part of the display's table: Show while idle, Show while up, the server's expiry, Hide.
TEST_F(RealTimeNotificationTest, EachStepOfTheDisplayIsOneCallToTheServer) {
    Open();
    Detect(L"/home/user/a.exe");
    // The size is asserted before an element is read, so a missing notification ends the test
    // instead of reading past the end of the list.
    auto seen = Notifications(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].appName, "Corvane Antivirus");
    EXPECT_NE(seen[0].appIcon.find("corvane-tray-active.svg"), std::string::npos);
    // In the notification protocol a replaced id of 0 asks for a new notification.
    EXPECT_EQ(seen[0].replacesId, 0u);
    EXPECT_EQ(seen[0].summary, "THREAT QUARANTINED!");
    EXPECT_EQ(seen[0].body, "/home/user/a.exe | EICAR-Test-File");
    // In milliseconds: the same 11 seconds that the window stays up when there is no server.
    EXPECT_EQ(seen[0].expireTimeout, 11000);
    // The title is the page's default action: it opens the history.
    EXPECT_EQ(seen[0].actions, (std::vector<std::string>{"default", "THREAT QUARANTINED!"}));
    // The page's window counts as visible while the notification is up, so hiding has to end both.
    EXPECT_TRUE(Visible(Page));

    // Shown again while up: the same notification gets the new texts.
    Detect(L"/home/user/b.exe");
    seen = Notifications(2);
    ASSERT_EQ(seen.size(), 2u);
    // Naming the first id makes the server swap the texts in place instead of stacking a second
    // notification.
    EXPECT_EQ(seen[1].replacesId, seen[0].id);
    EXPECT_EQ(seen[1].body, "/home/user/b.exe | EICAR-Test-File");

    // The server's expiry: idle, window hidden; the next one is a new notification.
    server_->Expire(seen[0].id);
    // The expiry reaches the tray through its loop, so the loop runs until the window is gone. The
    // next detection must find the balloon idle, or it would replace instead of starting anew.
    ASSERT_TRUE(RunUntil([&] { return !Visible(Page); }));
    Detect(L"/home/user/c.exe");
    seen = Notifications(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].replacesId, 0u);
    EXPECT_NE(seen[2].id, seen[0].id);

    // Hide (the service's Close): the notification is closed and the window hidden.
    Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::Close>();
    EXPECT_TRUE(server_->WaitForCloses(1, 5s));
    // The third notification's id stands alone in the list: the first one, ended by the server's
    // expiry, was not closed a second time by the tray.
    EXPECT_EQ(server_->Closes(), (std::vector<std::uint32_t>{seen[2].id}));
    EXPECT_FALSE(Visible(Page));
    // Its answering NotificationClosed changes nothing, and a later Hide sends nothing.
    Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::Close>();
    // The count is still the one close from before.
    EXPECT_EQ(server_->Closes().size(), 1u);
}

// Two balloons up together keep separate ids, so neither replaces the other. The second half
// builds a display by hand to reach the edge case of a zero display time.
TEST_F(RealTimeNotificationTest, TwoBalloonsAreTwoNotificationsAndADisplayOfNoTimeIsClosedAtOnce) {
    Open();
    Detect(L"/home/user/a.exe");
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ScanFailed>(
        CorvaneAntiMalwareEngine::ScanAction::QuarMove, std::wstring(L"/home/user/b.exe"), std::wstring(L"x"));
    const auto seen = Notifications(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].id, seen[1].id);
    EXPECT_EQ(seen[1].summary, "Failed to quarantine");
    // The display time belongs to the balloon: 6000 here against 11000 for a quarantined threat.
    EXPECT_EQ(seen[1].expireTimeout, 6000);

    // Made directly on the window of a page that is not showing, with 0 ms, so no presenter takes
    // part in what follows.
    CorvaneTray::BalloonDisplay zero(Window(L"ScanStartedBaloon.htm"), 0ms);
    zero.Show();
    const auto after = Notifications(3);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(server_->WaitForCloses(1, 5s));
    // The notification is still sent and then closed by its own id; the two balloons before it
    // stay untouched.
    EXPECT_EQ(server_->Closes(), (std::vector<std::uint32_t>{after[2].id}));
    EXPECT_FALSE(zero.Up());
    EXPECT_FALSE(Visible(L"ScanStartedBaloon.htm"));
}

// Follows one notification through its three answers: a key that is no action, the default action,
// and the person's dismissal.
TEST_F(RealTimeNotificationTest, AnActionClicksItsElementAndADismissalActsAsTheClose) {
    Open();
    Detect(L"/home/user/a.exe");
    const auto seen = Notifications(1);
    ASSERT_EQ(seen.size(), 1u);
    // A key naming no action element of the page is dropped.
    server_->Invoke(seen[0].id, "real-time-protection-baloon-path");
    // The default action stands for a click on the title, which starts the desktop with the
    // history switch and asks the service for the page. One ShowPage call in total shows that the
    // key before it did nothing.
    server_->Invoke(seen[0].id, "default");
    EXPECT_TRUE(RunUntil([&] { return CountCalls<IRpcApplication::Method::ShowPage>() == 1; }));
    EXPECT_EQ(DesktopStarts(1, 20s), (std::vector<std::string>{"start:--show-rtp-history"}));
    // Gives a second start 300 ms to turn up; the list must still hold one entry.
    EXPECT_EQ(DesktopStarts(2, 300ms).size(), 1u);
    // Using the action does not take the balloon down.
    EXPECT_TRUE(Visible(Page));
    server_->Dismiss(seen[0].id);
    ASSERT_TRUE(RunUntil([&] { return !Visible(Page); }));
    // The server has already removed a dismissed notification, so the tray hides its window
    // without sending a close.
    EXPECT_TRUE(server_->Closes().empty());
}

// What the person reads on a session with a notification server: the announcement, then in its place the scan's
// stop with what it covered, never a plain end.
TEST_F(RealTimeNotificationTest, AnAnnouncedScanThatIsStoppedIsToldInTheSameNotification) {
    // The fake history answers with the id it was asked for and a stopped scan of 1200 files, the
    // number the second notification's body must carry.
    fake_->On<CorvaneServiceKernel::IRpcScannerHistory::Method::QueryReport>(
        [](std::uint64_t& id, CorvaneServiceKernel::ScannerHistoryReport& report) {
            report.Id = id;
            report.End = CorvaneServiceKernel::ScannerHistoryReport::Stopped;
            report.FilesScanned = 1200;
        });
    Open();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(CorvaneCommon::ScanMode::Automatic,
                                                                       CorvaneCommon::ScanType::Full);
    auto seen = Notifications(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].summary, "Full scan started");
    EXPECT_EQ(seen[0].body, "Corvane Antivirus is scanning your computer.");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStopped>(std::uint64_t{3});
    seen = Notifications(2);
    ASSERT_EQ(seen.size(), 2u);
    // The stop arrives while the announcement is still up, so it takes over that notification's
    // id.
    EXPECT_EQ(seen[1].replacesId, seen[0].id);
    EXPECT_EQ(seen[1].summary, "Scan stopped");
    EXPECT_EQ(seen[1].body, "The scan was stopped before its end: 1200 files were scanned; the rest was not scanned.");
}

TEST_F(RealTimeNotificationTest, GamingModeSendsNothing) {
    // The reply is set before Open, so the tray starts with gaming mode already on.
    fake_->Reply<IRpcGamingMode::Method::Enabled>(true);
    Open();
    Detect(L"/home/user/a.exe");
    // Off and on again with no detection in between: the detection dropped earlier must not come
    // up when the mode ends.
    Emit<CorvaneServiceKernel::IRpcGamingModeSignal::Method::Enabled>(false);
    Emit<CorvaneServiceKernel::IRpcGamingModeSignal::Method::Enabled>(true);
    Detect(L"/home/user/b.exe");
    // The expected result is a timeout: 300 ms pass without a notification.
    EXPECT_FALSE(server_->WaitForNotifications(1, 300ms));
    EXPECT_FALSE(Visible(Page));
}

// A server that can show a body but offers neither markup nor actions. The capabilities are set in
// the constructor, so they stand before a test calls Open.
class PlainServerTest : public NotificationTest {
  protected:
    PlainServerTest() { capabilities_ = {"body"}; }
};

TEST_F(PlainServerTest, TheBodyOfAServerWithoutMarkupIsSentAsItIsAndAByteThatIsNotUtf8StillGivesItsNotification) {
    Open();
    // An empty threat name leaves the path alone on the line, without the separator.
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(std::wstring(L"/tmp/a<b>&.txt"),
                                                                                        std::wstring());
    // Takes the first balloon down, so the second detection starts from idle.
    Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::Close>();
    // The byte FF never occurs in valid UTF-8, yet a Linux file name may hold it. Strings on the
    // bus must be valid UTF-8, so the body carries the replacement character, bytes EF BF BD, in
    // its place.
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(
        StringHelper::ToWide("/tmp/caf\xFF.txt"), std::wstring(L"x"));
    const auto seen = Notifications(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, "/tmp/a<b>&.txt");
    // The title is left out as an action because this server does not list that capability.
    EXPECT_TRUE(seen[0].actions.empty());
    EXPECT_EQ(seen[1].body, "/tmp/caf\xEF\xBF\xBD.txt | x");
    // The page keeps the lossless text.
    EXPECT_EQ(StringHelper::ToNarrow(Text(Page, L"#real-time-protection-baloon-path")), "/tmp/caf\xFF.txt | x");
}

TEST_F(RealTimeNotificationTest, AServerWithMarkupGetsThePathEscaped) {
    Open();
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(std::wstring(L"/tmp/a<b>&.txt"),
                                                                                        std::wstring());
    const auto seen = Notifications(1);
    ASSERT_EQ(seen.size(), 1u);
    // The same path as in the plain case, but here a bare < or & would be read as markup, so the
    // three special characters arrive as entities.
    EXPECT_EQ(seen[0].body, "/tmp/a&lt;b&gt;&amp;.txt");
}

// Without a server: the window alone, on the test's clock.
class WindowAloneTest : public BalloonTest {};

// Four runs of one window: the plain display time, a resting cursor, a second Show while up, and
// the close button. The clock moves when the test advances it, so the limits can be checked to the
// millisecond.
TEST_F(WindowAloneTest, TheWindowStaysItsDisplayTimeAndOneCursorCheckLongerWhileTheCursorRestsAndHidesAtOnce) {
    Open();
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(
        std::wstring(L"/home/user/a.exe"), std::wstring(L"x"));
    // Lets the display take in the event before its time is advanced.
    clock_->Settle();
    ASSERT_TRUE(Visible(Page));
    const MarkupFrame::WindowState placed = driver_->GetWindowState(Window(Page));
    ASSERT_FALSE(placed.positions.empty());
    EXPECT_EQ(placed.positions.back().insertAfter, MarkupFrame::WindowPosition::TopMost);
    // The window's lower right corner must lie at 1920, 1040.
    EXPECT_EQ(placed.rect.right, 1920);
    EXPECT_EQ(placed.rect.bottom, 1040);

    // 10000 + 999 ms still shows the window and one more millisecond hides it, so the whole time
    // is 11000 ms.
    clock_->Advance(10000ms);
    EXPECT_TRUE(Visible(Page));
    clock_->Advance(999ms);
    EXPECT_TRUE(Visible(Page));
    clock_->Advance(1ms);
    EXPECT_FALSE(Visible(Page));

    // The cursor on it: one more check per second while it stays.
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(
        std::wstring(L"/home/user/b.exe"), std::wstring(L"x"));
    clock_->Settle();
    // Ten pixels inside the rectangle of the first showing; this counts on the second showing
    // being placed at the same spot.
    driver_->SetCursorPosition({placed.rect.left + 10, placed.rect.top + 10});
    // At 11000 ms, where the first run ended, the resting cursor keeps the window up.
    clock_->Advance(10000ms);
    clock_->Advance(1000ms);
    EXPECT_TRUE(Visible(Page));
    // The cursor leaves after 11000 ms. The window is still up at 12000 and gone at 13000, so
    // leaving does not hide it at the very next second.
    driver_->SetCursorPosition({0, 0});
    clock_->Advance(1000ms);
    EXPECT_TRUE(Visible(Page));
    clock_->Advance(1000ms);
    EXPECT_FALSE(Visible(Page));

    // A second Show while up: one display time more after the current one.
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(
        std::wstring(L"/home/user/c.exe"), std::wstring(L"x"));
    clock_->Settle();
    clock_->Advance(5000ms);
    // Comes 5000 ms into the first display. The times add up instead of restarting: the window
    // goes at 5000 + 5000 + 1000 + 10000 + 999 + 1 = 22000 ms, twice 11000, and not at 5000 +
    // 11000 = 16000.
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(
        std::wstring(L"/home/user/d.exe"), std::wstring(L"x"));
    clock_->Advance(5000ms);
    clock_->Advance(1000ms);
    EXPECT_TRUE(Visible(Page));
    // The new texts are on the page at once, although the added time begins later.
    EXPECT_EQ(Text(Page, L"#real-time-protection-baloon-path"), L"/home/user/d.exe | x");
    clock_->Advance(10000ms);
    EXPECT_TRUE(Visible(Page));
    clock_->Advance(999ms);
    EXPECT_TRUE(Visible(Page));
    clock_->Advance(1ms);
    EXPECT_FALSE(Visible(Page));

    // Hide: at once.
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(
        std::wstring(L"/home/user/e.exe"), std::wstring(L"x"));
    clock_->Settle();
    ASSERT_TRUE(Visible(Page));
    ASSERT_TRUE(ClickOn(Page, L"#real-time-protection-baloon-close"));
    // No clock step lies between the click and this check, so the close button does not wait for
    // the display time.
    EXPECT_FALSE(Visible(Page));
}

}  // namespace
}  // namespace CorvaneTrayTests
