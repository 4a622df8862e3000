// The notification center's list, its view and its presenter, on the whole page tree against the fake service.

#include "LoopbackPort.h"
#include "PageTree.h"

#include "CorvaneDesktop/Notifications/NotificationCenterPresenter.h"
#include "CorvaneDesktop/Notifications/NotificationCenterView.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Shell/FeaturesView.h"
#include "CorvaneServiceKernel/IRpcNotice.h"
#include "CorvaneServiceKernel/IRpcPromo.h"
#include "CorvaneServiceKernel/IRpcReset.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

// Plays the service's notification state to the list and checks the rows drawn, the questions
// asked, the actions sent and the pages opened. The fixture's fields are the state: the fake's
// handlers read them when a call arrives, so a test changes a field and then triggers a refresh,
// either by an event or by UpdateList(). What the list did is read back from the fake's records,
// which a test clears first when only the next step matters. Kinds and actions appear as numbers,
// so "8:2" is action 2 on an old system scan.
const wchar_t* const List = L"NotificationCenter";

// The rows in their order: kind and element name.
const std::vector<std::pair<NotificationType::Enum, std::wstring>> Rows = {
    {NotificationType::SoftwareUpdateAvailable, L"software-update-available"},
    {NotificationType::NoDefinitions, L"no-definitions"},
    {NotificationType::DefinitionsOutOfDate, L"definitions-out-of-date"},
    {NotificationType::AutomaticDefinitionsUpdateDisabled, L"automatic-definitions-update-disabled"},
    {NotificationType::RealTimeProtectionDisabled, L"real-time-protection-disabled"},
    {NotificationType::EmailProtectionDisabled, L"email-protection-disabled"},
    {NotificationType::SystemScanOld, L"system-scan-old"},
    {NotificationType::Promo, L"promo"},
    {NotificationType::Notice, L"notice"},
    {NotificationType::ScanEngineFailed, L"scan-engine-failed"},
};

// What the service holds of one kind.
struct Kind {
    // The order matters, as the tests fill this by position: {true, false, true, false} is actual
    // and ignored. A kind no test has set is false throughout, which means no row.
    bool actual = false, postponed = false, ignored = false, dismissed = false;
};

// Keeps the service's state in plain fields, with nothing derived from anything else: making a
// kind actual does not raise the counts, so a test that wants the list instead of the empty
// message sets countIncludingPostponed_ as well.
class NotificationCenterListTest : public PageTree {
  protected:
    void SetUp() override {
        PageTree::SetUp();
        // Turns one flag of Kind into a handler that looks the flag up by the kind asked about.
        // The lookup happens at each call, so later changes to kinds_ take effect without
        // registering again; an unknown kind is inserted with its flags false.
        const auto answer = [this](bool Kind::*field) {
            return [this, field](NotificationType::Enum& type) { return kinds_[type].*field; };
        };
        fake_->On<IRpcNotificationCenter::Method::Actual>(answer(&Kind::actual));
        fake_->On<IRpcNotificationCenter::Method::Postponed>(answer(&Kind::postponed));
        fake_->On<IRpcNotificationCenter::Method::Ignored>(answer(&Kind::ignored));
        fake_->On<IRpcNotificationCenter::Method::Dismissed>(answer(&Kind::dismissed));
        fake_->On<IRpcNotificationCenter::Method::ActualNotificationsCountIncludePostponed>(
            [this] { return countIncludingPostponed_; });
        fake_->On<IRpcNotificationCenter::Method::ActualNotificationsCount>([this] { return count_; });
        // Held as a number and cast here, so the tests can write a state straight into their case
        // tables.
        fake_->On<IRpcScanner::Method::CurrentState>(
            [this] { return static_cast<CorvaneScanner::State::Enum>(scannerState_); });
        // The result says whether there is a current promotion, judged by its address alone. The
        // promotion is copied out either way, so a caller that ignored a false result would still
        // receive the old title.
        fake_->On<IRpcPromo::Method::CurrentPromo>([this](Promo& promo) {
            promo = promo_;
            return !promo_.DetailUrl.empty();
        });
        // Same rule as for the promotion: a notice without an address counts as none.
        fake_->On<IRpcNotice::Method::CurrentNotice>([this](Notice& notice) {
            notice = notice_;
            return !notice_.DetailUrl.empty();
        });
    }

    // The tree, the notification center in front and the list in it.
    void OpenList() {
        // Whatever the first refresh should find has to be set before this call; a change made
        // later needs an event or UpdateList() to reach the rows.
        Open();
        ASSERT_TRUE(Click(L"Features", L"#features-show-notification-center"));
        ASSERT_TRUE(IsShown(List));
    }
    // The list's refresh alone (the dashboard and the main window ask the same service on its events).
    void UpdateList() {
        // Cleared right before the refresh, so Questions() and CountCalls() afterwards cover this
        // one refresh and nothing from opening the tree.
        fake_->ClearRecords();
        CorvaneDesktop::Presenter::NotificationCenter::Live()->Update();
        RunUntilIdle();
    }
    // Callers also pass a row name with a suffix: "promo-learn-more" becomes
    // "#notification-center-promo-learn-more", the row's link.
    std::wstring Row(const std::wstring& name) { return L"#notification-center-" + name; }
    // The rows the user sees, blank-separated.
    std::string ShownRows() {
        // The names come in the order of the Rows table, not in an order read from the page, so
        // this tells which rows are drawn but not how they are arranged.
        std::string shown;
        for (const auto& row : Rows)
            if (Drawn(List, Row(row.second))) shown += (shown.empty() ? "" : " ") + StringHelper::ToNarrow(row.second);
        return shown;
    }
    // The questions about single kinds the service received, "<method>:<kind>", oldest first.
    std::vector<std::string> Questions() {
        using Center = IRpcNotificationCenter::Method;
        static const std::map<int, std::string> questions = {{Center::Actual::id, "Actual"},
                                                             {Center::Postponed::id, "Postponed"},
                                                             {Center::Ignored::id, "Ignored"},
                                                             {Center::Dismissed::id, "Dismissed"}};
        std::vector<std::string> asked;
        // Records are the outer loop, which keeps the questions in the order they arrived; looping
        // over the methods first would group them by method.
        for (const FakeService::Record& record : fake_->Records())
            for (const auto& [id, name] : questions)
                if (record.Is<IRpcNotificationCenter>(id)) {
                    // Unpacks every record with the arguments of Actual. That fits all four
                    // methods, as each takes a kind as its only argument.
                    const int type = std::get<0>(FakeService::FakeService::Arguments<Center::Actual>(record));
                    asked.push_back(name + ":" + std::to_string(type));
                }
        return asked;
    }
    // The actions sent, "<kind>:<action>", oldest first.
    std::vector<std::string> Actions() {
        // Reading does not clear anything: the list grows until ClearRecords() is called, so a
        // test that reads it twice sees the earlier actions again.
        std::vector<std::string> sent;
        for (const auto& call : ArgumentsOf<IRpcNotificationCenter::Method::Action>())
            sent.push_back(std::to_string(std::get<0>(call)) + ":" + std::to_string(std::get<1>(call)));
        return sent;
    }
    // The user's choice of a drop-down's entry; the drop-down's entry afterwards.
    std::int32_t Choose(const std::wstring& row, std::int32_t entry) {
        // The element is taken before the choice and read after the loop has gone idle, so the
        // value returned is the one the list's own handling left behind. For a row's drop-down
        // that is 0, its resting entry.
        const auto select = Element(List, Row(row) + L"-select");
        EXPECT_TRUE(driver_->Select(select, entry));
        RunUntilIdle();
        return select->AsSelect()->SelectedValue();
    }

    // Keyed by the kind's number. Clearing the map makes every kind not actual.
    std::map<int, Kind> kinds_;
    // The first count includes postponed kinds and the second does not; they are answered to two
    // different methods and may disagree, as one postponed kind gives 1 and 0.
    std::uint64_t countIncludingPostponed_ = 0, count_ = 0;
    std::int32_t scannerState_ = 0;
    Promo promo_;
    Notice notice_;
};

// The flags after the deciding one are set too: "not actual" is also ignored and dismissed, so a
// list that asked further or in another order would show up in the questions.
TEST_F(NotificationCenterListTest, EachRowAsksActualThenIgnoredThenDismissedStoppingAtTheFirstThatDecides) {
    OpenList();
    const struct {
        const char* name;
        Kind kind;
        bool shown;
        std::vector<std::string> asked;
    } cases[] = {
        {"not actual", {false, false, true, true}, false, {"Actual"}},
        {"actual and ignored", {true, false, true, true}, false, {"Actual", "Ignored"}},
        {"actual and dismissed", {true, false, false, true}, false, {"Actual", "Ignored", "Dismissed"}},
        {"actual, postponed, neither ignored nor dismissed",
         {true, true, false, false},
         true,
         {"Actual", "Ignored", "Dismissed"}},
        {"actual", {true, false, false, false}, true, {"Actual", "Ignored", "Dismissed"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // All ten rows get the same flags, so each case is checked on every row: "not actual"
        // makes 10 questions, while "actual" makes 30 and then 10 more about postponement.
        for (const auto& row : Rows) kinds_[row.first] = test.kind;
        // Any number above zero would do here; it keeps the list up in place of the empty message.
        countIncludingPostponed_ = 9;
        UpdateList();
        std::vector<std::string> expected;
        for (const auto& row : Rows) {
            EXPECT_EQ(Drawn(List, Row(row.second)), test.shown) << StringHelper::ToNarrow(row.second);
            for (const std::string& question : test.asked)
                expected.push_back(question + ":" + std::to_string(row.first));
        }
        // Then whether each row shown is postponed, for its mark.
        for (const auto& row : Rows) {
            // A second loop, because the postponed questions come after the last row has been
            // decided. For the old scan that means "Actual:8", "Ignored:8", "Dismissed:8", and
            // "Postponed:8" only once the other rows have had their turn.
            if (test.shown) expected.push_back("Postponed:" + std::to_string(row.first));
            EXPECT_EQ(Drawn(List, Row(row.second) + L"-postponed"), test.shown && test.kind.postponed)
                << StringHelper::ToNarrow(row.second);
        }
        // Row by row in their order, kind 10 never, and the count once.
        EXPECT_EQ(Questions(), expected);
        EXPECT_EQ(CountCalls<IRpcNotificationCenter::Method::ActualNotificationsCountIncludePostponed>(), 1u);
    }
    // One row of each: only the one actual and undecided shows.
    kinds_.clear();
    kinds_[NotificationType::SystemScanOld] = {true, false, false, false};
    kinds_[NotificationType::Promo] = {true, false, true, false};
    kinds_[NotificationType::Notice] = {true, false, false, true};
    UpdateList();
    EXPECT_EQ(ShownRows(), "system-scan-old");
}

// The second case tells the two counts apart: with 1 including the postponed and 0 without, the
// list must stay, so it cannot be following the plain count. The last case checks the way back to
// the message.
TEST_F(NotificationCenterListTest, TheListGivesWayToTheEmptyMessageOnlyWhenNothingIsCountedPostponedIncluded) {
    OpenList();
    const struct {
        const char* name;
        std::uint64_t includingPostponed, count;
        bool list;
    } cases[] = {
        {"nothing pending", 0, 0, false},
        {"one postponed kind, counted only with the postponed", 1, 0, true},
        {"two pending", 2, 2, true},
        {"nothing again", 0, 0, false},
    };
    kinds_[NotificationType::SystemScanOld] = {true, true, false, false};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Both counts are set before the event, since the refresh it starts reads them.
        countIncludingPostponed_ = test.includingPostponed;
        count_ = test.count;
        // The service's change reaches the list.
        Emit<IRpcNotificationCenterSignal::Method::Changed>();
        EXPECT_EQ(Drawn(List, L"#notification-center-notifications"), test.list);
        EXPECT_EQ(Drawn(List, L"#notification-center-no-notifications"), !test.list);
        // The postponed row follows Actual alone.
        EXPECT_TRUE(Drawn(List, Row(L"system-scan-old")));
    }
}

TEST_F(NotificationCenterListTest, EveryLinkOpensItsRowsPageAndBothSoftwareUpdateLinksTheSamePage) {
    OpenList();
    const std::vector<std::pair<std::wstring, const wchar_t*>> links = {
        {L"software-update-available-learn-more", L"NotificationCenterSoftwareUpdateAvailable"},
        {L"software-update-available-view", L"NotificationCenterSoftwareUpdateAvailable"},
        {L"no-definitions-learn-more", L"NotificationCenterNoDefinitions"},
        {L"definitions-out-of-date-learn-more", L"NotificationCenterDefinitionsOutOfDate"},
        {L"automatic-definitions-update-disabled-learn-more", L"NotificationCenterAutomaticDefinitionsUpdateDisabled"},
        {L"real-time-protection-disabled-learn-more", L"NotificationCenterRealTimeProtectionDisabled"},
        {L"email-protection-disabled-learn-more", L"NotificationCenterEmailProtectionDisabled"},
        {L"system-scan-old-learn-more", L"NotificationCenterSystemScanOld"},
    };
    for (const auto& row : Rows) kinds_[row.first] = {true, false, false, false};
    countIncludingPostponed_ = 9;
    // The list was opened while no kind was actual, so the rows with these links come up only
    // through this event.
    Emit<IRpcNotificationCenterSignal::Method::Changed>();
    for (const auto& link : links) {
        SCOPED_TRACE(StringHelper::ToNarrow(link.first));
        auto& coordinator =
            Page<CorvaneDesktop::View::INotificationCenterCoordinator>(L"NotificationCenterCoordinator");
        // Each click leaves the list for another page, so the list is put back in front before the
        // next link.
        coordinator.ShowNotificationCenter();
        ASSERT_TRUE(Click(List, Row(link.first)));
        EXPECT_TRUE(IsShown(link.second));
        EXPECT_FALSE(IsShown(List));
    }
    // Nothing was cleared since the tree was opened, so this covers all the links: following one
    // sends no action.
    EXPECT_TRUE(Actions().empty());
}

TEST_F(NotificationCenterListTest, ADropDownSendsItsEntryAsTheActionAndRestsAgainSoTheSameChoiceSendsTwice) {
    // Set before OpenList(), so the first refresh already draws the rows and no event is needed.
    for (const auto& row : Rows) kinds_[row.first] = {true, false, false, false};
    countIncludingPostponed_ = 9;
    OpenList();
    fake_->ClearRecords();
    // Chosen twice in a row on purpose: as the drop-down is back at 0 after the first time, entry
    // 2 is a change again and goes out again, giving "4:2" twice.
    EXPECT_EQ(Choose(L"real-time-protection-disabled", 2), 0);
    EXPECT_EQ(Choose(L"real-time-protection-disabled", 2), 0);
    EXPECT_EQ(Choose(L"automatic-definitions-update-disabled", 3), 0);
    EXPECT_EQ(Choose(L"email-protection-disabled", 4), 0);
    EXPECT_EQ(Choose(L"email-protection-disabled", 1), 0);
    EXPECT_EQ(Choose(L"notice", 3), 0);
    EXPECT_EQ(Actions(), (std::vector<std::string>{"4:2", "4:2", "3:3", "5:4", "5:1", "11:3"}));
    // The rows change only when the service says so.
    EXPECT_TRUE(Drawn(List, Row(L"real-time-protection-disabled")));
    // A change of an element that is no drop-down of a row does nothing.
    Page<CorvaneDesktop::View::NotificationCenter>(List).SelectStateChanged(
        Element(List, L"#notification-center-notifications"));
    RunUntilIdle();
    // Still the six actions from above, as Actions() keeps everything since the last clear; a
    // seventh would have come from the element that is no drop-down.
    EXPECT_EQ(Actions().size(), 6u);
}

TEST_F(NotificationCenterListTest, TheDefinitionsFixAlsoOpensTheDownloadPage) {
    kinds_[NotificationType::DefinitionsOutOfDate] = {true, false, false, false};
    countIncludingPostponed_ = 1;
    OpenList();
    fake_->ClearRecords();
    // Entry 2 goes first because entry 1 leaves the download page up, and "none" could then no
    // longer be checked.
    EXPECT_EQ(Choose(L"definitions-out-of-date", 2), 0);
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(Choose(L"definitions-out-of-date", 1), 0);
    EXPECT_EQ(Actions(), (std::vector<std::string>{"2:2", "2:1"}));
    EXPECT_EQ(ShownLightBox(), "NoDefinitions");
}

// The scanner's state is asked before anything is sent. In state 3, results pending, the choice
// sends no action and puts the summary into the scan section instead; in states 0 and 1 the action
// goes out. Entry 1 brings the scan section to the front in either case, entry 2 leaves the
// notification center there.
TEST_F(NotificationCenterListTest, AnOldSystemScanShowsPendingResultsFirstAndItsFixTheScanFeature) {
    kinds_[NotificationType::SystemScanOld] = {true, false, false, false};
    countIncludingPostponed_ = 1;
    OpenList();
    const struct {
        const char* name;
        std::int32_t entry, state;
        std::vector<std::string> sent;
        bool summary, scanFeature;
    } cases[] = {
        {"postpone with results pending", 2, 3, {}, true, false},
        {"fix with results pending", 1, 3, {}, true, true},
        {"fix while idle", 1, 0, {"8:1"}, false, true},
        {"postpone while scanning", 2, 1, {"8:2"}, false, false},
    };
    auto& scan = Page<CorvaneDesktop::View::IScanCoordinator>(L"ScanCoordinator");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        scannerState_ = test.state;
        ASSERT_TRUE(Click(L"Features", L"#features-show-notification-center"));
        // Gives the scan section a known page before each choice. A summary left by the case
        // before would otherwise pass for one shown by this choice.
        scan.ShowScanScanning();
        fake_->ClearRecords();
        EXPECT_EQ(Choose(L"system-scan-old", test.entry), 0);
        EXPECT_EQ(Actions(), test.sent);
        EXPECT_EQ(CountCalls<IRpcScanner::Method::CurrentState>(), 1u);
        // Which section is in front has to be checked before ShowScan() below, which changes it to
        // look inside the scan section.
        EXPECT_EQ(IsShown(L"ScanCoordinator"), test.scanFeature);
        EXPECT_EQ(IsShown(L"NotificationCenterCoordinator"), !test.scanFeature);
        // The scan section's page, as the user would find it there.
        Page<CorvaneDesktop::View::Features>(L"Features").ShowScan();
        EXPECT_EQ(IsShown(L"ScanSummary"), test.summary);
        EXPECT_EQ(IsShown(L"ScanScanning"), !test.summary);
    }
}

TEST_F(NotificationCenterListTest, PromotionAndNoticeOpenTheirPageOnlyAtAReachableWebAddress) {
    // One port that answers and one that does not. The file and ftp addresses use the answering
    // one, so it is their scheme that gets them refused, not the connection.
    const LoopbackPort open(true), closed(false);
    kinds_[NotificationType::Promo] = {true, false, false, false};
    kinds_[NotificationType::Notice] = {true, false, false, false};
    countIncludingPostponed_ = 2;
    promo_.Title = L"Half price";
    OpenList();
    const struct {
        std::wstring address;
        bool opened;
    } cases[] = {{L"http://" + closed.HostAndPort() + L"/offer", false},
                 {L"file://" + open.HostAndPort() + L"/etc/passwd", false},
                 {L"ftp://" + open.HostAndPort() + L"/offer", false},
                 {L"http://" + open.HostAndPort() + L"/offer", true}};
    for (const bool notice : {false, true}) {
        const std::wstring row = notice ? L"notice" : L"promo";
        const wchar_t* const page = notice ? L"NotificationCenterNotice" : L"NotificationCenterPromo";
        for (const auto& test : cases) {
            SCOPED_TRACE(StringHelper::ToNarrow(row + L" " + test.address));
            // Both get the same address; which one is asked for depends on the row worked in this
            // pass.
            promo_.DetailUrl = notice_.DetailUrl = test.address;
            // The link and entry 1 of the drop-down must behave alike, so each address is tried
            // both ways.
            for (const bool link : {true, false}) {
                // Returns to the list, as an accepted address leaves its own page in front.
                ASSERT_TRUE(Click(L"Features", L"#features-show-notification-center"));
                fake_->ClearRecords();
                if (link)
                    ASSERT_TRUE(Click(List, Row(row + L"-learn-more")));
                else
                    EXPECT_EQ(Choose(row, 1), 0);
                // The accepted address stands last in the table, so the refused ones are tried
                // before this row's page has been given any.
                EXPECT_EQ(IsShown(page), test.opened);
                EXPECT_EQ(IsShown(List), !test.opened);
                // The inner page shows the address it was given; an address refused never reaches it.
                EXPECT_EQ(Element(std::wstring(page) + L"Content", Row(row + L"-address"))->GetText(),
                          test.opened ? test.address : L"");
                if (test.opened) {
                    EXPECT_EQ(ShownLightBox(), "none");
                } else {
                    EXPECT_EQ(ShownLightBox(), "NoInternetConnection");
                    // Put away here, or the light box would still be up when the accepted address
                    // expects "none".
                    Window().HideNoInternetConnection();
                }
                EXPECT_TRUE(Actions().empty());
            }
        }
        // Showing the page hands no address to the shell, not even the accepted one.
        EXPECT_TRUE(shell_->opened.empty());
    }
    // Dismissed from the list: the action is sent, nothing opens.
    ASSERT_TRUE(Click(L"Features", L"#features-show-notification-center"));
    fake_->ClearRecords();
    // Entry 4 is sent as an action, unlike entry 1, which opened the page and sent nothing.
    EXPECT_EQ(Choose(L"promo", 4), 0);
    EXPECT_EQ(Choose(L"notice", 4), 0);
    EXPECT_EQ(Actions(), (std::vector<std::string>{"9:4", "11:4"}));
    EXPECT_TRUE(IsShown(List));
    // Without a current one nothing opens and nothing is said.
    promo_.DetailUrl.clear();
    ASSERT_TRUE(Click(List, Row(L"promo-learn-more")));
    EXPECT_TRUE(IsShown(List));
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(NotificationCenterListTest, TheTitlesAreShownAsTextOnEveryStartAndEveryNewOne) {
    // Set before the tree opens, as the list asks for the current ones at its start. The address
    // must be filled in, or the handlers would answer that there are none.
    promo_ = {L"<b>Half</b> price", L"short", L"http://promo.test/"};
    notice_ = {L"<img src=x onerror=alert(1)>", L"short", L"http://notice.test/"};
    OpenList();
    EXPECT_EQ(Element(List, Row(L"promo-content"))->GetText(), L"<b>Half</b> price");
    // Had the title been parsed as markup, the bold part would be an element of its own and the
    // tags would be missing from the text.
    EXPECT_EQ(Element(List, Row(L"promo-content"))->ChildCount(), 0u);
    EXPECT_EQ(Element(List, Row(L"notice-content"))->GetText(), L"<img src=x onerror=alert(1)>");
    EXPECT_EQ(Element(List, Row(L"notice-content"))->ChildCount(), 0u);
    // The event carries its own promotion, and promo_ keeps the old one. The two now differ, which
    // the restart below relies on.
    Emit<IRpcPromoSignal::Method::PromoAvailable>(Promo{L"<i>New</i>", L"", L"http://promo.test/2"});
    Emit<IRpcNoticeSignal::Method::NoticeAvailable>(Notice{L"Notice & news", L"", L"http://notice.test/2"});
    EXPECT_EQ(Element(List, Row(L"promo-content"))->GetText(), L"<i>New</i>");
    EXPECT_EQ(Element(List, Row(L"notice-content"))->GetText(), L"Notice & news");
    // No current one: the text stays.
    promo_.DetailUrl.clear();
    // Lost and regained, the connection makes the list ask again. The handler still copies out the
    // old "<b>Half</b> price" but answers false, so the newer title remains only if that answer is
    // heeded.
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    EXPECT_EQ(Element(List, Row(L"promo-content"))->GetText(), L"<i>New</i>");
}

TEST_F(NotificationCenterListTest, AfterAResetEachIgnoredOrPostponedKindIsClearedAndADismissedOneKept) {
    OpenList();
    // One case for each outcome: ignored (1) and postponed (8) are cleared with action 0,
    // dismissed (11) is kept. The promotion (9) is not actual and is cleared all the same, once,
    // though both its flags are set.
    kinds_[NotificationType::NoDefinitions] = {true, false, true, false};
    kinds_[NotificationType::SystemScanOld] = {true, true, false, false};
    kinds_[NotificationType::Notice] = {true, false, false, true};
    kinds_[NotificationType::ThreatsBlocked] = {true, true, true, false};
    kinds_[NotificationType::Promo] = {false, true, true, false};
    fake_->ClearRecords();
    Emit<IRpcResetSignal::Method::ResetFinished>();
    EXPECT_EQ(Actions(), (std::vector<std::string>{"1:0", "8:0", "9:0"}));
    // Kind 10 is neither asked about nor cleared.
    for (const std::string& question : Questions()) EXPECT_NE(question.substr(question.find(':')), ":10");

    // Not connected when the reset ends: nothing is sent.
    fake_->Stop();
    // No Ping follows the restart, so the service is back while the client is still without its
    // connection. ClearUserActions() is called directly for that reason.
    Ping();
    fake_->Start();
    fake_->ClearRecords();
    CorvaneDesktop::Presenter::NotificationCenter::Live()->ClearUserActions();
    EXPECT_TRUE(Actions().empty());
}

TEST_F(NotificationCenterListTest, AFailingQuestionLeavesEveryRowAsItWasAndTheConnectionUp) {
    kinds_[NotificationType::SystemScanOld] = {true, false, false, false};
    kinds_[NotificationType::Notice] = {true, false, false, false};
    countIncludingPostponed_ = 2;
    OpenList();
    ASSERT_EQ(ShownRows(), "system-scan-old notice");
    // Everything the refresh would change is changed at once: one row should go, another come, and
    // the count fall to zero. The new row stands before the old scan's, and its Ignored question
    // is the one that fails, so not one of these changes may show.
    kinds_[NotificationType::SystemScanOld] = {false, false, false, false};
    kinds_[NotificationType::NoDefinitions] = {true, false, false, false};
    countIncludingPostponed_ = 0;
    fake_->Fail<IRpcNotificationCenter::Method::Ignored>(39, "notification center gone");
    Emit<IRpcNotificationCenterSignal::Method::Changed>();
    EXPECT_EQ(ShownRows(), "system-scan-old notice");
    EXPECT_TRUE(Drawn(List, L"#notification-center-notifications"));
    // Counted by the function that logged, since other pages may ask the same service on this
    // event and log the same text.
    std::size_t lines = 0;
    for (const auto& line : logger_->Find(4000, L"notification center gone"))
        lines += line.function == "CorvaneDesktop::Presenter::NotificationCenter::Update";
    EXPECT_EQ(lines, 1u);
    // Had the failure been taken for a lost connection, this Ping would leave a light box up.
    Ping();
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(NotificationCenterListTest, AFailingActionScannerQuestionOrCurrentNoticeEndsItsStepAndIsTold) {
    kinds_[NotificationType::SystemScanOld] = {true, false, false, false};
    kinds_[NotificationType::Notice] = {true, false, false, false};
    countIncludingPostponed_ = 2;
    // These are set before the tree opens, so opening it may already log some of them; the two
    // counts taken after OpenList() are the base for the comparisons at the end.
    fake_->Fail<IRpcNotificationCenter::Method::Action>(39, "no actions");
    fake_->Fail<IRpcScanner::Method::CurrentState>(39, "no scanner");
    fake_->Fail<IRpcNotice::Method::CurrentNotice>(39, "no notice");
    OpenList();
    const std::size_t noticeLines = logger_->Count(4000, L"no notice");
    const std::size_t scannerLines = logger_->Count(4000, L"no scanner");
    // A failed action or question is told with the service's reason, where the user chose it.
    const auto told = [this](const wchar_t* text) {
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(), text);
        Window().HideAllLightBoxes();
    };
    // The scanner is asked first and fails, so the fix ends there: no action is sent and the scan
    // section does not come up.
    EXPECT_EQ(Choose(L"system-scan-old", 1), 0);
    told(L"What you asked for could not be done. No scanner.");
    EXPECT_EQ(Choose(L"notice", 1), 0);
    told(L"What you asked for could not be done. No notice.");
    EXPECT_TRUE(IsShown(List));
    // The first sentence differs by what failed: a question before the action says it could not be
    // done, a failed action says the change was not made.
    EXPECT_EQ(Choose(L"notice", 4), 0);
    told(L"The change was not made. No actions.");
    EXPECT_TRUE(IsShown(List));
    EXPECT_EQ(logger_->Count(4000, L"no scanner"), scannerLines + 1);
    EXPECT_EQ(logger_->Count(4000, L"no notice"), noticeLines + 1);
    // Exactly one, from the notice's entry 4; the two choices before it never got as far as an
    // action.
    EXPECT_EQ(logger_->Count(4000, L"no actions"), 1u);
    EXPECT_FALSE(IsShown(L"ScanCoordinator"));
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(NotificationCenterListTest, AHiddenWarningRefusedToThisUserIsToldAndTheRowStays) {
    kinds_[NotificationType::RealTimeProtectionDisabled] = {true, false, false, false};
    countIncludingPostponed_ = 1;
    fake_->Fail<IRpcNotificationCenter::Method::Action>(RCF::RcfError_AccessDenied, "needs an administrator");
    OpenList();
    EXPECT_EQ(Choose(L"real-time-protection-disabled", 3), 0);
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    // A refusal has a sentence of its own, and the service's wording is left out of it, unlike
    // other failures, whose reason is appended. The wording is found in the log only, at 3000
    // instead of 4000.
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
              L"Only an administrator of this computer can turn off or lower this protection.");
    EXPECT_EQ(logger_->Find(3000, L"needs an administrator").size(), 1u);
    EXPECT_TRUE(Drawn(List, Row(L"real-time-protection-disabled")));
}

}  // namespace
}  // namespace CorvaneDesktopTests
