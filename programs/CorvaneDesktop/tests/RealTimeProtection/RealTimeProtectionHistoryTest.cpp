// The real-time protection history page, its view, its presenter and its texts, on the whole page tree against the
// fake service.

#include "RealTimeProtectionTestSupport.h"

#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionHistoryPresenter.h"
#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionHistoryView.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"
#include "MarkupFrame/IElementList.h"
#include "MessageCatalogue.h"
#include "RCF/Exception.h"
#include "sqlitepp/session.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <algorithm>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using namespace CorvaneRealTimeProtectionHistory;
using CorvaneDesktop::Presenter::RealTimeProtectionHistory;
namespace AntiMalware = CorvaneAntiMalwareEngine;

const wchar_t* const HistoryPage = L"RealTimeProtectionHistory";
const wchar_t* const Details = L"#real-time-protection-history-event-details";
// Logged() compares the full function name for equality, so these prefixes plus a bare name must
// give exactly what the logger records. A stale prefix makes Logged() count zero, and a check that
// nothing new was logged would then pass without testing anything.
const std::string ViewFunction = "CorvaneDesktop::View::RealTimeProtectionHistory::";
const std::string PresenterFunction = "CorvaneDesktop::Presenter::RealTimeProtectionHistory::";
// It holds one element with content and one without, so a pane that parsed its text would gain a b
// or an img element that a selector can find.
const std::wstring MarkupPath = L"/home/eve/<b>bold</b><img src=x onerror=alert(1)>.exe";

// The scripted service reads history_, count_ and infected_ at the moment of a call, since its
// handlers capture the fixture and not copies. A test therefore changes these fields first and
// then makes the page ask again, through Added(), another emitted signal, a scroll or a click.
// Changing a field alone tells the page nothing.
class RealTimeProtectionHistoryTest : public RealTimeProtectionPageTest {
  protected:
    // Script() works through fake_, so the base set-up has to run before it. The handlers are then
    // in place before a test opens the page.
    void SetUp() override {
        RealTimeProtectionPageTest::SetUp();
        Script();
    }
    // The history service over history_, count_ and infected_.
    void Script() {
        // count_, when set, overrides the real size, so the service can claim more records than it
        // returns, such as 100 with three in history_.
        fake_->On<IRpcRealTimeProtectionHistory::Method::TotalRecordsCount>(
            [this] { return count_ ? *count_ : std::uint64_t(history_.size()); });
        fake_->On<IRpcRealTimeProtectionHistory::Method::QueryRecords>(
            [this](std::uint64_t& offset, std::uint64_t& count, std::vector<Record>& records) {
                // Both bounds are needed: an offset past the end returns nothing, and a window
                // that runs over the end is cut short. With 4 records, offset 0 and count 10 the
                // loop appends records 0 to 3.
                for (std::uint64_t i = offset; i < history_.size() && i < offset + count; ++i)
                    records.push_back(history_[i]);
            });
        // An unknown id is answered with false, which is an ordinary reply and not a failed call.
        // The page treats the two differently: false gives the fallback text, a failure leaves the
        // pane as it was.
        fake_->On<IRpcRealTimeProtectionHistory::Method::QueryRecord>([this](std::int32_t& id, Record& record) {
            for (const Record& kept : history_)
                if (kept.Id == id) {
                    record = kept;
                    return true;
                }
            return false;
        });
        // QueryObject is overloaded by the type of the detail object, so the signature picks the
        // overload to script. This one answers for RTPInfectedObject; a test that needs another
        // kind has to script that overload itself.
        fake_->On<IRpcRealTimeProtectionHistory::Method::QueryObject::Of<bool(
            std::int32_t, CorvaneRealTimeProtectionHistory::RTPInfectedObject&)>>(
            [this](std::int32_t& id, RTPInfectedObject& object) {
                // Whatever id is asked for, the same infected_ comes back with that id stamped on
                // it, so records made by Fill() share one details text.
                object = infected_;
                object.Id = id;
                return true;
            });
    }

    // The section open and its history in front, the history as the service keeps it.
    void OpenHistory() {
        // The section comes first because the history is reached through its coordinator. Tests
        // that fill history_ beforehand mostly call Added() afterwards, so that what they check
        // follows a reload they asked for.
        OpenSection();
        Page<CorvaneDesktop::View::IRealTimeProtectionCoordinator>(L"RealTimeProtectionCoordinator")
            .ShowRealTimeProtectionHistory();
        RunUntilIdle();
        // A failed ASSERT in a helper leaves the helper and not the test, so the test body would
        // run on and report further failures. The first one reported is the one to read.
        ASSERT_TRUE(IsShown(HistoryPage));
        // The counter is connected once the page is open, so selectionCleared_ starts from the
        // opened page and leaves out anything signalled while it was opening.
        View().ConnectSelectionCleared([this] { ++selectionCleared_; });
    }
    // n detections, newest first: record i has id 1000 + i and its detail object i.
    void Fill(std::size_t n) {
        // Filling replaces the earlier records but leaves count_ alone, so a test that has set
        // count_ must reset it if the size should count again.
        history_.clear();
        // The records differ in id and detail id and share one time. With the window at offset o,
        // row r shows id 1000 + o + r - 1, so row 2 at offset 50 shows 1051.
        for (std::size_t i = 0; i < n; ++i)
            history_.push_back(
                Record{std::int32_t(1000 + i), L"20160503T101112", RecordType::RTPInfectedObject, std::int32_t(i)});
    }
    // The service reports a new record: the page reloads.
    void Added() { Emit<IRpcRealTimeProtectionHistorySignal::Method::RecordAdded>(Record{}); }

    // This returns the concrete view and not its interface, because the tests also reach into its
    // store through StoreForTesting().
    CorvaneDesktop::View::RealTimeProtectionHistory& View() {
        return PageTree::Page<CorvaneDesktop::View::RealTimeProtectionHistory>(HistoryPage);
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& selector) {
        return Element(HistoryPage, selector);
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Table() { return Find(L"#real-time-protection-history-table"); }
    // Records are drawn in rows 1 to 10 of a table that has 11, which is why the loops start at 1
    // and index 0 is never used for a record.
    boost::intrusive_ptr<MarkupFrame::IElement> Row(std::size_t i) { return Table()->AsTable()->Row(i); }
    // The tick box is the button inside the row. It carries an element-id of its own beside the
    // row's, so the two can be changed separately.
    boost::intrusive_ptr<MarkupFrame::IElement> Box(std::size_t i) { return Row(i)->QuerySelector(L"button"); }
    // "id subject time", then " ticked" and " selected" where they hold; "-" for a blank disabled row.
    std::string Shows(std::size_t i) {
        // A row counts as blank when it is disabled, has no id, shows no subject or time and is
        // not selected. A row that kept any of these from an earlier record reads as text instead
        // of "-", so leftovers fail the comparison.
        const auto row = Row(i);
        if (row->IsDisabled() && !row->HasAttribute("element-id") && row->Child(1)->GetText().empty() &&
            row->Child(2)->GetText().empty() && !row->HasAttribute("selected"))
            return "-";
        // The order is fixed because tests compare the whole string: a row that is both ticked and
        // selected ends in " ticked selected".
        return StringHelper::ToNarrow(row->GetAttribute("element-id") + L" " + row->Child(1)->GetText() + L" " +
                                      row->Child(2)->GetText()) +
               (Box(i)->IsChecked() ? " ticked" : "") + (row->HasAttribute("selected") ? " selected" : "");
    }
    // Clicking queues work for the view and the presenter, so the helper runs the loop until idle
    // and the caller can check the outcome at once.
    void ClickBox(std::size_t i) {
        ASSERT_TRUE(driver_->Click(Box(i)));
        RunUntilIdle();
    }
    void ClickRow(std::size_t i) {
        ASSERT_TRUE(driver_->Click(Row(i)));
        RunUntilIdle();
    }
    // The argument is the end of the button's id: "delete-all" looks up
    // #real-time-protection-history-delete-all.
    bool Disabled(const std::wstring& button) { return Find(L"#real-time-protection-history-" + button)->IsDisabled(); }
    std::wstring Pane() { return Find(Details)->GetValue(); }
    // GetSelectedElements() appends to the vector it is given, so a fresh one is used here. The
    // ids are sorted because the tests should not depend on the order in which the store returns
    // them.
    std::vector<std::int32_t> Ticked() {
        std::vector<std::int32_t> ids;
        View().GetSelectedElements(ids);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The lines at the level written under that function.
    std::size_t Logged(std::uint32_t level, const std::string& function) {
        std::size_t n = 0;
        // Each comparison adds 0 or 1. The level must match exactly, so a line at 3000 is not
        // counted when 4000 is asked for.
        for (const auto& line : logger_->Lines()) n += line.level == level && line.function == function;
        return n;
    }
    // Answers the question in the message box with its left ("Yes") or right ("No") button.
    void Answer(const wchar_t* button) {
        // Checking the light box first makes a question that never opened fail here, and not as a
        // click that found no button.
        ASSERT_EQ(ShownLightBox(), "MessageBox");
        ASSERT_TRUE(PageTree::Click(L"MessageBox", button));
        RunUntilIdle();
    }

    // The position in this vector is the offset the page asks for, so index 0 is the record on top
    // and a new detection is inserted at the front.
    std::vector<Record> history_;
    // Left empty, it makes the service report the size of history_.
    boost::optional<std::uint64_t> count_;
    // The initialiser is positional. The status Moved makes the pane say that the quarantine was
    // applied; the action QuarMove would name the attempt if the status told of a failure.
    RTPInfectedObject infected_{0,
                                AntiMalware::ObjectType::File,
                                L"/srv/share/eicar.com",
                                L"",
                                L"",
                                AntiMalware::ObjectStatus::Moved,
                                AntiMalware::ThreatType::Virus,
                                L"EICAR",
                                AntiMalware::ScanAction::QuarMove};
    // Counts the view's notices that a selection went away, which is how tests tell one notice
    // from a repeated one.
    std::size_t selectionCleared_ = 0;
};

TEST_F(RealTimeProtectionHistoryTest, AnEmptyHistoryAsksForNoRecordsForgetsTheTicksAndTheSelection) {
    Fill(2);
    OpenHistory();
    Added();
    // The tick and the selection are put on different records, so the checks below can tell that
    // both were forgotten and neither went merely because the other did.
    ClickBox(1);
    ClickRow(2);
    // The time 20160503T101112 is read as UTC: 16924 days of 86400 seconds plus 36672 seconds give
    // 1462270272. It shows as plain seconds because this test has not called LoadLocalization().
    EXPECT_EQ(Shows(1), "1000 Infected file detected 1462270272 ticked");
    EXPECT_EQ(Shows(2), "1001 Infected file detected 1462270272 selected");
    EXPECT_EQ(selectionCleared_, 0u);
    EXPECT_EQ(Find(L"#real-time-protection-history")->GetAttribute("empty"), L"0");

    Fill(0);
    // The calls made while opening are dropped first, so the zero below speaks about the reload
    // alone. The history is emptied before the signal because the page asks for the total when the
    // signal arrives.
    fake_->ClearRecords();
    Emit<IRpcRealTimeProtectionHistorySignal::Method::RecordsCleared>();
    EXPECT_EQ(CountCalls<IRpcRealTimeProtectionHistory::Method::QueryRecords>(), 0u);
    for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(Shows(i), "-") << i;
    EXPECT_TRUE(Disabled(L"delete-selected"));
    EXPECT_TRUE(Disabled(L"delete-all"));
    EXPECT_EQ(selectionCleared_, 1u);
    EXPECT_EQ(View().SelectedElement(), boost::none);
    EXPECT_TRUE(Ticked().empty());
    EXPECT_EQ(Pane(), L"");
    // The page says it is empty, in place of a table of blank rows and a text box (the stylesheet's "empty").
    EXPECT_EQ(Find(L"#real-time-protection-history")->GetAttribute("empty"), L"1");
    EXPECT_NE(Find(L"#real-time-protection-history-empty")->GetText().find(L"No events yet"), std::wstring::npos);
    EXPECT_TRUE(Find(Details)->HasAttribute("readonly"));
    // Emptied again with nothing selected: no second notice.
    Emit<IRpcRealTimeProtectionHistorySignal::Method::RecordsCleared>();
    EXPECT_EQ(selectionCleared_, 1u);
    // A window asked for further down an empty history starts at its top, and still asks for no records.
    const MarkupFrame::TableRequest request = driver_->ScrollTable(Table(), 3);
    // The request that comes back holds what the page filled in: the total is 0, and the offset of
    // 3 that was asked for has become 0.
    EXPECT_EQ(request.total, 0u);
    EXPECT_EQ(request.offset, 0u);
    EXPECT_EQ(CountCalls<IRpcRealTimeProtectionHistory::Method::QueryRecords>(), 0u);
}

TEST_F(RealTimeProtectionHistoryTest, TheWindowEndsAtTheLastRecordAndRowsWithoutARecordAreBlank) {
    OpenHistory();
    // An offset is kept while ten rows still fit after it, is otherwise moved back to the total
    // minus ten, and is never below 0. With a total of 100, 95 becomes 90 and 37 stays; with 4, an
    // offset of 3 becomes 0.
    const struct {
        std::size_t records;
        boost::optional<std::uint64_t> count;
        std::uint64_t offset, shownOffset;
        std::size_t filled;
    } windows[] = {
        {4, boost::none, 0, 0, 4},       // four records in ten rows
        {4, boost::none, 3, 0, 4},       // a window wider than the history starts at its top
        {100, boost::none, 95, 90, 10},  // a window past the end is moved back
        {100, boost::none, 90, 90, 10},  // one that fits stays
        {100, boost::none, 37, 37, 10},
        {3, 100, 0, 0, 3},  // the service counts more than it returns: the rest is blank
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.offset);
        // Nothing is emitted after filling: the scroll itself makes the page ask for the total
        // again, so each window sees its own history.
        Fill(window.records);
        count_ = window.count;
        fake_->ClearRecords();
        const MarkupFrame::TableRequest request = driver_->ScrollTable(Table(), window.offset);
        EXPECT_EQ(request.total, window.count ? *window.count : window.records);
        EXPECT_EQ(request.offset, window.shownOffset);
        // The calls are cleared for each window and the last one is compared, so more than one
        // request during a scroll does no harm. What matters is that the service was asked for the
        // moved offset and for ten rows, even where fewer records exist.
        const auto asked = ArgumentsOf<IRpcRealTimeProtectionHistory::Method::QueryRecords>();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(std::get<0>(asked.back()), window.shownOffset);
        EXPECT_EQ(std::get<1>(asked.back()), 10u);
        for (std::size_t i = 1; i <= 10; ++i) {
            // Asked for offset 95 of 100, the page shows 90, so row 1 must read 1000 + 90 + 1 - 1
            // = 1090 and row 10 must read 1099. In the last window the total is 100 but three
            // records come back, so rows 4 to 10 stay blank.
            if (i <= window.filled)
                EXPECT_EQ(Shows(i),
                          std::to_string(1000 + window.shownOffset + i - 1) + " Infected file detected 1462270272")
                    << i;
            else
                EXPECT_EQ(Shows(i), "-") << i;
        }
        // The button follows the total, which is above zero in each of these windows, and not how
        // many rows were filled.
        EXPECT_FALSE(Disabled(L"delete-all"));
    }
}

TEST_F(RealTimeProtectionHistoryTest, TicksSurviveScrollingAndReloadsAndNeverSelectTheRow) {
    Fill(100);
    OpenHistory();
    Added();
    EXPECT_TRUE(Disabled(L"delete-selected"));
    ClickBox(2);
    EXPECT_EQ(Shows(2), "1001 Infected file detected 1462270272 ticked");
    // The box lies inside the row, so its click must not also count as a click on the row.
    EXPECT_EQ(View().SelectedElement(), boost::none);
    EXPECT_FALSE(Disabled(L"delete-selected"));
    driver_->ScrollTable(Table(), 50);
    // Ticks belong to ids and not to rows: row 2 now shows another record and must not look
    // ticked.
    EXPECT_EQ(Shows(2), "1051 Infected file detected 1462270272");
    // Out of view, the tick is still one of the selected elements, appended to what the vector held.
    std::vector<std::int32_t> ids = {7};
    View().GetSelectedElements(ids);
    // The 7 was in the vector before the call and has to survive it, in first place.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{7, 1001}));
    driver_->ScrollTable(Table(), 0);
    EXPECT_EQ(Shows(2), "1001 Infected file detected 1462270272 ticked");
    Added();
    EXPECT_EQ(Shows(2), "1001 Infected file detected 1462270272 ticked");
    // Unticked, the record stays in the store as unticked and the button follows.
    ClickBox(2);
    EXPECT_EQ(Shows(2), "1001 Infected file detected 1462270272");
    EXPECT_TRUE(Ticked().empty());
    EXPECT_TRUE(Disabled(L"delete-selected"));

    // Selecting a row moves "selected" and shows its details.
    ClickRow(3);
    EXPECT_EQ(Shows(3), "1002 Infected file detected 1462270272 selected");
    // The view reports the record's id, 1000 + 2 for row 3, and not the row number. That is why
    // the selection can be found again after scrolling.
    EXPECT_EQ(View().SelectedElement(), 1002);
    EXPECT_EQ(Pane(),
              L"/srv/share/eicar.com was detected by Real-Time Protection as Virus. Quarantine action was "
              L"applied.");
    ClickRow(5);
    EXPECT_EQ(Shows(3), "1002 Infected file detected 1462270272");
    EXPECT_EQ(Shows(5), "1004 Infected file detected 1462270272 selected");
    // Scrolled away and back, the selection is drawn again on its record.
    driver_->ScrollTable(Table(), 20);
    // At offset 20, row 5 holds the record at index 24, so the selection mark must leave this row
    // although the row itself was the one clicked.
    EXPECT_EQ(Shows(5), "1024 Infected file detected 1462270272");
    driver_->ScrollTable(Table(), 0);
    EXPECT_EQ(Shows(5), "1004 Infected file detected 1462270272 selected");

    // Deleting the selected record's marks clears the selection; others leave it.
    View().DeleteElements({1001, 1002});
    // 1002 was selected earlier and is among the ids given, but the current selection is 1004, so
    // neither it nor the count of notices may change.
    EXPECT_EQ(View().SelectedElement(), 1004);
    EXPECT_EQ(selectionCleared_, 0u);
    View().DeleteElements({1004});
    EXPECT_EQ(View().SelectedElement(), boost::none);
    EXPECT_EQ(selectionCleared_, 1u);
    // No signal and no scroll comes between, so the view has to take the mark off the drawn row
    // itself.
    EXPECT_FALSE(Row(5)->HasAttribute("selected"));
}

TEST_F(RealTimeProtectionHistoryTest, AnElementIdThatIsNotWholeIsRefusedAndLogged) {
    Fill(3);
    OpenHistory();
    Added();
    // The ids are a number with a tail, nothing at all, a value above the 32-bit maximum of
    // 2147483647, and a number behind a blank. std::stoi would read "12a" as 12 and skip the blank
    // in " 12", so a bare call to it would not pass here.
    for (const wchar_t* id : {L"12a", L"", L"99999999999", L" 12"}) {
        SCOPED_TRACE(StringHelper::ToNarrow(id));
        const std::size_t logged = Logged(4000, ViewFunction + "ButtonClick");
        // The box and the row get the bad id separately, since the view reads the id of the
        // element that was clicked. One refused click on each explains the two extra log lines
        // expected below.
        Box(1)->SetAttribute("element-id", id);
        ClickBox(1);
        EXPECT_TRUE(Ticked().empty());
        Row(2)->SetAttribute("element-id", id);
        ClickRow(2);
        EXPECT_EQ(View().SelectedElement(), boost::none);
        EXPECT_EQ(Logged(4000, ViewFunction + "ButtonClick"), logged + 2);
        // The reload draws the rows again from the service's records, which puts the real ids back
        // before the next bad one is tried.
        Added();
    }
}

TEST_F(RealTimeProtectionHistoryTest, AFailingStoreIsLoggedUnderEachOperationAndChangesNothingElse) {
    Fill(3);
    OpenHistory();
    Added();
    // Record 1000 is ticked and 1001 selected while the store still works, so there is a state
    // that the failures could damage.
    ClickBox(1);
    ClickRow(2);
    // Without its table every statement on the records fails, while the session itself stays open.
    View().StoreForTesting()->exec("DROP TABLE records");
    // The names are the view's functions as the logger writes them, joined to ViewFunction below.
    // The clear comes last, as it is the operation that would normally drop the selection checked
    // at the end.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"ButtonClick", [&] { ClickBox(3); }},
        {"UpdateButtons", [&] { Added(); }},
        {"GetSelectedElements", [&] { EXPECT_TRUE(Ticked().empty()); }},
        {"DeleteElements", [&] { View().DeleteElements({1000}); }},
        {"ClearTable",
         [&] {
             // A total of zero makes the page clear its table. The records are put back afterwards
             // with no signal, so the page does not learn of them.
             Fill(0);
             Added();
             Fill(3);
         }},
    };
    for (const auto& [function, run] : operations) {
        SCOPED_TRACE(function);
        const std::size_t before = Logged(4000, ViewFunction + function);
        run();
        // At least one line is required and not exactly one, because a single click or reload may
        // run more than one statement on the store.
        EXPECT_GE(Logged(4000, ViewFunction + function), before + 1);
    }
    // The failed clear kept the selection; the buttons kept their state.
    EXPECT_EQ(View().SelectedElement(), 1001);
    EXPECT_FALSE(Disabled(L"delete-selected"));
    EXPECT_EQ(selectionCleared_, 0u);
}

TEST_F(RealTimeProtectionHistoryTest, APathThatHoldsMarkupIsShownAsText) {
    infected_.ObjectPath = MarkupPath;
    Fill(1);
    OpenHistory();
    Added();
    ClickRow(1);
    // The comparison is exact, so the path may be neither stripped nor shown with escaped
    // characters.
    EXPECT_EQ(Pane(), MarkupPath + L" was detected by Real-Time Protection as Virus. Quarantine action was applied.");
    EXPECT_FALSE(Find(Details)->QuerySelector(L"b"));
    EXPECT_FALSE(Find(Details)->QuerySelector(L"img"));
    // The search covers the whole document, so an image that ended up outside the pane would be
    // found too.
    EXPECT_EQ(Document(HistoryPage)->QuerySelectorAll(L"img")->Count(), 0u);
}

TEST_F(RealTimeProtectionHistoryTest, YesDeletesTheTickedRecordsNoAndOtherPagesQuestionsDoNot) {
    Fill(3);
    OpenHistory();
    Added();
    // Nothing ticked: Yes still sends the empty list.
    ASSERT_TRUE(PageTree::Click(HistoryPage, L"#real-time-protection-history-delete-all"));
    EXPECT_EQ(MessageBoxText(), L"Are you sure you want to delete all records? This cannot be undone.");
    Answer(L"#message-box-right");
    EXPECT_EQ(CountCalls<IRpcRealTimeProtectionHistory::Method::DeleteAllRecords>(), 0u);
    View().SetEventDetails(L"");
    // Ticked and unticked, the record is known to the store but not ticked. The button must count
    // it as nothing to delete, so it stays disabled and the click below reports false.
    ClickBox(2);
    ClickBox(2);
    EXPECT_FALSE(PageTree::Click(HistoryPage, L"#real-time-protection-history-delete-selected"));
    ClickBox(1);
    ClickBox(3);
    ASSERT_TRUE(PageTree::Click(HistoryPage, L"#real-time-protection-history-delete-selected"));
    EXPECT_EQ(MessageBoxText(), L"Are you sure you want to delete selected record(s)? This cannot be undone.");
    EXPECT_EQ(MessageBoxButtons(), "left right");
    Answer(L"#message-box-right");
    EXPECT_EQ(CountCalls<IRpcRealTimeProtectionHistory::Method::DeleteRecords>(), 0u);
    // The button can be pressed again without ticking anything, which shows that answering No kept
    // the ticks.
    ASSERT_TRUE(PageTree::Click(HistoryPage, L"#real-time-protection-history-delete-selected"));
    Answer(L"#message-box-left");
    auto sent = ArgumentsOf<IRpcRealTimeProtectionHistory::Method::DeleteRecords>();
    ASSERT_EQ(sent.size(), 1u);
    auto ids = std::get<0>(sent.back());
    // The order of the ids in the call is no part of what is checked, so they are sorted before
    // comparing.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1000, 1002}));
    // Unticked all, Yes sends an empty list.
    ClickBox(1);
    // The service has not reported a deletion, so the two ticks are still there and a second click
    // on each box takes it off.
    ClickBox(3);
    auto& box = PageTree::Page<CorvaneDesktop::View::IMessageBox>(L"MessageBox");
    // With nothing ticked the delete button is disabled and cannot open the question. The test
    // sets the action type on the message box and shows it directly, to reach the answer with an
    // empty list.
    box.SetActionType(CorvaneDesktop::View::IMessageBox::ActionType::DeleteSelectedHistoryRecords);
    Window().ShowMessageBox();
    Answer(L"#message-box-left");
    sent = ArgumentsOf<IRpcRealTimeProtectionHistory::Method::DeleteRecords>();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(std::get<0>(sent.back()).empty());
    // Another page's question answered Yes deletes nothing here.
    box.SetActionType(CorvaneDesktop::View::IMessageBox::ActionType::DeleteAllQuarantineRecords);
    // The message box is shared between pages, and its action type tells whose question was
    // answered. The history page must act on its own two types and ignore this one.
    Window().ShowMessageBox();
    Answer(L"#message-box-left");
    // The calls are never cleared in this test, so the count still includes the two lists sent
    // above and must not have grown.
    EXPECT_EQ(CountCalls<IRpcRealTimeProtectionHistory::Method::DeleteRecords>(), 2u);
    EXPECT_EQ(CountCalls<IRpcRealTimeProtectionHistory::Method::DeleteAllRecords>(), 0u);
    ASSERT_TRUE(PageTree::Click(HistoryPage, L"#real-time-protection-history-delete-all"));
    Answer(L"#message-box-left");
    EXPECT_EQ(CountCalls<IRpcRealTimeProtectionHistory::Method::DeleteAllRecords>(), 1u);
}

TEST_F(RealTimeProtectionHistoryTest, TheServicesReportsReloadTheTableAndTheDetails) {
    Fill(3);
    OpenHistory();
    Added();
    ClickRow(2);
    EXPECT_EQ(Shows(2), "1001 Infected file detected 1462270272 selected");
    // A new detection comes first: the table shifts, the selection stays on its record and its details are read
    // again.
    history_.insert(history_.begin(), Record{2000, L"20160503T101113", RecordType::AvcEngineExploit, 9});
    // The new status makes a fresh read visible in the pane. The action stays QuarMove, yet the
    // text now says Delete, because after a success the status decides the wording.
    infected_.ObjectStatus = AntiMalware::ObjectStatus::Deleted;
    fake_->ClearRecords();
    Added();
    // One reload, one request for the rows.
    EXPECT_EQ(CountCalls<IRpcRealTimeProtectionHistory::Method::QueryRecords>(), 1u);
    // The new record is one second later than the others, hence 1462270273, and its type gives the
    // other subject.
    EXPECT_EQ(Shows(1), "2000 Exploit detected 1462270273");
    EXPECT_EQ(Shows(3), "1001 Infected file detected 1462270272 selected");
    // The one record read again is the selected one, for its details. Drawing the rows needs no
    // single reads.
    EXPECT_EQ(CountCalls<IRpcRealTimeProtectionHistory::Method::QueryRecord>(), 1u);
    EXPECT_EQ(Pane(),
              L"/srv/share/eicar.com was detected by Real-Time Protection as Virus. Delete action was "
              L"applied.");
    // Another program deleted the selected record: its tick and the pane go with it.
    ClickBox(3);
    // The history is now 2000, 1000, 1001, 1002, so index 2 is record 1001. It is removed before
    // the signal because the page reloads on the signal and would otherwise draw the record again.
    history_.erase(history_.begin() + 2);
    Emit<IRpcRealTimeProtectionHistorySignal::Method::RecordsDeleted>(std::vector<std::int32_t>{1001});
    EXPECT_EQ(View().SelectedElement(), boost::none);
    EXPECT_TRUE(Ticked().empty());
    EXPECT_EQ(Pane(), L"");
    EXPECT_EQ(Shows(3), "1002 Infected file detected 1462270272");
    // A new connection reloads.
    Fill(5);
    fake_->ClearRecords();
    // No signal is emitted from here on: the service stops, is missed, and comes back. The request
    // and the fifth row below can therefore come only from the new connection.
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    EXPECT_GE(CountCalls<IRpcRealTimeProtectionHistory::Method::QueryRecords>(), 1u);
    EXPECT_EQ(Shows(5), "1004 Infected file detected 1462270272");
}

TEST_F(RealTimeProtectionHistoryTest, FailedReadsKeepThePaneAndTheConnectionAFailedCountShowsAnEmptyTable) {
    Fill(3);
    OpenHistory();
    Added();
    ClickRow(1);
    const std::wstring shown = Pane();
    ASSERT_FALSE(shown.empty());
    using History = IRpcRealTimeProtectionHistory::Method;
    // The two reads follow one another in a single flow, so the second one is reached only when
    // the first succeeds. That is why the normal answers are put back between the turns.
    for (int method :
         {History::QueryRecord::id,
          History::QueryObject::Of<bool(std::int32_t, CorvaneRealTimeProtectionHistory::RTPInfectedObject&)>::id}) {
        SCOPED_TRACE(method);
        // This makes the call itself fail with an error, unlike a reply of false, which would
        // write the fallback text into the pane.
        fake_->Fail<IRpcRealTimeProtectionHistory>(method, 1, "broken");
        const std::size_t logged = Logged(4000, PresenterFunction + "UpdateDetailedViewText");
        ClickRow(2);
        EXPECT_EQ(Pane(), shown);
        // In the second turn row 2 is already selected, so this also shows that clicking a
        // selected row reads its details again.
        EXPECT_EQ(Logged(4000, PresenterFunction + "UpdateDetailedViewText"), logged + 1);
        // Clearing removes the failure together with the answers set by Script(), so Script() has
        // to follow before the next call.
        fake_->ClearScripts();
        Script();
    }
    fake_->Fail<IRpcRealTimeProtectionHistory::Method::QueryRecords>(1, "broken");
    Added();
    // The total still says three here, but rows without a record to show must be blank and not
    // keep what they showed before.
    for (std::size_t i = 1; i <= 3; ++i) EXPECT_EQ(Shows(i), "-");
    EXPECT_EQ(Logged(4000, PresenterFunction + "OnRecordsRequested"), 1u);
    fake_->ClearScripts();
    Script();
    fake_->Fail<IRpcRealTimeProtectionHistory::Method::TotalRecordsCount>(1, "broken");
    fake_->ClearRecords();
    Added();
    // A failed count is taken as zero, and with a total of zero no records are asked for.
    EXPECT_EQ(CountCalls<IRpcRealTimeProtectionHistory::Method::QueryRecords>(), 0u);
    EXPECT_EQ(Shows(1), "-");
    EXPECT_TRUE(Disabled(L"delete-all"));
    EXPECT_GE(Logged(4000, PresenterFunction + "OnTotalRecordsCountRequested"), 1u);
    fake_->ClearScripts();
    Script();
    Added();
    // The service was not restarted in between, so the rows coming back shows that the failed
    // calls did not cost the connection.
    EXPECT_EQ(Shows(1), "1000 Infected file detected 1462270272");
}

// The pane's fallback is reached through the whole details flow (the row clicked, the record and its object read),
// so these cases run on the page rather than in the texts table.
TEST_F(RealTimeProtectionHistoryTest, ARecordWhoseDetailsCannotBeToldSaysSo) {
    Fill(1);
    OpenHistory();
    Added();
    // The handler outlives this helper, so it captures the type by value. It answers any id with a
    // record of that type, which steers the details flow to the branch under test.
    const auto recordOfType = [this](RecordType::Enum type) {
        fake_->On<IRpcRealTimeProtectionHistory::Method::QueryRecord>([type](std::int32_t& id, Record& record) {
            record = Record{id, L"20160503T101112", type, 5};
            return true;
        });
    };
    const struct {
        const char* name;
        std::function<void()> script;
    } cases[] = {
        {"record type 3", [&] { recordOfType(RecordType::Enum(3)); }},
        {"an exploit without its image path",
         [&] {
             // Two steps are needed: the record's type sends the page to the exploit overload of
             // QueryObject, and the object found there lacks the path its sentence is built
             // around.
             recordOfType(RecordType::AvcEngineExploit);
             fake_->On<IRpcRealTimeProtectionHistory::Method::QueryObject::Of<bool(
                 std::int32_t, CorvaneRealTimeProtectionHistory::AvcEngineExploit&)>>(
                 [](std::int32_t& id, AvcEngineExploit& object) {
                     object.Id = id;
                     object.ImagePath.clear();
                     object.Action = 1;
                     return true;
                 });
         }},
        {"no such record",
         [&] {
             fake_->On<IRpcRealTimeProtectionHistory::Method::QueryRecord>(
                 [](std::int32_t&, Record&) { return false; });
         }},
        {"no such object",
         [&] {
             // The record is found and its object is not, so this case gets one step further than
             // the previous one.
             recordOfType(RecordType::RTPInfectedObject);
             fake_->On<IRpcRealTimeProtectionHistory::Method::QueryObject::Of<bool(
                 std::int32_t, CorvaneRealTimeProtectionHistory::RTPInfectedObject&)>>(
                 [](std::int32_t&, RTPInfectedObject&) { return false; });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: everything is cleared, the usual answers are set, and the case then
        // replaces the ones it needs. Without the clearing, an answer from the case before would
        // stay in force.
        fake_->ClearScripts();
        Script();
        c.script();
        // A known text is put in the pane so that the fallback must really be written again, and
        // is not simply left there by the previous case.
        View().SetEventDetails(L"shown before");
        const std::size_t logged = Logged(4000, PresenterFunction + "UpdateDetailedViewText");
        ClickRow(1);
        EXPECT_EQ(Pane(), L"Details are not available");
        // Not a failure: nothing is logged as one, and the connection serves the next case.
        EXPECT_EQ(Logged(4000, PresenterFunction + "UpdateDetailedViewText"), logged);
    }
    // Across the four cases one line is written at this level, so the fallback text does not by
    // itself mean that an unknown value was logged.
    EXPECT_EQ(Logged(4000, PresenterFunction + "EventDetailText"), 1u);
}

TEST_F(RealTimeProtectionHistoryTest, ARefusedDeletionIsToldAndTheRowsAndTicksStay) {
    Fill(3);
    // The error code is what leads to the administrator message; the text given here does not
    // appear in the page. Both failures are set before opening and stay in force for the whole
    // test.
    fake_->Fail<IRpcRealTimeProtectionHistory::Method::DeleteAllRecords>(RCF::RcfError_AccessDenied,
                                                                         "needs an administrator");
    fake_->Fail<IRpcRealTimeProtectionHistory::Method::DeleteRecords>(RCF::RcfError_AccessDenied,
                                                                      "needs an administrator");
    OpenHistory();
    Added();
    ClickBox(2);
    for (const wchar_t* button :
         {L"#real-time-protection-history-delete-all", L"#real-time-protection-history-delete-selected"}) {
        SCOPED_TRACE(StringHelper::ToNarrow(button));
        ASSERT_TRUE(PageTree::Click(HistoryPage, button));
        Answer(L"#message-box-left");
        // The question closes and the same light box opens again with the refusal, now with a
        // single middle button. Answering it closes it, so the next turn can ask its own question.
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        EXPECT_EQ(MessageBoxText(), L"Only an administrator of this computer can turn off or lower this protection.");
        EXPECT_EQ(MessageBoxButtons(), "middle");
        Answer(L"#message-box-middle");
        EXPECT_EQ(Shows(2), "1001 Infected file detected 1462270272 ticked");
        EXPECT_EQ(Ticked(), (std::vector<std::int32_t>{1001}));
    }
    // A refusal is logged at 3000, below the 4000 used for failed reads, once for each of the two
    // buttons.
    EXPECT_EQ(Logged(3000, PresenterFunction + "OnMessageBoxAction"), 2u);
}

TEST_F(RealTimeProtectionHistoryTest, EveryBoundSelectorFindsOneElementAndThePageLoadsCleanly) {
    OpenHistory();
    EXPECT_EQ(driver_->PageError(Document(HistoryPage)), L"");
    for (const wchar_t* selector :
         {L"#real-time-protection-history-real-time-protection", L"#real-time-protection-history-back",
          L"#real-time-protection-history-delete-selected", L"#real-time-protection-history-delete-all",
          L"#real-time-protection-history-table", Details})
        EXPECT_EQ(Document(HistoryPage)->QuerySelectorAll(selector)->Count(), 1u) << StringHelper::ToNarrow(selector);
    // There is one row more than the ten that hold records, which is why record rows are counted
    // from 1.
    EXPECT_EQ(Document(HistoryPage)->QuerySelectorAll(L"#real-time-protection-history-table > tr")->Count(), 11u);
    for (std::size_t i = 1; i <= 10; ++i) {
        EXPECT_EQ(Row(i)->QuerySelectorAll(L"button[type='checkbox']")->Count(), 1u);
        // Shows() reads the subject from child 1 and the time from child 2, so adding or moving a
        // cell in the markup breaks the helpers before it breaks a single check.
        EXPECT_EQ(Row(i)->ChildCount(), 3u);
    }
    // Both navigation buttons lead back to the section's page.
    for (const wchar_t* button :
         {L"#real-time-protection-history-back", L"#real-time-protection-history-real-time-protection"}) {
        // The previous button has left the history, so it is opened again in each turn.
        Page<CorvaneDesktop::View::IRealTimeProtectionCoordinator>(L"RealTimeProtectionCoordinator")
            .ShowRealTimeProtectionHistory();
        ASSERT_TRUE(PageTree::Click(HistoryPage, button));
        EXPECT_TRUE(IsShown(L"RealTimeProtection"));
    }
}

// The default skin with a German catalogue for the page's texts.
class GermanSkin : public CorvaneDesktopTest::MemoryStorage {
  public:
    // The keys must equal the source texts to the letter, placeholders included, or the lookup
    // misses and the text stays untranslated. Virus has no entry on purpose of the last check
    // below, which expects it unchanged in the German sentence.
    GermanSkin() {
        Put(L"locale/de/LC_MESSAGES/CorvaneDesktop.mo",
            LocalizationTest::MessageCatalogue(
                {{"Infected file detected", "Infizierte Datei gefunden"},
                 {"%1% was detected by Real-Time Protection as %2%.", "%1% wurde als %2% erkannt."},
                 {"Quarantine action was applied.", "In Quarantaene verschoben."}}));
    }
    // The files put in here are looked up first and the rest comes from the default skin. Read()
    // follows the same order, so a path that exists can also be read.
    bool Exists(const std::wstring& path) override {
        return MemoryStorage::Exists(path) || CorvaneDesktopTest::DefaultSkin()->Exists(path);
    }
    std::string Read(const std::wstring& path) override {
        return MemoryStorage::Exists(path) ? MemoryStorage::Read(path) : CorvaneDesktopTest::DefaultSkin()->Read(path);
    }
};

class RealTimeProtectionHistoryLanguageTest : public RealTimeProtectionHistoryTest {
  protected:
    // The page tree gets its files from this override, so the German catalogue is there from the
    // start of the test.
    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override { return DllHelper::Create<GermanSkin>(); }
};

TEST_F(RealTimeProtectionHistoryLanguageTest, ALanguageChangeWritesTheRowsAndTheDetailsAgain) {
    LoadLocalization();
    Fill(2);
    OpenHistory();
    Added();
    ClickRow(2);
    // Under the program's locale the time reads as a local date and time.
    const auto subject = [this](std::size_t i) { return Row(i)->Child(1)->GetText(); };
    // The row is fetched anew on each call, so the value is read from the table as it stands after
    // the language change.
    const auto time = [this](std::size_t i) { return Row(i)->Child(2)->GetText(); };
    ASSERT_EQ(subject(2), L"Infected file detected");
    EXPECT_EQ(time(2), StringHelper::LocalTimeText(std::wstring(L"20160503T101112")));
    // The date lies in May, so no time zone can move it out of 2016.
    EXPECT_NE(time(2).find(L"2016"), std::wstring::npos);
    ASSERT_EQ(Pane(),
              L"/srv/share/eicar.com was detected by Real-Time Protection as Virus. Quarantine action was "
              L"applied.");
    const auto director = CorvaneDesktop::Main::Instance()->LocalizationDirector();
    ASSERT_TRUE(director);
    // Locale 1 is the German one here, as the texts below show. No signal from the service
    // follows, so rows and details have to be written again because of the language change alone.
    ASSERT_TRUE(director->SetCurrentLocale(1));
    RunUntilIdle();
    EXPECT_EQ(subject(1), L"Infizierte Datei gefunden");
    EXPECT_EQ(subject(2), L"Infizierte Datei gefunden");
    EXPECT_TRUE(Row(2)->HasAttribute("selected"));
    EXPECT_EQ(time(2), StringHelper::LocalTimeText(std::wstring(L"20160503T101112")));
    EXPECT_EQ(Pane(), L"/srv/share/eicar.com wurde als Virus erkannt. In Quarantaene verschoben.");
}

// The texts of a record, in the source language.
TEST_F(RealTimeProtectionHistoryTest, EachRecordKindAndOutcomeReadsAsItShould) {
    // The arguments come as threat, action, status, while the struct takes status, threat, action.
    // All three are plain ints, so a swapped pair compiles and shows up only in the text. The id 7
    // is expected again in a log line below.
    const auto object = [](std::wstring path, std::wstring inner, int threat, int action, int status) {
        return RTPInfectedObject{7,
                                 AntiMalware::ObjectType::File,
                                 std::move(path),
                                 L"",
                                 std::move(inner),
                                 AntiMalware::ObjectStatus::Enum(status),
                                 AntiMalware::ThreatType::Enum(threat),
                                 L"",
                                 AntiMalware::ScanAction::Enum(action)};
    };
    const auto counted = [](RTPInfectedObject detection, std::uint64_t detections) {
        detection.Detections = detections;
        return detection;
    };
    const auto summary = [](RTPInfectedObject detection) {
        detection.Summary = true;
        return detection;
    };
    // The reason and the namespace flag are set together because the text combines them: the
    // namespace sentence comes first, then either the reason or the action that was applied.
    const auto notCleaned = [](RTPInfectedObject detection, CorvaneRealTimeProtectionHistory::NotCleaned::Enum why,
                               bool otherNamespace) {
        detection.NotCleanedReason = why;
        detection.OtherNamespace = otherNamespace;
        return detection;
    };
    const auto exploit = [](std::wstring path, std::int32_t action) {
        AvcEngineExploit object;
        object.Id = 1;
        object.ImagePath = std::move(path);
        object.Action = action;
        return object;
    };
    // The texts are computed while this array is built, so all their log lines exist before the
    // loop runs. The counts after the loop depend on this exact set of cases: adding one with an
    // unknown value or a missing path means raising a count.
    const struct {
        const char* name;
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {"archive", RealTimeProtectionHistory::RTPInfectedObjectDetails(object(L"C:\\a.zip", L"x.exe", 0, 7, 6)),
         L"C:\\a.zip | x.exe was detected by Real-Time Protection as Virus. Quarantine action was applied."},
        {"deleted, reboot", RealTimeProtectionHistory::RTPInfectedObjectDetails(object(L"/a", L"", 4, 5, 9)),
         L"/a was detected by Real-Time Protection as Rootkit. Delete action was applied. Reboot is required to "
         L"complete the cleaning process."},
        {"moved, reboot", RealTimeProtectionHistory::RTPInfectedObjectDetails(object(L"/a", L"", 1, 7, 11)),
         L"/a was detected by Real-Time Protection as Spyware. Quarantine action was applied. Reboot is required "
         L"to complete the cleaning process."},
        {"failed quarantine", RealTimeProtectionHistory::RTPInfectedObjectDetails(object(L"/a", L"", 2, 6, 0)),
         L"/a was detected by Real-Time Protection as Adware. Quarantine action has failed."},
        {"failed, unknown action", RealTimeProtectionHistory::RTPInfectedObjectDetails(object(L"/a", L"", 0, 1, 0)),
         L"/a was detected by Real-Time Protection as Virus. "},
        {"threat kind 8", RealTimeProtectionHistory::RTPInfectedObjectDetails(object(L"/a", L"", 8, 3, 2)),
         L"/a was detected by Real-Time Protection as . Disinfect action was applied."},
        {"no path", RealTimeProtectionHistory::RTPInfectedObjectDetails(object(L"", L"x", 0, 7, 6)), L""},
        {"detected again", RealTimeProtectionHistory::RTPInfectedObjectDetails(counted(object(L"/a", L"", 0, 7, 0), 3)),
         L"/a was detected by Real-Time Protection as Virus. It was detected 3 times; what follows is the last time. "
         L"Quarantine action has failed."},
        {"a user's summary",
         RealTimeProtectionHistory::RTPInfectedObjectDetails(summary(counted(object(L"", L"", 0, 7, 0), 52))),
         L"52 more detections of one user's files were counted here without their paths: the history keeps at most "
         L"1000 records of each user's files. The last was detected as Virus. Quarantine action has failed."},
        {"another namespace's name, not cleaned",
         RealTimeProtectionHistory::RTPInfectedObjectDetails(
             notCleaned(object(L"/root/x", L"", 0, 7, 0), CorvaneRealTimeProtectionHistory::NotCleaned::Changed, true)),
         L"/root/x was detected by Real-Time Protection as Virus. The program that opened it ran in a mount namespace "
         L"of its own, where the file has this name. It was not cleaned: by the time it was to be cleaned, its name no "
         L"longer led to the detected file, and nothing was done to what is there."},
        {"another namespace's name, quarantined",
         RealTimeProtectionHistory::RTPInfectedObjectDetails(
             notCleaned(object(L"/a", L"", 0, 7, 6), CorvaneRealTimeProtectionHistory::NotCleaned::No, true)),
         L"/a was detected by Real-Time Protection as Virus. The program that opened it ran in a mount namespace of "
         L"its own, where the file has this name. Quarantine action was applied."},
        {"refusals of a full queue",
         RealTimeProtectionHistory::RTPInfectedObjectDetails(counted(
             notCleaned(object(L"", L"", 0, 7, 0), CorvaneRealTimeProtectionHistory::NotCleaned::QueueFull, false),
             40)),
         L"40 detections of one user's files were not cleaned: real-time protection had more of that user's "
         L"detections waiting than it keeps. Those files stay blocked at every open. The first was detected as "
         L"Virus."},
        {"exploit", RealTimeProtectionHistory::AvcEngineExploitDetails(exploit(L"/bin/x", 1)),
         L"Exploit /bin/x was detected by Active Virus Control. Block action was applied."},
        {"exploit without path", RealTimeProtectionHistory::AvcEngineExploitDetails(exploit(L"", 1)), L""},
        {"infected process",
         RealTimeProtectionHistory::AvcInfectedProcessDetails(AvcEngineInfectedProcess{1, 2, L"/bin/y", 0, 0, 0, 2}),
         L"Process of /bin/y was detected by Active Virus Control as infected. Kill process action was applied."},
        {"infected process without path",
         RealTimeProtectionHistory::AvcInfectedProcessDetails(AvcEngineInfectedProcess{1, 2, L"", 0, 0, 0, 2}), L""},
        {"unknown avc action",
         RealTimeProtectionHistory::AvcInfectedProcessDetails(AvcEngineInfectedProcess{1, 2, L"/p", 0, 0, 0, 3}),
         L"Process of /p was detected by Active Virus Control as infected. "},
        {"subject 0", RealTimeProtectionHistory::CreateSubject(Record{1, L"", RecordType::Enum(0), 0}),
         L"Exploit detected"},
        {"subject 1", RealTimeProtectionHistory::CreateSubject(Record{1, L"", RecordType::Enum(1), 0}),
         L"Infected process detected"},
        {"subject 3", RealTimeProtectionHistory::CreateSubject(Record{1, L"", RecordType::Enum(3), 0}), L""},
        {"basic, one digit", RealTimeProtectionHistory::LocalTimeString(L"20160503T101112.9"), L"1462270272"},
        {"basic, six digits", RealTimeProtectionHistory::LocalTimeString(L"20160503T101112.999999"), L"1462270272"},
        {"extended", RealTimeProtectionHistory::LocalTimeString(L"2016-05-03T10:11:12"), L"1462270272"},
        {"after 2038", RealTimeProtectionHistory::LocalTimeString(L"20400101T000000"), L"2208988800"},
        {"no time of day", RealTimeProtectionHistory::LocalTimeString(L"20160503"), L""},
        {"extended, no time of day", RealTimeProtectionHistory::LocalTimeString(L"2016-05-03"), L""},
        {"not a date", RealTimeProtectionHistory::LocalTimeString(L"yesterday"), L""},
        {"empty", RealTimeProtectionHistory::LocalTimeString(L""), L""},
    };
    // Status 6 with action 7 reads as an applied quarantine, while status 0 makes the same action
    // read as failed. Fractions of a second are dropped and not rounded, so .999999 still gives
    // 1462270272, and 2208988800 does not fit a signed 32-bit time.
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
    // What could not be told is logged: unknown values at 4000, missing paths at 2000.
    EXPECT_EQ(Logged(4000, PresenterFunction + "FailedActionText"), 1u);
    EXPECT_EQ(Logged(4000, PresenterFunction + "AvcObjectDetailsText"), 1u);
    EXPECT_EQ(Logged(4000, PresenterFunction + "CreateSubject"), 1u);
    // The four are the two dates without a time of day, the word that is no date, and the empty
    // string.
    EXPECT_EQ(Logged(4000, PresenterFunction + "LocalTimeString"), 4u);
    // The summary and the full queue also have no path, but their sentences do not need one, so
    // the "no path" case alone writes this line.
    EXPECT_EQ(logger_->Count(2000, L"Infected object path is empty. Object_id = 7"), 1u);
    EXPECT_EQ(logger_->Count(2000, L"Exploit image path is empty. Object_id = 1"), 1u);
    EXPECT_EQ(logger_->Count(2000, L"infected process image path is empty. Object_id = 1"), 1u);
    // The eight kind names, and nothing for any other value.
    const wchar_t* const kinds[] = {L"Virus",   L"Spyware", L"Adware", L"Spam",
                                    L"Rootkit", L"Dialer",  L"App",    L"ArchBomb"};
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ(AntiMalware::ThreatType::ToString(AntiMalware::ThreatType::Enum(kind)), kinds[kind]);
    // 8 and -1 lie just outside the range on either side. The empty name is why the case with
    // threat kind 8 reads "as ." above.
    EXPECT_EQ(AntiMalware::ThreatType::ToString(AntiMalware::ThreatType::Enum(8)), L"");
    EXPECT_EQ(AntiMalware::ThreatType::ToString(AntiMalware::ThreatType::Enum(-1)), L"");
}

}  // namespace
}  // namespace CorvaneDesktopTests
