// The scan summary page against the fake service.

#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "FakeService/ScannerHistoryReplies.h"
#include "MarkupFrame/ISelectElement.h"
#include "MarkupFrame/ITableElement.h"
#include "MarkupFrame/TableRequest.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <tuple>

namespace CorvaneDesktopTests {
namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneDesktop::View::IMessageBox;
using CorvaneDesktop::View::ScanCoordinator;
using CorvaneServiceKernel::IRpcScanner;
using CorvaneServiceKernel::IRpcScannerHistory;
using CorvaneServiceKernel::ScannerHistoryInfectedObject;
using CorvaneServiceKernel::ScannerHistoryReport;

const std::uint64_t SummaryReport = 41;
using Fate = CorvaneServiceKernel::ScannerHistoryFate;

class ScanSummaryTest : public ScanPageTest {
  protected:
    void SetUp() override {
        ScanPageTest::SetUp();
        fake_->On<IRpcScannerHistory::Method::QueryReport>([this](std::uint64_t& id, ScannerHistoryReport& report) {
            report = record_;
            report.Id = id;
            if (id == SummaryReport) FakeService::CountByFate(report, objects_);
        });
        fake_->On<IRpcScannerHistory::Method::QueryInfectedObjectsByFate>(
            [this](std::uint64_t& report, std::uint32_t& fates, std::uint64_t& offset, std::uint64_t& limit,
                   std::vector<ScannerHistoryInfectedObject>& objects) {
                asked_.emplace_back(fates, offset, limit);
                if (report == SummaryReport) FakeService::PageByFate(objects_, fates, offset, limit, objects);
            });
        // Ended scans have objects to process: the coordinator shows this page.
        fake_->Reply<IRpcScannerHistory::Method::NonProcessedInfectedObjectsCount>(std::uint64_t(1));
        Open();
        Ping();
        coordinator_->ShowScanSummary();
        fake_->ClearRecords();
    }

    // n infected objects; object i has id 100 + i, threat "Threat-i", path "/s/file-i", action 9.
    void Fill(std::size_t n) {
        objects_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            ScannerHistoryInfectedObject object;
            object.Id = 100 + i;
            object.ObjectPath = L"/s/file-" + std::to_wstring(i);
            object.ObjectStatus = ObjectStatus::Infected;
            object.ThreatType = CorvaneAntiMalwareEngine::ThreatType::Virus;
            object.ThreatName = L"Threat-" + std::to_wstring(i);
            object.ScanAction = ScanAction::QuarMoveArch;
            objects_.push_back(object);
        }
    }

    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& selector) {
        return Element(ScanCoordinator::ScanSummary, selector);
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Row(std::size_t i) {
        return Find(L"#scan-summary-result-table")->AsTable()->Row(i);
    }
    // "id type threat path | select value" or "... | text status"; "-" for a cleared row.
    std::string Shows(std::size_t i) {
        const auto row = Row(i);
        const auto cell = row->Child(3);
        const std::wstring state = cell->GetAttribute("state");
        if (row->IsDisabled() && !row->HasAttribute("db-id") && row->Child(0)->GetText().empty() &&
            row->Child(1)->GetText().empty() && row->Child(2)->GetText().empty() && state.empty())
            return "-";
        std::string shown = StringHelper::ToNarrow(row->GetAttribute("db-id") + L" " + row->Child(0)->GetText() + L" " +
                                                   row->Child(1)->GetText() + L" " + row->Child(2)->GetText());
        if (state == L"select")
            return shown + " | select " + std::to_string(cell->QuerySelector(L"select")->AsSelect()->SelectedValue());
        return shown + " | " + StringHelper::ToNarrow(state) + " " +
               StringHelper::ToNarrow(cell->QuerySelector(L"p")->GetText());
    }
    // The not-judged list's rows with data, as "path | why", and whether any of its cells holds a control.
    std::vector<std::string> NotJudgedRows() {
        std::vector<std::string> rows;
        const auto table = Find(L"#scan-summary-not-judged-table")->AsTable();
        for (std::size_t i = 1; i < table->RowCount(); ++i) {
            const auto row = table->Row(i);
            if (row->IsDisabled()) continue;
            rows.push_back(StringHelper::ToNarrow(row->Child(0)->GetText() + L" | " + row->Child(1)->GetText()));
        }
        return rows;
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        const auto table = Find(L"#scan-summary-result-table")->AsTable();
        for (std::size_t i = 1; i < table->RowCount(); ++i) rows.push_back(Shows(i));
        return rows;
    }
    void Select(const boost::intrusive_ptr<MarkupFrame::IElement>& list, std::int32_t value) {
        ASSERT_TRUE(driver_->Select(list, value));
        RunUntilIdle();
    }
    // The scanner calls in the order the service took them, as "ConfirmEmailClean 0" and "StartCleaner 41 pid".
    std::vector<std::string> CleanCalls() {
        std::vector<std::string> calls;
        for (const FakeService::Record& record : fake_->Records()) {
            if (record.Is<IRpcScanner::Method::ConfirmEmailClean>())
                calls.push_back(
                    "ConfirmEmailClean " +
                    std::to_string(std::get<0>(
                        FakeService::FakeService::Arguments<IRpcScanner::Method::ConfirmEmailClean>(record))));
            if (record.Is<IRpcScanner::Method::StartCleaner>()) {
                const auto arguments = FakeService::FakeService::Arguments<IRpcScanner::Method::StartCleaner>(record);
                calls.push_back("StartCleaner " + std::to_string(std::get<0>(arguments)) +
                                (std::get<1>(arguments) == static_cast<std::uint32_t>(getpid()) ? " own" : " other"));
            }
        }
        return calls;
    }

    // The report's record as the service keeps it, its counts made from objects_.
    ScannerHistoryReport record_;
    std::vector<ScannerHistoryInfectedObject> objects_;
    // The windows asked for: fates, offset, limit.
    std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>> asked_;
};

TEST_F(ScanSummaryTest, BeforeAnyReportTheRowsAreEmptyAndTheChoicesRaiseNothing) {
    const auto request = driver_->RequestRows(Find(L"#scan-summary-result-table"));
    EXPECT_EQ(request.total, 0u);
    EXPECT_EQ(request.offset, 0u);
    for (const std::string& row : Rows()) EXPECT_EQ(row, "-");
    ASSERT_TRUE(driver_->Click(Find(L"#scan-summary-clean")));
    RunUntilIdle();
    Select(Find(L"#scan-summary-set-action-to-all"), 5);
    EXPECT_TRUE(fake_->Records().empty());
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanSummary::ButtonClick"), std::vector<std::wstring>{L"No report id"});
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanSummary::SelectStateChanged"),
              std::vector<std::wstring>{L"No report id"});
}

// The way back needs no report, sends nothing and leaves the threats waiting: the summary is there again when the
// service still has them.
TEST_F(ScanSummaryTest, BackLeadsToTheFirstScanPageWithOrWithoutAReportAndSendsNothing) {
    for (const bool withReport : {false, true}) {
        SCOPED_TRACE(withReport ? "with a report" : "before any report");
        if (withReport) {
            Fill(2);
            Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
            coordinator_->ShowScanSummary();
            ASSERT_EQ(Row(1)->GetAttribute("db-id"), L"100");
        }
        fake_->ClearRecords();
        ASSERT_TRUE(driver_->Click(Find(L"#scan-summary-back")));
        RunUntilIdle();
        EXPECT_EQ(Shown(), "ScanComputer");
        for (const FakeService::Record& record : fake_->Records()) {
            EXPECT_FALSE(record.Is<IRpcScanner::Method::StartCleaner>());
            EXPECT_FALSE(record.Is<IRpcScannerHistory::Method::InfectedObjectScanAction>());
            EXPECT_FALSE(record.Is<IRpcScannerHistory::Method::NonProcessedInfectedObjectsScanAction>());
        }
        coordinator_->ShowScanSummary();
    }
    EXPECT_TRUE(Errors("CorvaneDesktop::View::ScanSummary::ButtonClick").empty());
}

// After a partly failed clean the summary offers only what still waits: an object the clean deleted, quarantined or
// disinfected is gone from its rows; one whose action failed, or that the user chose to leave, stays.
TEST_F(ScanSummaryTest, AnEndedScanListsOnlyTheObjectsStillWaitingForTheUser) {
    Fill(7);
    objects_[1].ObjectStatus = ObjectStatus::Deleted;
    objects_[2].ObjectPath = L"\\\\?\\C:\\a.exe";
    objects_[2].ThreatType = CorvaneAntiMalwareEngine::ThreatType::Adware;
    objects_[2].ObjectStatus = ObjectStatus::Suspicious;
    objects_[2].ScanAction = ScanAction::Skip;
    objects_[3].ObjectStatus = ObjectStatus::Moved;
    objects_[4].ObjectStatus = ObjectStatus::Disinfected;
    objects_[4].ScanAction = ScanAction::Disinfect;
    // The disinfection failed: the threat is still there.
    objects_[5].ObjectStatus = ObjectStatus::ScanFailed;
    objects_[5].ScanAction = ScanAction::Disinfect;
    objects_[6].ObjectStatus = ObjectStatus::DeletedReboot;
    for (const bool stopped : {true, false}) {
        asked_.clear();
        if (stopped)
            Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStopped>(SummaryReport);  // ScanStopped
        else
            Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);  // ScanDone
        // In the service's order (by path, which the service's own test shows).
        std::vector<std::string> expected = {"100 Virus Threat-0 /s/file-0 | select 9",
                                             "102 Suspicious Threat-2 C:\\a.exe | select 11",
                                             "105 Virus Threat-5 /s/file-5 | text Action failed"};
        expected.resize(Rows().size(), "-");
        EXPECT_EQ(Rows(), expected) << stopped;
        EXPECT_EQ(driver_->RequestRows(Find(L"#scan-summary-result-table")).total, 3u);
        // Only the window in view is read, of what still waits; the counts are the service's.
        std::size_t windows = 0;
        for (const auto& [fates, offset, limit] : asked_) {
            if (fates != (Fate::Waiting | Fate::Failed | Fate::Ignored | Fate::Restored)) continue;
            ++windows;
            EXPECT_EQ(offset, 0u) << stopped;
            EXPECT_LE(limit, Rows().size()) << stopped;
        }
        EXPECT_NE(windows, 0u) << stopped;
    }
    // A clean's end reads the rows again: the first threat, quarantined by it, goes from the list. The end of a
    // clean of another report reads nothing.
    objects_[0].ObjectStatus = ObjectStatus::Moved;
    asked_.clear();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(SummaryReport + 1);
    EXPECT_TRUE(asked_.empty());
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(SummaryReport);
    std::vector<std::string> expected = {"102 Suspicious Threat-2 C:\\a.exe | select 11",
                                         "105 Virus Threat-5 /s/file-5 | text Action failed"};
    expected.resize(Rows().size(), "-");
    EXPECT_EQ(Rows(), expected);
    objects_[2].ObjectStatus = ObjectStatus::Deleted;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStopped>(SummaryReport);
    expected = {"105 Virus Threat-5 /s/file-5 | text Action failed"};
    expected.resize(Rows().size(), "-");
    EXPECT_EQ(Rows(), expected);
}

TEST_F(ScanSummaryTest, TheVerdictCountsTheThreatsAndTheFilesTheUserCouldNotReadHaveALineWhenThereAreAny) {
    struct Case {
        std::size_t threats;
        std::uint64_t notReadable;
        std::wstring verdict, line;
    };
    const std::vector<Case> cases = {
        {2, 0, L"2 threats found", L""},
        {1, 1, L"1 threat found", L"1 file could not be read by you and was not scanned."},
        {0, 3, L"No threats found", L"3 files could not be read by you and were not scanned."},
        {3, 0, L"3 threats found", L""},
    };
    for (const Case& c : cases) {
        Fill(c.threats);
        record_.NotReadableByCaller = c.notReadable;
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);  // ScanDone
        EXPECT_EQ(Find(L"#scan-summary-verdict")->GetText(), c.verdict) << c.threats;
        const auto line = Find(L"#scan-summary-not-readable");
        EXPECT_EQ(line->HasAttribute("hidden"), c.line.empty()) << c.notReadable;
        if (!c.line.empty()) {
            EXPECT_EQ(line->GetText(), c.line);
        }
    }
}

// The results of a scan stopped or ended early, shown before any clean, say so and what the scan covered, with the
// paths it did not scan, as its complete page does; a whole scan's keep the page's own title and no note.
TEST_F(ScanSummaryTest, TheResultsOfAStoppedScanSayItStoppedAndWhatItCovered) {
    record_.FilesScanned = 2000;
    const struct {
        std::int32_t end;
        const wchar_t* title;
        const wchar_t* coverage;
    } rows[] = {
        {ScannerHistoryReport::Stopped, L"Scan stopped",
         L"The scan was stopped before its end: 2000 files were scanned; the rest was not scanned."},
        {ScannerHistoryReport::EndedEarly, L"Scan ended early",
         L"The scan could not go on and ended early: 2000 files were scanned; the rest was not scanned."},
        {ScannerHistoryReport::Whole, L"Scan results", L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.end);
        record_.End = row.end;
        record_.PathsNotScanned.clear();
        if (row.end != ScannerHistoryReport::Whole) record_.PathsNotScanned = {{L"/srv/gone", L"Missing"}};
        Fill(1);
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStopped>(SummaryReport);
        EXPECT_EQ(Find(L"#scan-summary-title")->GetText(), row.title);
        EXPECT_EQ(Find(L"#scan-summary-verdict")->GetText(), L"1 threat found");
        EXPECT_EQ(Find(L"#scan-summary-coverage")->HasAttribute("hidden"), std::wstring(row.coverage).empty());
        EXPECT_EQ(Find(L"#scan-summary-coverage")->GetText(), row.coverage);
        const bool partial = row.end != ScannerHistoryReport::Whole;
        EXPECT_EQ(Find(L"#scan-summary-not-scanned")->HasAttribute("hidden"), !partial);
        if (partial) {
            EXPECT_EQ(Find(L"#scan-summary-not-scanned-list")->GetText(), L"/srv/gone: not there: nothing was scanned");
        }
    }
}

// The threats of a scan that left archives closed are not all there may be: the page counts those archives and says
// why, as the complete page does; a scan that opened every archive says nothing of them.
TEST_F(ScanSummaryTest, TheResultsOfAScanThatLeftArchivesClosedCountThemWithWhy) {
    std::uint64_t archives = 0;
    fake_->On<IRpcScannerHistory::Method::QueryReport>([&archives](std::uint64_t& id, ScannerHistoryReport& report) {
        report.Id = id;
        report.ArchivesNotOpened = archives;
    });
    for (const auto& [count, words] : std::vector<std::pair<std::uint64_t, std::wstring>>{
             {3, L"3 archives were not opened: Archives is off in the scan options"}, {0, L""}}) {
        archives = count;
        Fill(1);
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
        EXPECT_EQ(Find(L"#scan-summary-archives-not-opened")->GetText(), words) << count;
        EXPECT_EQ(Find(L"#scan-summary-archives-not-opened")->HasAttribute("hidden"), count == 0) << count;
    }
}

TEST_F(ScanSummaryTest, TheWindowKeepsItsOffsetOnlyWhenTheObjectsOutnumberTheRows) {
    Fill(30);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
    const auto request = driver_->ScrollTable(Find(L"#scan-summary-result-table"), 12);
    EXPECT_EQ(request.total, 30u);
    EXPECT_EQ(request.offset, 12u);
    EXPECT_EQ(Shows(1), "112 Virus Threat-12 /s/file-12 | select 9");

    Fill(2);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
    const auto small = driver_->ScrollTable(Find(L"#scan-summary-result-table"), 1);
    EXPECT_EQ(small.offset, 0u);
    EXPECT_EQ(Shows(1), "100 Virus Threat-0 /s/file-0 | select 9");
    EXPECT_EQ(Shows(3), "-");
}

TEST_F(ScanSummaryTest, RecommendedIsSentAsQuarantineAndStaysTheCaptionWithNoEntryChosen) {
    Fill(2);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
    fake_->ClearRecords();
    const auto rowList = Row(2)->Child(3)->QuerySelector(L"select");
    Select(rowList, 0);
    Select(rowList, 5);
    fake_->WaitForCount(
        [](const FakeService::Record& r) { return r.Is<IRpcScannerHistory::Method::InfectedObjectScanAction>(); }, 2);
    std::vector<std::pair<std::uint64_t, std::int32_t>> perObject;
    for (const auto& call : CallsOf<IRpcScannerHistory::Method::InfectedObjectScanAction>())
        perObject.emplace_back(std::get<0>(call), std::get<1>(call));
    EXPECT_EQ(perObject, (std::vector<std::pair<std::uint64_t, std::int32_t>>{{101, 9}, {101, 5}}));

    const auto all = Find(L"#scan-summary-set-action-to-all");
    Select(all, 3);
    EXPECT_EQ(all->QuerySelector(L"caption")->GetText(), L"For all: Disinfect");
    EXPECT_EQ(all->AsSelect()->SelectedValue(), -1);
    Select(all, 0);
    std::vector<std::pair<std::uint64_t, std::int32_t>> forAll;
    for (const auto& call : CallsOf<IRpcScannerHistory::Method::NonProcessedInfectedObjectsScanAction>())
        forAll.emplace_back(std::get<0>(call), std::get<1>(call));
    EXPECT_EQ(forAll, (std::vector<std::pair<std::uint64_t, std::int32_t>>{{SummaryReport, 3}, {SummaryReport, 9}}));
    EXPECT_EQ(all->QuerySelector(L"caption")->GetText(), L"For all: Recommended");
    EXPECT_EQ(all->AsSelect()->SelectedValue(), -1);
    // The next report starts with no choice for all, and the caption says so in words no entry has.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
    EXPECT_EQ(all->QuerySelector(L"caption")->GetText(), L"Choose an action for all");
    fake_->ClearRecords();

    // The service's answer reloads the table.
    objects_[1].ScanAction = ScanAction::Delete;
    Emit<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::InfectedObjectScanActionChanged>(std::uint64_t(101),
                                                                                                  ScanAction::Delete);
    EXPECT_EQ(Shows(2), "101 Virus Threat-1 /s/file-1 | select 5");
    objects_[0].ScanAction = ScanAction::Skip;
    Emit<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::NonProcessedInfectedObjectsScanActionChanged>(
        SummaryReport, ScanAction::Skip);
    EXPECT_EQ(Shows(1), "100 Virus Threat-0 /s/file-0 | select 11");
}

TEST_F(ScanSummaryTest, CleanConsentsToNoEmailCleaningAndContinueCleansTheLastCleanedReportAgain) {
    Fill(1);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(SummaryReport));
    ASSERT_TRUE(driver_->Click(Find(L"#scan-summary-clean")));
    RunUntilIdle();
    EXPECT_EQ(CleanCalls(), (std::vector<std::string>{"ConfirmEmailClean 0", "StartCleaner 41 own"}));

    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(42));
    ASSERT_TRUE(driver_->Click(Find(L"#scan-summary-clean")));
    RunUntilIdle();
    fake_->ClearRecords();
    Box().Calls();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::EmailCleanConfirmation>();  // EmailCleanConfirmation
    EXPECT_EQ(Box().Calls(),
              (std::vector<std::string>{
                  "SetTitle Warning!",
                  "SetText Corvane detected that your emails may have been infected with malware. Attempting to "
                  "clean them might result in their loss. Make sure that you backup your important emails before "
                  "continuing.",
                  "SetActionType 15", "HideButton 1", "SetButtonText 0 Cancel", "SetButtonText 2 Continue",
                  "ShowButton 0", "ShowButton 2"}));
    EXPECT_EQ(LightBox(), "MessageBox");
    Box().Answer(IMessageBox::Left);
    RunUntilIdle();
    EXPECT_TRUE(CleanCalls().empty());

    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::EmailCleanConfirmation>();
    Box().Answer(IMessageBox::Right);
    RunUntilIdle();
    EXPECT_EQ(CleanCalls(), (std::vector<std::string>{"ConfirmEmailClean 1", "StartCleaner 42 own"}));

    // Another page's question answered with its right button is not this page's.
    fake_->ClearRecords();
    Box().actionType = IMessageBox::ActionType::DeleteAllScanReports;
    Box().Answer(IMessageBox::Right);
    RunUntilIdle();
    EXPECT_TRUE(CleanCalls().empty());
}

TEST_F(ScanSummaryTest, ContinueWithoutACleanOnThisPageSendsNothingAndLogs) {
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::EmailCleanConfirmation>();
    Box().Answer(IMessageBox::Right);
    RunUntilIdle();
    EXPECT_TRUE(CleanCalls().empty());
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanSummary::AttachView"),
              std::vector<std::wstring>{L"Report didn't set"});
}

TEST_F(ScanSummaryTest, AConnectionShowsTheReportStillWaitingForTheUser) {
    Fill(2);
    const struct {
        CorvaneScanner::State::Enum state;
        bool last;
        bool shown;
    } cases[] = {{CorvaneScanner::State::Idle, true, false},
                 {CorvaneScanner::State::ThreatsPending, false, false},
                 {CorvaneScanner::State::ThreatsPending, true, true}};
    for (const auto& c : cases) {
        fake_->Reply<IRpcScanner::Method::CurrentState>(c.state);
        fake_->On<IRpcScannerHistory::Method::LastReportId>([c](std::uint64_t& report) {
            report = SummaryReport;
            return c.last;
        });
        Reconnect();
        EXPECT_EQ(Row(1)->GetAttribute("db-id"), c.shown ? L"100" : L"") << c.state << " " << c.last;
    }
}

TEST_F(ScanSummaryTest, WithoutTheServiceCleanAndTheChoicesSendNothing) {
    Fill(1);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
    Disconnect();
    fake_->ClearRecords();
    Box().Calls();
    ASSERT_TRUE(driver_->Click(Find(L"#scan-summary-clean")));
    Select(Find(L"#scan-summary-set-action-to-all"), 5);
    RunUntilIdle();
    EXPECT_TRUE(fake_->Records().empty());
    EXPECT_TRUE(Box().Calls().empty());
}

ScannerHistoryInfectedObject NotJudged(std::uint64_t id, const std::wstring& path, ObjectStatus::Enum status) {
    ScannerHistoryInfectedObject object;
    object.Id = id;
    object.ObjectPath = path;
    object.ObjectStatus = status;
    // As the scan records it: the engine's default type, no threat, no action.
    object.ThreatType = CorvaneAntiMalwareEngine::ThreatType::Virus;
    object.ScanAction = ScanAction::None;
    return object;
}

// A file the engine itself failed on (its process ended with it) is listed with that reason: readable, never said
// to be unreadable.
TEST_F(ScanSummaryTest, AFileTheEngineFailedOnIsListedSoNotAsUnreadable) {
    Fill(1);
    objects_.push_back(NotJudged(200, L"/s/broken.exe", ObjectStatus::ScanFailed));
    objects_.back().ExtraText = L"Unreadable";
    objects_.push_back(NotJudged(201, L"/s/when-the-engine-ended.txt", ObjectStatus::ScanFailed));
    objects_.back().ExtraText = L"EngineFailed";
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
    EXPECT_EQ(NotJudgedRows(),
              (std::vector<std::string>{"/s/broken.exe | could not be read",
                                        "/s/when-the-engine-ended.txt | the scan engine failed: the file was not "
                                        "judged"}));
}

// Objects the engine could not judge are listed apart, without type, threat or action control, with why in words;
// a detection whose action failed stays among the threats, in words; the action for all and Clean concern the
// threats alone.
TEST_F(ScanSummaryTest, ObjectsNotJudgedAreListedApartWithTheirReasonAndNoActionAndCleanSendsNoneOfThem) {
    Fill(2);
    objects_.insert(objects_.begin() + 1, NotJudged(200, L"/s/large.iso", ObjectStatus::ScanFailed));
    objects_[1].ExtraText = L"TooLarge";
    objects_.push_back(NotJudged(201, L"/s/secret.zip", ObjectStatus::PasswordProtected));
    objects_.push_back(NotJudged(202, L"/s/deep.zip", ObjectStatus::ScanFailed));
    objects_.back().ExtraText = L"TooDeep";
    objects_.push_back(NotJudged(203, L"/s/broken.exe", ObjectStatus::ScanFailed));
    objects_.back().ExtraText = L"Unreadable";
    // A report written before the reason was kept.
    objects_.push_back(NotJudged(204, L"/s/older.iso", ObjectStatus::ScanFailed));
    ScannerHistoryInfectedObject failed = objects_[0];
    failed.Id = 300;
    failed.ObjectPath = L"/s/gone";
    failed.ObjectStatus = ObjectStatus::ScanFailed;
    failed.ScanAction = ScanAction::Delete;
    objects_.push_back(failed);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);

    std::vector<std::string> threats = {"100 Virus Threat-0 /s/file-0 | select 9",
                                        "101 Virus Threat-1 /s/file-1 | select 9",
                                        "300 Virus Threat-0 /s/gone | text Action failed"};
    threats.resize(Rows().size(), "-");
    EXPECT_EQ(Rows(), threats);
    EXPECT_EQ(NotJudgedRows(),
              (std::vector<std::string>{"/s/large.iso | too large to scan fully",
                                        "/s/secret.zip | could not be read: protected by a password",
                                        "/s/deep.zip | too deeply nested", "/s/broken.exe | could not be read",
                                        "/s/older.iso | not scanned in full"}));
    EXPECT_FALSE(Find(L"#scan-summary-not-judged")->HasAttribute("hidden"));
    EXPECT_FALSE(Find(L"#scan-summary-not-judged-table")->QuerySelector(L"select"));
    const std::wstring listed = Find(L"#scan-summary-not-judged-table")->GetText();
    EXPECT_EQ(listed.find(L"Virus"), std::wstring::npos);
    EXPECT_EQ(listed.find(L"ScanFailed"), std::wstring::npos);

    fake_->ClearRecords();
    Select(Find(L"#scan-summary-set-action-to-all"), 11);
    ASSERT_TRUE(driver_->Click(Find(L"#scan-summary-clean")));
    RunUntilIdle();
    // No action of the user's reaches an object not judged: the action for all is the report's, for its threats.
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::InfectedObjectScanAction>(), 0u);
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::NonProcessedInfectedObjectsScanAction>(), 1u);
    EXPECT_EQ(CleanCalls(), (std::vector<std::string>{"ConfirmEmailClean 0", "StartCleaner 41 own"}));

    // A report with nothing of the kind hides the list.
    Fill(1);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
    EXPECT_TRUE(Find(L"#scan-summary-not-judged")->HasAttribute("hidden"));
    EXPECT_TRUE(NotJudgedRows().empty());
}

// The rows are reused as the window moves and reports change: a threat whose action the list does not offer
// shows no entry chosen, never the choice of the object drawn there before.
TEST_F(ScanSummaryTest, AnActionTheListDoesNotOfferLeavesNoEarlierChoiceOnShow) {
    Fill(1);
    objects_[0].ScanAction = ScanAction::Delete;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
    EXPECT_EQ(Shows(1), "100 Virus Threat-0 /s/file-0 | select 5");
    objects_[0].ScanAction = ScanAction::QuarMove;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
    EXPECT_EQ(Shows(1), "100 Virus Threat-0 /s/file-0 | select -1");
}

// A threat whose Disinfect the engine could not carry out waits for another action: its list no longer offers
// Disinfect nor shows it chosen, and the row says why; the row drawn again for another threat offers everything.
TEST_F(ScanSummaryTest, ARowWhoseDisinfectFailedOffersAnotherActionAndSaysWhy) {
    Fill(2);
    objects_[0].ScanAction = ScanAction::Disinfect;
    objects_[0].ExtraText = L"EngineFailed";
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(SummaryReport);
    const auto disinfect = [this](std::size_t row) {
        return Row(row)->Child(3)->QuerySelector(L"select option[value=\"3\"]");
    };
    EXPECT_EQ(Shows(1), "100 Virus Threat-0 /s/file-0 | select -1");
    EXPECT_TRUE(disinfect(1)->IsDisabled());
    EXPECT_EQ(Row(1)->Child(3)->QuerySelector(L"p")->GetText(),
              L"The engine could not disinfect this file: choose Quarantine or Delete");
    EXPECT_EQ(Shows(2), "101 Virus Threat-1 /s/file-1 | select 9");
    EXPECT_FALSE(disinfect(2)->IsDisabled());
    EXPECT_EQ(Row(2)->Child(3)->QuerySelector(L"p")->GetText(), L"");

    // Quarantine chosen since, the record keeping why the clean failed: the choice shows, Disinfect stays away.
    objects_[0].ScanAction = ScanAction::QuarMoveArch;
    Emit<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::InfectedObjectScanActionChanged>(
        std::uint64_t(100), ScanAction::QuarMoveArch);
    EXPECT_EQ(Shows(1), "100 Virus Threat-0 /s/file-0 | select 9");
    EXPECT_TRUE(disinfect(1)->IsDisabled());
    EXPECT_EQ(Row(1)->Child(3)->QuerySelector(L"p")->GetText(), L"");

    objects_[0] = objects_[1];
    objects_[0].Id = 100;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(SummaryReport);
    EXPECT_FALSE(disinfect(1)->IsDisabled());
    EXPECT_EQ(Shows(1), "100 Virus Threat-1 /s/file-1 | select 9");
}

// As the program starts while a finished scan's threats wait for the user: the service is there before the pages
// load.
class ScanSummaryAtStartTest : public ScanSummaryTest {
  protected:
    ScanSummaryAtStartTest() {
        programOrder_ = true;
        Fill(2);
        fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::ThreatsPending);
        fake_->On<IRpcScannerHistory::Method::LastReportId>([](std::uint64_t& report) {
            report = SummaryReport;
            return true;
        });
    }
};

TEST_F(ScanSummaryAtStartTest, TheWaitingThreatsAreShownAndCleanCleansThem) {
    EXPECT_EQ(Row(1)->GetAttribute("db-id"), L"100");
    EXPECT_EQ(Row(2)->GetAttribute("db-id"), L"101");
    ASSERT_TRUE(driver_->Click(Find(L"#scan-summary-clean")));
    RunUntilIdle();
    EXPECT_EQ(CleanCalls(), (std::vector<std::string>{"ConfirmEmailClean 0", "StartCleaner 41 own"}));
}

}  // namespace
}  // namespace CorvaneDesktopTests
