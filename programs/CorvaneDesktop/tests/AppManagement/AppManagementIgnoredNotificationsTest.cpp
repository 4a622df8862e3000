// The ignored notifications under application management, its view and its presenter, on the whole page tree
// against the fake service.

#include "PageTree.h"

#include "CorvaneDesktop/Shell/IAppManagementCoordinator.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

const wchar_t* const Ignored = L"AppManagementIgnoredNotifications";
const wchar_t* const Remove = L"#app-management-ignored-notifications-remove";

// The rows in their order: kind and element name.
const std::vector<std::pair<int, std::wstring>> IgnoredRows = {
    {0, L"software-update"},
    {1, L"no-definitions"},
    {2, L"definitions-out-of-date"},
    {3, L"automatic-definitions-update-disabled"},
    {4, L"real-time-protection-disabled"},
    {5, L"email-protection-disabled"},
    {8, L"system-scan-old"},
};

// The fake service answers from ignored_, which each test fills before OpenPage. A later edit of
// the map reaches the page only when Changed() reports it, which is how the tests tell "asked for"
// from "done".
class AppManagementIgnoredNotificationsTest : public PageTree {
  protected:
    void SetUp() override {
        PageTree::SetUp();
        // The map is read at the time of each question, so a test need not script the service
        // again after an edit. A kind never set is answered false.
        fake_->On<IRpcNotificationCenter::Method::Ignored>(
            [this](NotificationType::Enum& type) { return ignored_[type]; });
    }
    // The tree connected and the page in front, reached from application management.
    void OpenPage() {
        // An ASSERT that fails in a helper ends the helper only; the test that called it runs on
        // with the failure recorded.
        Open();
        ASSERT_TRUE(Click(L"Features", L"#features-show-app"));
        ASSERT_TRUE(Click(L"AppManagement", L"#app-management-manage-ignored-notifications"));
        ASSERT_TRUE(IsShown(Ignored));
    }
    std::wstring Row(const std::wstring& name) { return L"#app-management-ignored-notifications-" + name; }
    // The rows a user sees, blank-separated, "*" after a checked one.
    std::string ShownRows() {
        // Gives for example "no-definitions* system-scan-old" when kinds 1 and 8 are shown and the
        // first is checked. The order is that of IgnoredRows, and an empty string means that no
        // row is shown.
        std::string shown;
        for (const auto& row : IgnoredRows) {
            const auto box = Element(Ignored, Row(row.second));
            if (!driver_->IsShown(box)) {
                // A hidden row must not stay checked, or the user could remove a kind without
                // seeing it; each call checks this as well.
                EXPECT_FALSE(box->IsChecked()) << StringHelper::ToNarrow(row.second);
                continue;
            }
            shown += (shown.empty() ? "" : " ") + StringHelper::ToNarrow(row.second) + (box->IsChecked() ? "*" : "");
        }
        return shown;
    }
    bool RemoveEnabled() { return !Element(Ignored, Remove)->IsDisabled(); }
    // The service reports a change.
    void Changed() {
        // Cleared first, so that what is counted afterwards was caused by this change and not by
        // opening the page.
        fake_->ClearRecords();
        Emit<IRpcNotificationCenterSignal::Method::Changed>();
    }
    // One text per call, the kind before the colon and the second argument after it: "8:0" is kind
    // 8 with 0.
    std::vector<std::string> Actions() {
        std::vector<std::string> sent;
        for (const auto& call : ArgumentsOf<IRpcNotificationCenter::Method::Action>())
            sent.push_back(std::to_string(std::get<0>(call)) + ":" + std::to_string(std::get<1>(call)));
        return sent;
    }
    // The remove button, then the confirmation's answer.
    void RemoveAnswering(const wchar_t* button) {
        // The records are cleared between the question and the answer, so Actions() afterwards
        // holds only what the answer sent.
        ASSERT_TRUE(Click(Ignored, Remove));
        ASSERT_EQ(ShownLightBox(), "MessageBox");
        fake_->ClearRecords();
        ASSERT_TRUE(Click(L"MessageBox", button));
    }

    std::map<int, bool> ignored_;
};

TEST_F(AppManagementIgnoredNotificationsTest, WithNothingIgnoredEveryRowIsHiddenAndRemoveDisabled) {
    // The service does ignore kind 10, but the page has no row for it, so the list must still
    // count as empty.
    ignored_[10] = true;
    OpenPage();
    EXPECT_EQ(ShownRows(), "");
    EXPECT_FALSE(RemoveEnabled());
    // Each row asked once, in order; kind 10 never.
    std::vector<int> asked;
    for (const auto& call : ArgumentsOf<IRpcNotificationCenter::Method::Ignored>()) asked.push_back(std::get<0>(call));
    // The page may have asked more than once while it opened, so the last seven questions are
    // compared: one full pass over the rows.
    ASSERT_GE(asked.size(), 7u);
    EXPECT_EQ(std::vector<int>(asked.end() - 7, asked.end()), (std::vector<int>{0, 1, 2, 3, 4, 5, 8}));
    for (const int kind : asked) EXPECT_NE(kind, 10);
}

// Once the service has answered that no kind is ignored, the list says it is empty; a kind ignored takes the words
// away, and its removal brings them back.
TEST_F(AppManagementIgnoredNotificationsTest, AListWithNothingIgnoredSaysSo) {
    // The element is looked up anew at each call, so the answer is the one after the latest
    // change.
    const auto empty = [this] {
        return driver_->IsShown(Element(Ignored, L"#app-management-ignored-notifications-empty"));
    };
    OpenPage();
    EXPECT_TRUE(empty());
    EXPECT_EQ(driver_->VisibleText(Element(Ignored, L"#app-management-ignored-notifications-empty")),
              L"No notification is ignored: the notification center shows every kind.");
    // The map alone moves nothing on the page; the signal in Changed() makes it ask again.
    ignored_[8] = true;
    Changed();
    EXPECT_EQ(ShownRows(), "system-scan-old");
    EXPECT_FALSE(empty());
    ignored_[8] = false;
    Changed();
    EXPECT_TRUE(empty());
}

TEST_F(AppManagementIgnoredNotificationsTest, CheckingARowEnablesRemoveAndUncheckingTheLastDisablesIt) {
    ignored_[1] = ignored_[4] = ignored_[8] = true;
    OpenPage();
    EXPECT_EQ(ShownRows(), "no-definitions real-time-protection-disabled system-scan-old");
    ASSERT_TRUE(Click(Ignored, Row(L"real-time-protection-disabled")));
    EXPECT_TRUE(RemoveEnabled());
    // Two rows are checked and the first is unchecked again: remove must stay enabled, since it
    // depends on whether a row is still checked and not on the last click.
    ASSERT_TRUE(Click(Ignored, Row(L"system-scan-old")));
    ASSERT_TRUE(Click(Ignored, Row(L"real-time-protection-disabled")));
    EXPECT_TRUE(RemoveEnabled());
    ASSERT_TRUE(Click(Ignored, Row(L"system-scan-old")));
    EXPECT_FALSE(RemoveEnabled());
    EXPECT_EQ(ShownRows(), "no-definitions real-time-protection-disabled system-scan-old");
}

TEST_F(AppManagementIgnoredNotificationsTest, YesTakesTheCheckedKindsOffTheListInRowOrderAndTheRowsGoOnTheChange) {
    ignored_[1] = ignored_[4] = ignored_[8] = true;
    OpenPage();
    // Checked from the bottom up, 8 before 1, so that the expected "1:0", "8:0" proves row order
    // and not click order.
    ASSERT_TRUE(Click(Ignored, Row(L"system-scan-old")));
    ASSERT_TRUE(Click(Ignored, Row(L"no-definitions")));
    ASSERT_TRUE(Click(Ignored, Remove));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-title")->GetText(), L"Confirm Deletion");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
              L"Are you sure you want to remove the selected notification(s)? This cannot be undone.");
    fake_->ClearRecords();
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    EXPECT_EQ(Actions(), (std::vector<std::string>{"1:0", "8:0"}));
    // Until the service reports the change the rows stay.
    EXPECT_EQ(ShownRows(), "no-definitions* real-time-protection-disabled system-scan-old*");
    // The fake does not act on the removal, so the test plays the service's part: it takes the
    // kinds off and then reports the change.
    ignored_[1] = ignored_[8] = false;
    Changed();
    EXPECT_EQ(ShownRows(), "real-time-protection-disabled");
    EXPECT_FALSE(RemoveEnabled());
}

TEST_F(AppManagementIgnoredNotificationsTest, NoAnotherPagesQuestionAndAnUnconnectedYesSendNothing) {
    ignored_[4] = true;
    OpenPage();
    ASSERT_TRUE(Click(Ignored, Row(L"real-time-protection-disabled")));
    RemoveAnswering(L"#message-box-right");
    EXPECT_TRUE(Actions().empty());

    // Another page's question answered yes.
    auto& box = Page<CorvaneDesktop::View::IMessageBox>(L"MessageBox");
    // The message box is shared between pages and its action type tells whose question it holds.
    // With a row still checked here, a presenter that ignored the type would send a removal.
    box.SetActionType(CorvaneDesktop::View::IMessageBox::ActionType::RemoveSafeListElements);
    Window().ShowMessageBox();
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    EXPECT_TRUE(Actions().empty());

    // Not connected: nothing sent, nothing told, the row stays checked.
    RemoveAnswering(L"#message-box-left");
    // The yes just given was sent while connected and is the one call counted at the end. The
    // service then stops, so the second yes must add nothing to it.
    fake_->Stop();
    Ping();
    Window().HideAllLightBoxes();
    ASSERT_TRUE(Click(Ignored, Remove));
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    fake_->Start();
    EXPECT_EQ(CountCalls<IRpcNotificationCenter::Method::Action>(), 1u);
    EXPECT_EQ(ShownRows(), "real-time-protection-disabled*");
}

TEST_F(AppManagementIgnoredNotificationsTest, AKindIgnoredWhileShownAppearsUncheckedAndACheckedRowKeepsItsMark) {
    ignored_[4] = true;
    OpenPage();
    ASSERT_TRUE(Click(Ignored, Row(L"real-time-protection-disabled")));
    // Kind 0 gains a row and kind 10 has none, so just one row appears beside the checked one.
    ignored_[0] = ignored_[10] = true;
    Changed();
    EXPECT_EQ(ShownRows(), "software-update real-time-protection-disabled*");
    EXPECT_TRUE(RemoveEnabled());
    // A row that goes loses its mark.
    ignored_[4] = false;
    // Kind 4 goes and comes back in two separate changes. Were its mark kept while hidden, the row
    // would return checked and remove would be enabled.
    Changed();
    ignored_[4] = true;
    Changed();
    EXPECT_EQ(ShownRows(), "software-update real-time-protection-disabled");
    EXPECT_FALSE(RemoveEnabled());
}

TEST_F(AppManagementIgnoredNotificationsTest, BothLinksReturnToApplicationManagement) {
    OpenPage();
    for (const wchar_t* link : {L"app-management", L"back"}) {
        // The first link leaves the page, so each round brings it to the front again before the
        // next link is tried.
        Page<CorvaneDesktop::View::IAppManagementCoordinator>(L"AppManagementCoordinator")
            .ShowAppManagementIgnoredNotifications();
        ASSERT_TRUE(Click(Ignored, Row(link)));
        EXPECT_TRUE(IsShown(L"AppManagement"));
        EXPECT_FALSE(IsShown(Ignored));
    }
}

TEST_F(AppManagementIgnoredNotificationsTest, AFailedQuestionLeavesEveryRowAndAFailedRemovalStopsAtItsRow) {
    ignored_[1] = ignored_[4] = true;
    OpenPage();
    ASSERT_TRUE(Click(Ignored, Row(L"no-definitions")));
    ASSERT_TRUE(Click(Ignored, Row(L"real-time-protection-disabled")));
    // The service no longer ignores kind 1, but the question about it fails. The page cannot know,
    // so it keeps the rows and marks it had instead of taking a failure for "not ignored".
    ignored_[1] = false;
    fake_->Fail<IRpcNotificationCenter::Method::Ignored>(RCF::RcfError_FeatureNotAvailable, "no answers");
    Changed();
    EXPECT_EQ(ShownRows(), "no-definitions* real-time-protection-disabled*");
    EXPECT_EQ(logger_->Count(4000, L"no answers"), 1u);

    fake_->Fail<IRpcNotificationCenter::Method::Action>(RCF::RcfError_FeatureNotAvailable, "no actions");
    RemoveAnswering(L"#message-box-left");
    // Two rows are checked and the call for kind 1 fails, so kind 4 is not tried: one call, not
    // two.
    EXPECT_EQ(CountCalls<IRpcNotificationCenter::Method::Action>(), 1u);
    EXPECT_EQ(logger_->Count(4000, L"no actions"), 1u);
    Ping();
    EXPECT_EQ(ShownLightBox(), "none");
}

}  // namespace
}  // namespace CorvaneDesktopTests
