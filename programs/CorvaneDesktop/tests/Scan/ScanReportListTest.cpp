// The report list page against the fake service.

#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/IScanReportList.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "FakeService/ScannerHistoryReplies.h"
#include "Localization/IDirector.h"
#include "MarkupFrame/ITableElement.h"
#include "MarkupFrame/TableRequest.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::IMessageBox;
using CorvaneDesktop::View::ScanCoordinator;
using CorvaneServiceKernel::IRpcScannerHistory;
using CorvaneServiceKernel::ScannerHistoryReport;

// Drives the scan report list page against a fake service whose whole history is reports_. A test
// fills reports_, makes the page ask for rows (a table request, a scroll or a signal from the
// service), then reads rows, buttons and the fake's recorded calls. The handlers read reports_ at
// the moment of the call, so a new Fill changes what the service answers at once, but the page
// shows it only after its next request. SetUp leaves the page shown, connected and with no calls
// recorded.
class ScanReportListTest : public ScanPageTest {
  protected:
    void SetUp() override {
        ScanPageTest::SetUp();
        fake_->On<IRpcScannerHistory::Method::ReportsCount>([this] { return std::uint64_t(reports_.size()); });
        fake_->On<IRpcScannerHistory::Method::QueryReports>(
            [this](std::uint64_t& offset, std::uint64_t& count, std::vector<ScannerHistoryReport>& reports) {
                // Three bounds apply: the end of the history, the count asked for and page_. With
                // page_ at 3, a request for offset 4 and count 10 gets reports 4, 5 and 6; an
                // offset past the end gets nothing.
                for (std::uint64_t i = offset; i < reports_.size() && i < offset + std::min(count, page_); ++i)
                    reports.push_back(reports_[i]);
            });
        // Runs before Open so that the pages load with the languages in place.
        if (german_) LoadLanguages();
        Open();
        Ping();
        coordinator_->ShowScanReportList();
        // Drops the calls made by connecting and showing the page, so a test counts only what it
        // causes itself.
        fake_->ClearRecords();
    }

    // n reports; report i has id 10 + i, type i % 5, start time i minutes after 2016-03-05 14:07:09 UTC.
    void Fill(std::size_t n) {
        // Replaces the history instead of adding to it. The page is not told.
        reports_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            ScannerHistoryReport report;
            report.Id = 10 + i;
            // Type 4 has no caption, so every fifth report gives a row with an id but an empty
            // first cell.
            report.ScanType = static_cast<CorvaneCommon::ScanType::Enum>(i % 5);
            // Minutes differ from report to report, so no two rows share a time: report 0 starts
            // at 14:07:09, report 29 at 14:36:09.
            report.StartTime = StringHelper::ToWide(StringHelper::ToIsoBasicText(boost::posix_time::ptime(
                boost::gregorian::date(2016, 3, 5), boost::posix_time::time_duration(14, 7 + static_cast<int>(i), 9))));
            reports_.push_back(report);
        }
    }

    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& selector) {
        return Element(ScanCoordinator::ScanReportList, selector);
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Table() { return Find(L"#scan-report-list-table table"); }
    // Reports start at row 1 of the table. Row r of a window at offset o shows reports_[o + r -
    // 1]: at offset 4, row 1 shows the report with id 14.
    boost::intrusive_ptr<MarkupFrame::IElement> Row(std::size_t i) { return Table()->AsTable()->Row(i); }
    // "id", "checked" appended when checked; "-" for a blank disabled row.
    std::string Shows(std::size_t i) {
        const auto row = Row(i);
        // All conditions must hold together. A row that keeps an old id, caption, time or check
        // mark falls through to the id text and fails a comparison with "-". The result cell is
        // not looked at here.
        if (row->IsDisabled() && !row->HasAttribute("id") && row->Child(0)->GetText().empty() &&
            row->Child(1)->GetText().empty() && !row->IsChecked())
            return "-";
        return StringHelper::ToNarrow(row->GetAttribute("id")) + (row->IsChecked() ? " checked" : "");
    }
    void Click(const boost::intrusive_ptr<MarkupFrame::IElement>& element) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test runs
        // on without the click's effects.
        ASSERT_TRUE(driver_->Click(element));
        RunUntilIdle();
    }
    // The count is asked for even when the history is empty, while QueryReports is then not sent,
    // so only ReportsCount marks each reload.
    std::size_t Reloads() { return CountCalls<IRpcScannerHistory::Method::ReportsCount>(); }

    // Tests may change single reports in place after Fill, as long as they do so before the page
    // asks for rows.
    std::vector<ScannerHistoryReport> reports_;
    // What one reply of the service holds at most.
    std::uint64_t page_ = 1000;
};

class ScanReportListLanguageTest : public ScanReportListTest {
  protected:
    // Set in the constructor because SetUp, which reads it, runs after construction.
    ScanReportListLanguageTest() { german_ = true; }
};

TEST_F(ScanReportListLanguageTest, ALanguageChangeDrawsTheTypeCaptionsAgain) {
    Fill(1);
    driver_->RequestRows(Table());
    ASSERT_EQ(Row(1)->Child(0)->GetText(), L"Quick");
    const auto director = CorvaneDesktop::Main::Instance()->LocalizationDirector();
    ASSERT_TRUE(director);
    // From here on only requests caused by the language change are counted.
    fake_->ClearRecords();
    ASSERT_TRUE(director->SetCurrentLocale(1));
    RunUntilIdle();
    // At least one, since the number of reloads a language change causes is not fixed here.
    EXPECT_GE(Reloads(), 1u);
    EXPECT_EQ(Row(1)->Child(0)->GetText(), L"Schnell");
}

TEST_F(ScanReportListTest, RowsShowTheTypeCaptionAndTheLocalStartTimeAndEmptyRowsAreDisabled) {
    Fill(5);
    const auto request = driver_->RequestRows(Table());
    EXPECT_EQ(request.total, 5u);
    EXPECT_EQ(request.offset, 0u);
    const std::vector<std::wstring> types = {L"Quick", L"Full", L"Custom", L"Context Menu", L""};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Row(i + 1)->GetAttribute("id"), std::to_wstring(10 + i));
        EXPECT_EQ(Row(i + 1)->Child(0)->GetText(), types[i]);
        // The expected text comes from the same conversion to local time, so the test holds in any
        // time zone.
        EXPECT_EQ(Row(i + 1)->Child(1)->GetText(), StringHelper::LocalTimeText(reports_[i].StartTime));
        // Without this, the comparison above would also pass if both texts were empty.
        EXPECT_FALSE(Row(i + 1)->Child(1)->GetText().empty());
    }
    // Rows 1 to 5 hold the reports, so the blank ones start at 6.
    for (std::size_t i = 6; i < Table()->AsTable()->RowCount(); ++i) EXPECT_EQ(Shows(i), "-") << i;
    EXPECT_FALSE(Find(L"#scan-report-list-delete-all")->IsDisabled());
    EXPECT_TRUE(Find(L"#scan-report-list-delete-selected")->IsDisabled());

    // An empty history asks for no window.
    Fill(0);
    fake_->ClearRecords();
    driver_->RequestRows(Table());
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::QueryReports>(), 0u);
    EXPECT_EQ(Shows(1), "-");
    EXPECT_TRUE(Find(L"#scan-report-list-delete-all")->IsDisabled());
}

// The result column counts as the report pages do, from the service's counts in each report's record (no row is
// read): threats apart from the files not judged, the files the user could not read among the latter, the threats in
// another user's files among the threats.
TEST_F(ScanReportListTest, EachRowSaysWhatItsScanFound) {
    using CorvaneAntiMalwareEngine::ObjectStatus;
    using CorvaneAntiMalwareEngine::ScanAction;
    using CorvaneServiceKernel::ScannerHistoryInfectedObject;
    // Ids run from 10 to 15, and the sixth report has type 0 again.
    Fill(6);
    reports_[2].NotReadableByCaller = 2;
    // Another user's scan: 27 threats this user may not see.
    reports_[5].ThreatsNotShown = 27;
    reports_[5].NotReadableByCaller = 2;
    // A custom scan with Archives off that met two archives.
    reports_[4].ArchivesNotOpened = 2;
    std::map<std::uint64_t, std::vector<ScannerHistoryInfectedObject>> objects;
    // Takes the report's id, not its index: add(11, ...) belongs to reports_[1]. Object ids count
    // from 1 within each report.
    const auto add = [&](std::uint64_t report, ObjectStatus::Enum status, ScanAction::Enum action) {
        ScannerHistoryInfectedObject object;
        object.Id = objects[report].size() + 1;
        object.ObjectPath = L"/s/" + std::to_wstring(object.Id);
        object.ObjectStatus = status;
        object.ScanAction = action;
        objects[report].push_back(object);
    };
    // A threat already moved still counts as found.
    add(11, ObjectStatus::Moved, ScanAction::QuarMoveArch);
    // This failed file and the two unreadable ones set above make the "3 not judged" of the third
    // row.
    add(12, ObjectStatus::ScanFailed, ScanAction::None);
    for (int i = 0; i < 3; ++i) add(13, ObjectStatus::Infected, ScanAction::QuarMoveArch);
    // A password-protected file is not judged, so it stays out of the three threats: "3 threats
    // found; 1 not judged".
    add(13, ObjectStatus::PasswordProtected, ScanAction::None);
    // Reports without objects get an empty list from the map's operator[], and so count nothing.
    for (ScannerHistoryReport& report : reports_) FakeService::CountByFate(report, objects[report.Id]);
    // Another user's scan: 27 threats this user may not see, and 2 files it could not read.
    reports_[5].NotReadableByCaller = 2;
    // Copies one of the objects added for report 13, so those must be added first: front() on an
    // empty vector is undefined.
    FakeService::CountByFate(reports_[5], {}, std::vector<ScannerHistoryInfectedObject>(27, objects[13].front()));
    fake_->ClearRecords();
    driver_->RequestRows(Table());
    const std::vector<std::wstring> results = {
        L"No threats found",
        L"1 threat found",
        L"No threats found; 3 not judged",
        L"3 threats found; 1 not judged",
        L"No threats in what was scanned; 2 archives not opened",
        L"27 threats found, not shown to you: another user's files; 2 not judged"};
    for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(Row(i + 1)->Child(2)->GetText(), results[i]) << i;
    // The button stays in the last cell.
    EXPECT_EQ(Row(1)->Child(3)->Child(0)->Child(0)->GetText(), L"Details");
    // A call for the objects of a single report would fail here, which holds the page to the
    // counts in the records.
    for (const FakeService::Record& record : fake_->Records())
        EXPECT_TRUE(record.IsIdentify() || record.Is<IRpcScannerHistory::Method::QueryReports>() ||
                    record.Is<IRpcScannerHistory::Method::ReportsCount>())
            << record.interfaceName << " " << record.methodId;

    // A row past the history keeps no result of the report it showed before.
    Fill(1);
    driver_->RequestRows(Table());
    // Checked apart from Shows, which does not read this cell.
    EXPECT_EQ(Row(2)->Child(2)->GetText(), L"");
    EXPECT_EQ(Shows(2), "-");
}

// A reply of the service may hold fewer reports than asked (its bound of bytes): the window reads on from where it
// ended, and shows every row.
TEST_F(ScanReportListTest, TheWindowReadsOnWhereTheServicesReplyEnded) {
    Fill(30);
    page_ = 3;
    // Leaves out row 0, which carries no report.
    const std::size_t rows = Table()->AsTable()->RowCount() - 1;
    const auto window = driver_->ScrollTable(Table(), 4);
    EXPECT_EQ(window.offset, 4u);
    // Starts at id 14 for offset 4 and goes up by one per row, so a gap or a repeat where two
    // replies of three meet would show.
    for (std::size_t i = 1; i <= rows; ++i) EXPECT_EQ(Shows(i), std::to_string(14 + i - 1)) << i;
}

TEST_F(ScanReportListTest, TheWindowEndsAtTheLastReportAndCheckMarksSurvivePaging) {
    Fill(30);
    const std::size_t rows = Table()->AsTable()->RowCount() - 1;
    driver_->ScrollTable(Table(), 0);
    Click(Row(2));
    EXPECT_EQ(Shows(2), "11 checked");
    EXPECT_FALSE(Find(L"#scan-report-list-delete-selected")->IsDisabled());
    const auto far = driver_->ScrollTable(Table(), 29);
    // The window is moved back to stay full. With 10 rows, asking for offset 29 gives 20, and row
    // 10 shows report 29, id 39.
    EXPECT_EQ(far.offset, 30 - rows);
    EXPECT_EQ(Shows(rows), "39");
    driver_->ScrollTable(Table(), 0);
    // Row 2 showed another report in between, so the mark belongs to the report and not to the
    // row.
    EXPECT_EQ(Shows(2), "11 checked");
}

TEST_F(ScanReportListTest, AClickOnAnEmptiedRowLogsAndStoresNothing) {
    Fill(1);
    driver_->RequestRows(Table());
    // The page keeps an emptied row disabled; one the page enables still carries no report.
    Row(3)->SetDisabled(false);
    Click(Row(3));
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanReportList::ButtonClick").size(), 1u);
    EXPECT_TRUE(Find(L"#scan-report-list-delete-selected")->IsDisabled());
}

TEST_F(ScanReportListTest, TheRowButtonRaisesTheReportClickWithTheRowsId) {
    Fill(3);
    driver_->RequestRows(Table());
    std::vector<std::uint64_t> clicked;
    // Declared after clicked, so it disconnects before the vector its slot refers to is destroyed.
    const boost::signals2::scoped_connection connection =
        dynamic_cast<CorvaneDesktop::View::IScanReportList&>(*coordinator_->GetChild(ScanCoordinator::ScanReportList))
            .ReportClick([&clicked](std::uint64_t id) { clicked.push_back(id); });
    Click(Row(2)->QuerySelector(L"button"));
    EXPECT_EQ(clicked, std::vector<std::uint64_t>{11});
}

TEST_F(ScanReportListTest, EachOfTheFiveTriggersReloadsTheTable) {
    Fill(2);
    const std::vector<std::pair<std::string, std::function<void()>>> triggers = {
        {"ReportAdded",
         [this] { Emit<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::ReportAdded>(std::uint64_t(11)); }},
        {"ReportsDeleted",
         [this] {
             Emit<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::ReportsDeleted>(
                 std::vector<std::uint64_t>{10});
         }},
        {"AllReportsDeleted",
         [this] { Emit<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::AllReportsDeleted>(); }},
        {"Started", [this] { Reconnect(); }}};
    for (const auto& [name, trigger] : triggers) {
        // Cleared in each round, so that no trigger passes on the reload of the one before.
        fake_->ClearRecords();
        trigger();
        EXPECT_GE(Reloads(), 1u) << name;
    }
}

TEST_F(ScanReportListTest, DeletionsAskFirstAndOnlyYesOnTheirOwnQuestionsSends) {
    Fill(3);
    driver_->RequestRows(Table());
    Click(Row(1));
    Click(Row(3));
    Box().Calls();
    Click(Find(L"#scan-report-list-delete-selected"));
    EXPECT_EQ(Box().actionType, IMessageBox::ActionType::DeleteSelectedScanReports);
    // Right is the No of this question and Left the Yes.
    Box().Answer(IMessageBox::Right);
    RunUntilIdle();
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::DeleteReports>(), 0u);
    // The marks outlive a No: the same two reports can be asked about again without new clicks.
    Click(Find(L"#scan-report-list-delete-selected"));
    Box().Answer(IMessageBox::Left);
    RunUntilIdle();
    const auto deleted = CallsOf<IRpcScannerHistory::Method::DeleteReports>();
    ASSERT_EQ(deleted.size(), 1u);
    // Rows 1 and 3 were marked, which are ids 10 and 12.
    EXPECT_EQ(std::get<0>(deleted[0]), (std::vector<std::uint64_t>{10, 12}));

    Click(Find(L"#scan-report-list-delete-all"));
    EXPECT_EQ(Box().actionType, IMessageBox::ActionType::DeleteAllScanReports);
    Box().Answer(IMessageBox::Left);
    RunUntilIdle();
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::DeleteAllReports>(), 1u);

    // Another page's question: nothing here.
    Box().actionType = IMessageBox::ActionType::DeleteAllQuarantineRecords;
    Box().Answer(IMessageBox::Left);
    RunUntilIdle();
    // The records were not cleared since, so a count still at 1 means this answer sent nothing.
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::DeleteAllReports>(), 1u);
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::DeleteReports>(), 1u);

    // The service's answer forgets the marks; a later delete-selected sends an empty list.
    Emit<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::ReportsDeleted>(std::vector<std::uint64_t>{10, 12});
    // The fake still lists both reports, so the row stays and only its mark is gone.
    EXPECT_EQ(Shows(1), "10");
    // The question is set by hand, with no click on the button.
    Box().actionType = IMessageBox::ActionType::DeleteSelectedScanReports;
    Box().Answer(IMessageBox::Left);
    RunUntilIdle();
    const auto empty = CallsOf<IRpcScannerHistory::Method::DeleteReports>();
    // The first call is the deletion of 10 and 12 above, the second the empty one.
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_TRUE(std::get<0>(empty[1]).empty());
}

// The reports are every user's record: a deletion the service refuses to a user who is no administrator, or fails,
// is told once the question has closed, and the rows stay.
TEST_F(ScanReportListTest, ADeletionTheServiceRefusesOrFailsIsToldAndTheRowsStay) {
    Fill(3);
    driver_->RequestRows(Table());
    Click(Row(2));
    // Must outlive the table below, which keeps pointers into its text.
    const std::wstring refusal =
        L"Only an administrator of this computer can delete scan reports: they are the record of every user's scans.";
    const struct {
        const wchar_t* button;
        int error;
        const wchar_t* told;
    } rows[] = {{L"#scan-report-list-delete-selected", RCF::RcfError_AccessDenied, refusal.c_str()},
                {L"#scan-report-list-delete-all", RCF::RcfError_AccessDenied, refusal.c_str()},
                {L"#scan-report-list-delete-selected", RCF::RcfError_FeatureNotAvailable,
                 L"The change was not made. No history."}};
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.button));
        fake_->Fail<IRpcScannerHistory::Method::DeleteReports>(row.error, "no history");
        // Both methods fail in each round, whichever one the button sends.
        fake_->Fail<IRpcScannerHistory::Method::DeleteAllReports>(row.error, "no history");
        Click(Find(row.button));
        Box().Calls();
        Box().Answer(IMessageBox::Left);
        const std::vector<std::string> told = Box().Calls();
        // Searched for among the calls, because the box may get others besides this text.
        EXPECT_NE(std::find(told.begin(), told.end(), "SetText " + StringHelper::ToNarrow(row.told)), told.end());
        // The box is open again, or still, to tell the failure.
        EXPECT_EQ(LightBox(), "MessageBox");
        application_->HideMessageBox();
        EXPECT_EQ(Shows(1), "10");
        // The mark survives each failure, and the last round relies on it: delete-selected is used
        // there without marking a row again.
        EXPECT_EQ(Shows(2), "11 checked");
    }
}

// An empty history says so in words in place of a table of headers alone.
TEST_F(ScanReportListTest, AnEmptyListSaysThereIsNoReport) {
    const auto empty = [this] { return Find(L"#scan-report-list")->GetAttribute("empty"); };
    Fill(2);
    driver_->RequestRows(Table());
    EXPECT_EQ(empty(), L"0");
    Fill(0);
    // Sent after Fill(0), because the page reads the history again on this signal and would
    // otherwise still find two reports.
    Emit<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::AllReportsDeleted>();
    RunUntilIdle();
    EXPECT_EQ(empty(), L"1");
    EXPECT_EQ(Find(L"#scan-report-list-empty")->GetText(),
              L"No scan reports. When a scan ends, its report is listed here.");
}

TEST_F(ScanReportListTest, TheTwoLinksLeadToTheComputerScanPage) {
    for (const wchar_t* link : {L"#scan-report-list-scan-computer", L"#scan-report-list-back"}) {
        // Repeated for each link, since a click leaves the list page.
        coordinator_->ShowScanReportList();
        Click(Find(link));
        EXPECT_EQ(Shown(), "ScanComputer");
    }
}

// As the program starts with reports in the history: the service is there before the pages load.
class ScanReportListAtStartTest : public ScanReportListTest {
  protected:
    ScanReportListAtStartTest() {
        programOrder_ = true;
        // The history must be filled before SetUp opens the program, so it is done in the
        // constructor.
        Fill(2);
    }
};

TEST_F(ScanReportListAtStartTest, TheReportsOfTheHistoryAreListed) {
    // No rows are requested here: what shows comes from the page's own loading at the start.
    EXPECT_EQ(Shows(1), "10");
    EXPECT_EQ(Shows(2), "11");
    EXPECT_EQ(Shows(3), "-");
}

}  // namespace
}  // namespace CorvaneDesktopTests
