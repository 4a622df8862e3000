// The quarantine page, view and presenter, against the fake service.

#include "CorvaneDesktop/Scan/ScanComputerQuarantineView.h"
#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/session.h"

#include <boost/date_time/posix_time/conversion.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ScanCoordinator;
using CorvaneServiceKernel::IRpcQuarantine;
using CorvaneServiceKernel::QuarantineRecord;

// Drives the quarantine page through the UI driver against a fake service and checks its rows,
// buttons, questions and outgoing calls. A case changes quarantine_, which is the fake service's
// store, then calls ReportCount; the page takes the count from that signal and asks QueryRecords
// for the window it draws. Editing quarantine_ alone tells the page nothing. Clicks go through the
// driver and then run the queued work, so expectations can follow directly. Restores and deletions
// first put a question in the shared message box, which the case answers through Box().
class ScanComputerQuarantineTest : public ScanPageTest {
  protected:
    void SetUp() override {
        ScanPageTest::SetUp();
        // The handler reads quarantine_ when it is called, not when it is installed, so a case may
        // refill or edit the vector after SetUp and the next query sees the change.
        fake_->On<IRpcQuarantine::Method::QueryRecords>(
            [this](std::uint32_t& offset, std::uint32_t& count, std::vector<QuarantineRecord>& records) {
                // Returns at most count records and stops at the end of the store: offset 90 and
                // count 10 of 100 records give 90 to 99, and an offset at or past the end gives
                // none. Offset is widened before the addition so that the sum does not wrap at 32
                // bits where size_t is 64 bits wide.
                for (std::size_t i = offset; i < quarantine_.size() && i < std::size_t(offset) + count; ++i)
                    records.push_back(quarantine_[i]);
            });
        // QueryRecords is scripted before the page opens and connects, so a query made as early as
        // that is already answered from quarantine_.
        Open();
        Ping();
        coordinator_->ShowScanComputerQuarantine();
    }

    // n records; record i is "guid-i", threat "Threat-i", path "/q/file-i".
    void Fill(std::size_t n) {
        // Replaces whatever was there and leaves the page untold; ReportCount has to follow before
        // the rows can be expected to change.
        quarantine_.clear();
        for (std::size_t i = 0; i < n; ++i)
            quarantine_.push_back(QuarantineRecord{L"guid-" + std::to_wstring(i), L"/q/file-" + std::to_wstring(i),
                                                   L"Threat-" + std::to_wstring(i)});
    }
    // The service reports its count, as it does to every program.
    void ReportCount() {
        Emit<CorvaneServiceKernel::IRpcQuarantineSignal::Method::TotalRecordsCount>(std::uint64_t(quarantine_.size()));
    }

    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& selector) {
        return Element(ScanCoordinator::ScanComputerQuarantine, selector);
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Table() { return Find(L"#scan-computer-quarantine-table table"); }
    // Records are drawn from row 1 on, so at offset 0 row i shows record i - 1, and at offset 90
    // row 1 shows record 90.
    boost::intrusive_ptr<MarkupFrame::IElement> Row(std::size_t i) { return Table()->AsTable()->Row(i); }
    // "guid threat path", "checked" appended when checked, "-" for a blank disabled row.
    std::string Shows(std::size_t i) {
        const auto row = Row(i);
        // A row counts as blank only when all of this holds. One that was only partly cleared
        // falls through to the text below, so a comparison with "-" fails and prints what was left
        // over. The date in child 2 is not looked at here.
        if (row->IsDisabled() && !row->HasAttribute("guid") && row->Child(0)->GetText().empty() &&
            row->Child(1)->GetText().empty() && !row->IsChecked())
            return "-";
        return StringHelper::ToNarrow(row->GetAttribute("guid") + L" " + row->Child(0)->GetText() + L" " +
                                      row->Child(1)->GetText()) +
               (row->IsChecked() ? " checked" : "");
    }
    void Click(const std::wstring& selector) {
        // A fatal assertion leaves only this helper, not the test that called it, so after a
        // failed click the case still runs on and may report further failures.
        ASSERT_TRUE(driver_->Click(Find(selector))) << StringHelper::ToNarrow(selector);
        RunUntilIdle();
    }
    void ClickRow(std::size_t i) {
        ASSERT_TRUE(driver_->Click(Row(i)));
        RunUntilIdle();
    }
    bool Disabled(const std::wstring& button) { return Find(L"#scan-computer-quarantine-" + button)->IsDisabled(); }
    CorvaneDesktop::View::ScanComputerQuarantine& View() {
        // The cast to a reference throws std::bad_cast if the coordinator's child is not this
        // view, rather than yielding a null pointer.
        return dynamic_cast<CorvaneDesktop::View::ScanComputerQuarantine&>(
            *coordinator_->GetChild(ScanCoordinator::ScanComputerQuarantine));
    }
    // The pairs of guid and path sent by the latest restore, sorted so that cases do not depend on
    // the order in which the page collects its checked records. An empty result also stands for no
    // call at all.
    std::vector<std::pair<std::wstring, std::wstring>> Restored() {
        const auto calls = CallsOf<IRpcQuarantine::Method::RestoreRecords>();
        if (calls.empty()) return {};
        auto restored = std::get<0>(calls.back());
        std::sort(restored.begin(), restored.end());
        return restored;
    }

    std::vector<QuarantineRecord> quarantine_;
};

TEST_F(ScanComputerQuarantineTest, AWindowEndsAtTheLastRecord) {
    Fill(100);
    ReportCount();
    // A window of ten rows starting at 95 would run to 105, past the 100 records, so the page
    // pulls the offset back to 90 and fills all ten rows.
    const MarkupFrame::TableRequest request = driver_->ScrollTable(Table(), 95);
    EXPECT_EQ(request.total, 100u);
    EXPECT_EQ(request.offset, 90u);
    for (std::size_t i = 1; i <= 10; ++i) {
        const std::string n = std::to_string(89 + i);
        EXPECT_EQ(Shows(i), "guid-" + n + " Threat-" + n + " /q/file-" + n);
    }
    // Reporting the count may already have caused a query, so the last one is taken as the
    // scroll's.
    const auto asked = CallsOf<IRpcQuarantine::Method::QueryRecords>().back();
    EXPECT_EQ(std::get<0>(asked), 90u);
    EXPECT_EQ(std::get<1>(asked), 10u);
    EXPECT_FALSE(Disabled(L"delete-all"));
}

// The prefix goes only when it is complete and at the very start. The third path has it in the
// middle and the fourth lacks its closing backslash, so both are shown unchanged.
TEST_F(ScanComputerQuarantineTest, ShownPathsLoseALeadingLongPathPrefixOnly) {
    const std::vector<std::pair<std::wstring, std::string>> cases = {
        {L"\\\\?\\C:\\Quarantine\\a.exe", "C:\\Quarantine\\a.exe"},
        {L"C:\\Quarantine\\a.exe", "C:\\Quarantine\\a.exe"},
        {L"C:\\x\\\\?\\y.exe", "C:\\x\\\\?\\y.exe"},
        {L"\\\\?C:\\a.exe", "\\\\?C:\\a.exe"}};
    for (const auto& [path, shown] : cases) quarantine_.push_back(QuarantineRecord{L"g", path, L"T"});
    ReportCount();
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Shows(i + 1), "g T " + cases[i].second);
}

TEST_F(ScanComputerQuarantineTest, EachRowShowsWhenItsFileWasQuarantinedAndNothingWhenTheStoreDidNotSay) {
    // Times are seconds since the 1970 epoch. Only 0 means that no time is known: -86400 is one
    // day before the epoch and is still shown as a date, so a test for "greater than zero" would
    // be wrong here.
    quarantine_ = {QuarantineRecord{L"a", L"/q/a", L"T", 1767225600}, QuarantineRecord{L"b", L"/q/b", L"T", 0},
                   QuarantineRecord{L"c", L"/q/c", L"T", -86400}};
    ReportCount();
    const auto date = [this](std::size_t row) { return Row(row)->Child(2)->GetText(); };
    // The expected text comes from the same local-time helper, which keeps the case independent of
    // the machine's time zone. The check for a non-empty text below keeps two empty strings from
    // passing as equal.
    EXPECT_EQ(date(1), StringHelper::LocalTimeText(boost::posix_time::from_time_t(1767225600)));
    EXPECT_FALSE(date(1).empty());
    EXPECT_EQ(date(2), L"");
    EXPECT_EQ(date(3), StringHelper::LocalTimeText(boost::posix_time::from_time_t(-86400)));
    // A row past the records keeps no date of the one it showed before.
    quarantine_.resize(1);
    ReportCount();
    EXPECT_EQ(date(2), L"");
    EXPECT_EQ(Shows(2), "-");
}

TEST_F(ScanComputerQuarantineTest, AnEmptyQuarantineDrawsBlankDisabledRowsWithoutAskingForRecords) {
    Fill(3);
    ReportCount();
    EXPECT_EQ(Shows(3), "guid-2 Threat-2 /q/file-2");
    EXPECT_EQ(Shows(4), "-");
    Fill(0);
    // Drops the queries made while three records were listed, so the count of 0 below speaks only
    // of the draw after the quarantine became empty.
    fake_->ClearRecords();
    ReportCount();
    for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(Shows(i), "-");
    EXPECT_EQ(CountCalls<IRpcQuarantine::Method::QueryRecords>(), 0u);
    EXPECT_TRUE(Disabled(L"delete-all"));
}

// A quarantine the service counts empty for this user (another user's files are not shown) says so in words above
// its blank rows; before the service has counted, or while it is away, nothing is said of it, and a file counted
// takes the words away.
TEST_F(ScanComputerQuarantineTest, AnEmptyQuarantineSaysSoOnceTheServiceCountedIt) {
    const auto empty = [this] { return driver_->IsShown(Find(L"#scan-computer-quarantine-empty")); };
    // Makes the table draw before any count has arrived. Its total is 0 then as well, so the page
    // has to tell "not counted yet" from "counted as empty".
    driver_->RequestRows(Table());
    EXPECT_FALSE(empty()) << "said empty before the service counted";
    Fill(0);
    ReportCount();
    EXPECT_TRUE(empty());
    EXPECT_EQ(driver_->VisibleText(Find(L"#scan-computer-quarantine-empty")),
              L"There are no quarantined files to show.");
    Fill(1);
    ReportCount();
    EXPECT_FALSE(empty());
    Disconnect();
    // While disconnected the table reports a total of 0 again, yet that 0 is not the service's
    // count and must not bring the words back.
    driver_->RequestRows(Table());
    EXPECT_FALSE(empty()) << "said empty while the service is away";
}

TEST_F(ScanComputerQuarantineTest, CheckMarksSurvivePagingAndReloadsAndDriveTheButtons) {
    Fill(100);
    ReportCount();
    EXPECT_TRUE(Disabled(L"restore"));
    ClickRow(2);
    EXPECT_EQ(Shows(2), "guid-1 Threat-1 /q/file-1 checked");
    EXPECT_FALSE(Disabled(L"restore"));
    EXPECT_FALSE(Disabled(L"delete"));
    // Row 2 now holds record 51 and is drawn unchecked: the mark belongs to the record's guid, not
    // to the row's position.
    driver_->ScrollTable(Table(), 50);
    EXPECT_EQ(Shows(2), "guid-51 Threat-51 /q/file-51");
    driver_->ScrollTable(Table(), 0);
    EXPECT_EQ(Shows(2), "guid-1 Threat-1 /q/file-1 checked");
    ReportCount();
    EXPECT_EQ(Shows(2), "guid-1 Threat-1 /q/file-1 checked");
    // A second click on the row takes the mark away, and with nothing checked both buttons are
    // disabled again.
    ClickRow(2);
    EXPECT_TRUE(Disabled(L"restore"));
    EXPECT_TRUE(Disabled(L"delete"));
}

TEST_F(ScanComputerQuarantineTest, TheCountIsTheLastReportedOneAndWrittenOnlyWhileConnected) {
    Fill(5);
    // Connected before any callback: the count is 0 and no record is asked for.
    EXPECT_EQ(driver_->RequestRows(Table()).total, 0u);
    EXPECT_EQ(CountCalls<IRpcQuarantine::Method::QueryRecords>(), 0u);
    // A count another program asked for refreshes this table too.
    ReportCount();
    EXPECT_EQ(Shows(5), "guid-4 Threat-4 /q/file-4");
    EXPECT_EQ(driver_->RequestRows(Table()).total, 5u);
    Disconnect();
    // The five records are still in quarantine_; the total drops to 0 because the connection is
    // gone, not because the store changed.
    EXPECT_EQ(driver_->RequestRows(Table()).total, 0u);
}

TEST_F(ScanComputerQuarantineTest, RestoreSendsTheCheckedRecordsAndRowsGoOnlyWhenTheServiceReportsThem) {
    // The first path carries the long-path prefix, to check that it is missing both from the row
    // and from the path sent back with the restore.
    quarantine_ = {{L"a", L"\\\\?\\/home/u/a.exe", L"T"}, {L"b", L"/home/u/b.exe", L"T"}, {L"c", L"/c", L"T"}};
    ReportCount();
    ClickRow(1);
    ClickRow(2);
    // Restoring lets the threat back: the question names it first, and only "Yes" restores.
    Box().Calls();
    Click(L"#scan-computer-quarantine-restore");
    const std::vector<std::string> asked = Box().Calls();
    // Fatal, because entries 0 and 2 are read by index below.
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[0],
              "SetActionType " +
                  std::to_string(CorvaneDesktop::View::IMessageBox::ActionType::RestoreInfectedQuarantineRecords));
    // Both checked records carry the threat T, and the question names it once.
    EXPECT_EQ(asked[2],
              "SetText The selected files are infected with: T. Restored, they go back where they were and can harm "
              "this computer again. Do you want to restore them?");
    EXPECT_EQ(LightBox(), "MessageBox");
    EXPECT_TRUE(Restored().empty());
    // Right is the "No" button: the question closes without a restore being sent, and the marks
    // remain, so the second click can ask again.
    Box().Answer(CorvaneDesktop::View::IMessageBox::Right);
    EXPECT_TRUE(Restored().empty());
    Click(L"#scan-computer-quarantine-restore");
    Box().Answer(CorvaneDesktop::View::IMessageBox::Left);
    EXPECT_EQ(Restored(),
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"a", L"/home/u/a.exe"}, {L"b", L"/home/u/b.exe"}}));
    // The restore call was answered, yet the row stays, still checked, until the service signals
    // the deletion.
    EXPECT_EQ(Shows(1), "a T /home/u/a.exe checked");

    fake_->ClearRecords();
    quarantine_.erase(quarantine_.begin());
    Emit<CorvaneServiceKernel::IRpcQuarantineSignal::Method::RecordsDeleted>(
        std::vector<std::wstring>{L"a"});  // RecordsDeleted
    // RecordsDeleted carries guids but no total, so the page asks for the count once and redraws
    // when the TotalRecordsCount signal answers.
    EXPECT_EQ(CountCalls<IRpcQuarantine::Method::TotalRecordsCount>(), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"query quarantine total records count"), 1u);
    ReportCount();
    // Record b moved up from row 2 to row 1 and kept its mark, while a's mark was forgotten with
    // its deletion.
    EXPECT_EQ(Shows(1), "b T /home/u/b.exe checked");
    EXPECT_EQ(Shows(2), "c T /c");
    // A record that comes back is drawn unchecked.
    quarantine_.insert(quarantine_.begin(), QuarantineRecord{L"a", L"/home/u/a.exe", L"T"});
    // The guid is the same as before, so a mark left behind by RecordsDeleted would show up here
    // as " checked".
    ReportCount();
    EXPECT_EQ(Shows(1), "a T /home/u/a.exe");
}

TEST_F(ScanComputerQuarantineTest, DeletionsAskFirstAndOnlyYesOnTheirOwnQuestionsSends) {
    Fill(3);
    ReportCount();
    ClickRow(3);
    // Reading the calls also empties the list, so the exact comparison below sees only those of
    // the delete question.
    Box().Calls();
    Click(L"#scan-computer-quarantine-delete");
    // The order is part of the check. Button 0 is "Yes" and is answered as Left, button 2 is "No"
    // and is answered as Right, and the middle button is hidden.
    EXPECT_EQ(Box().Calls(),
              (std::vector<std::string>{"SetActionType 4", "SetTitle Confirm Deletion",
                                        "SetText Are you sure you want to delete selected file(s)? This cannot be "
                                        "undone.",
                                        "HideButton 1", "SetButtonText 2 No", "SetButtonText 0 Yes", "ShowButton 0",
                                        "ShowButton 2"}));
    EXPECT_EQ(LightBox(), "MessageBox");
    Box().Answer(CorvaneDesktop::View::IMessageBox::Right);
    EXPECT_EQ(CountCalls<IRpcQuarantine::Method::DeleteRecords>(), 0u);

    Click(L"#scan-computer-quarantine-delete");
    Box().Answer(CorvaneDesktop::View::IMessageBox::Left);
    ASSERT_EQ((CallsOf<IRpcQuarantine::Method::DeleteRecords>().size()), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcQuarantine::Method::DeleteRecords>()[0]), std::vector<std::wstring>{L"guid-2"});
    // Still there until the service reports it.
    EXPECT_EQ(Shows(3), "guid-2 Threat-2 /q/file-2 checked");

    Box().Calls();
    Click(L"#scan-computer-quarantine-delete-all");
    // Entry 2 is the text, after the action type and the title; at() throws if the box received
    // fewer calls.
    EXPECT_EQ(Box().Calls().at(2), "SetText Are you sure you want to delete all files? This cannot be undone.");
    Box().Answer(CorvaneDesktop::View::IMessageBox::Left);
    ASSERT_EQ((CallsOf<IRpcQuarantine::Method::DeleteAllRecords>().size()), 1u);
    // Deleting everything sends the caller's process id in place of a list of guids.
    EXPECT_EQ(std::get<0>(CallsOf<IRpcQuarantine::Method::DeleteAllRecords>()[0]),
              static_cast<std::uint32_t>(getpid()));

    // Another page's question answered "Yes" deletes nothing here.
    for (const auto type : {CorvaneDesktop::View::IMessageBox::ActionType::None,
                            CorvaneDesktop::View::IMessageBox::ActionType::DeleteSelectedExcludePaths,
                            CorvaneDesktop::View::IMessageBox::ActionType::DeleteSelectedCustomScanPaths}) {
        // Setting the type by hand stands in for a question put up by another page. The page must
        // look at the type when the answer comes, since the box is shared.
        Box().SetActionType(type);
        Box().Answer(CorvaneDesktop::View::IMessageBox::Left);
    }
    // The sum stays at the one DeleteRecords and the one DeleteAllRecords sent above.
    EXPECT_EQ(
        CountCalls<IRpcQuarantine::Method::DeleteRecords>() + CountCalls<IRpcQuarantine::Method::DeleteAllRecords>(),
        2u);

    Emit<CorvaneServiceKernel::IRpcQuarantineSignal::Method::AllRecordsDeleted>();  // AllRecordsDeleted forgets every
                                                                                    // check mark
    std::vector<std::wstring> ids;
    // The mark on guid-2 was still set before the signal, so an empty list shows that the signal
    // cleared it.
    View().GetSelectedRecords(ids);
    EXPECT_TRUE(ids.empty());
}

TEST_F(ScanComputerQuarantineTest, YesOnDeleteAllIsSentWhateverTheCountAndNothingWithoutTheService) {
    // The question is set on the box directly, without the button. No count has been reported in
    // this case, so the call goes out while the page's count is still 0.
    Box().SetActionType(CorvaneDesktop::View::IMessageBox::ActionType::DeleteAllQuarantineRecords);
    Box().Answer(CorvaneDesktop::View::IMessageBox::Left);
    EXPECT_EQ(CountCalls<IRpcQuarantine::Method::DeleteAllRecords>(), 1u);
    Disconnect();
    Click(L"#scan-computer-quarantine-back");
    EXPECT_EQ(Shown(), "ScanComputer");
    coordinator_->ShowScanComputerQuarantine();
    Click(L"#scan-computer-quarantine-scan-computer");
    EXPECT_EQ(Shown(), "ScanComputer");
    coordinator_->ShowScanComputerQuarantine();
    Box().SetActionType(CorvaneDesktop::View::IMessageBox::ActionType::DeleteAllQuarantineRecords);
    Box().Answer(CorvaneDesktop::View::IMessageBox::Left);
    // Still the one call from before the disconnect; both links back to the scan page kept working
    // without the service.
    EXPECT_EQ(CountCalls<IRpcQuarantine::Method::DeleteAllRecords>(), 1u);
}

TEST_F(ScanComputerQuarantineTest, FailuresOfTheFourCallsAreLoggedAndThePageStays) {
    Fill(3);
    ReportCount();
    ClickRow(1);
    using Quarantine = IRpcQuarantine::Method;
    for (const std::int32_t method : {Quarantine::QueryRecords::id, Quarantine::RestoreRecords::id,
                                      Quarantine::DeleteRecords::id, Quarantine::DeleteAllRecords::id})
        fake_->Fail<IRpcQuarantine>(method, RCF::RcfError_FeatureNotAvailable, "quarantine gone");
    driver_->ScrollTable(Table(), 0);
    // With the query failing the row is drawn blank, but guid-0 stays checked in the page's own
    // store, which is why restore can still be clicked below.
    EXPECT_EQ(Shows(1), "-");
    Click(L"#scan-computer-quarantine-restore");
    Box().Answer(CorvaneDesktop::View::IMessageBox::Left);
    Box().SetActionType(CorvaneDesktop::View::IMessageBox::ActionType::DeleteSelectedQuarantineRecords);
    Box().Answer(CorvaneDesktop::View::IMessageBox::Left);
    Box().SetActionType(CorvaneDesktop::View::IMessageBox::ActionType::DeleteAllQuarantineRecords);
    Box().Answer(CorvaneDesktop::View::IMessageBox::Left);
    // One error for each failing call: the query from the scroll, then the restore, the deletion
    // of the selected records and the deletion of all.
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"quarantine gone"), 4u);
    EXPECT_EQ(Shown(), "ScanComputerQuarantine");
    EXPECT_FALSE(Disabled(L"restore"));
}

TEST_F(ScanComputerQuarantineTest, AFailingStoreIsLoggedAndLeavesTheButtonsDisabled) {
    Fill(3);
    ReportCount();
    ClickRow(1);
    // The page keeps its check marks in an SQL table. Dropping it makes the later reads and writes
    // of the marks fail.
    View().StoreForTesting()->exec("drop table noname");
    ClickRow(2);
    // One click fails twice, once when the mark is changed and once when the buttons are worked
    // out from the marks.
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanComputerQuarantine::ButtonClick").size(), 1u);
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanComputerQuarantine::UpdateButtons").size(), 1u);
    // The first click had enabled restore, so the failure has to switch it off actively: marks
    // that cannot be read count as none.
    EXPECT_TRUE(Disabled(L"restore"));
    // A failing row lookup draws the row unchecked, unlogged.
    ReportCount();
    EXPECT_EQ(Shows(1), "guid-0 Threat-0 /q/file-0");
    std::vector<std::pair<std::wstring, std::wstring>> selected;
    View().GetSelectedRecords(selected);
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanComputerQuarantine::GetSelectedRecords").size(), 1u);
    EXPECT_TRUE(selected.empty());
    View().RemoveRecords({L"guid-0", L"guid-1"});
    // Two guids give two errors, so a failure on the first does not keep the second from being
    // tried.
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanComputerQuarantine::RemoveRecords::<lambda_1>::operator ()").size(),
              2u);
    View().RemoveAllRecords();
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanComputerQuarantine::RemoveAllRecords").size(), 1u);
}

// As the program starts: the service is there before the pages load.
class ScanComputerQuarantineAtStartTest : public ScanComputerQuarantineTest {
  protected:
    // googletest constructs the fixture before it calls SetUp, so the flag is already set when
    // SetUp opens the page.
    ScanComputerQuarantineAtStartTest() { programOrder_ = true; }
};

TEST_F(ScanComputerQuarantineAtStartTest, ThePageAsksForTheCountAndListsTheRecordsTheServiceReports) {
    // Nothing has been reported yet, so this one request comes from the page's own start.
    EXPECT_EQ(CountCalls<IRpcQuarantine::Method::TotalRecordsCount>(), 1u);
    Fill(2);
    ReportCount();
    EXPECT_EQ(Shows(1), "guid-0 Threat-0 /q/file-0");
    EXPECT_EQ(Shows(2), "guid-1 Threat-1 /q/file-1");
    EXPECT_EQ(Shows(3), "-");
}

}  // namespace
}  // namespace CorvaneDesktopTests
