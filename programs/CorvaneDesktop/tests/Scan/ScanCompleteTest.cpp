// The scan complete page, view and presenter, against the fake service.

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/ScanCompleteView.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "FakeService/ScannerHistoryReplies.h"
#include "ScanPagesTestSupport.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

namespace CorvaneDesktopTests {
namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneDesktop::View::ScanCoordinator;
using CorvaneServiceKernel::IRpcScanner;
using CorvaneServiceKernel::IRpcScannerHistory;
using CorvaneServiceKernel::ScannerHistoryInfectedObject;
using CorvaneServiceKernel::ScannerHistoryReport;

class ScanCompleteTest : public ScanPageTest {
  protected:
    void SetUp() override {
        // One hour ahead of UTC, whatever the machine's zone.
        setenv("TZ", "XYZ-1", 1);
        tzset();
        ScanPageTest::SetUp();
        fake_->On<IRpcScannerHistory::Method::QueryReport>([this](std::uint64_t& id, ScannerHistoryReport& report) {
            report = reports_[id];
            report.Id = id;
            FakeService::CountByFate(report, objects_[id]);
        });
        fake_->On<IRpcScannerHistory::Method::QueryInfectedObjectsByFate>(
            [this](std::uint64_t& id, std::uint32_t& fates, std::uint64_t& offset, std::uint64_t& limit,
                   std::vector<ScannerHistoryInfectedObject>& objects) {
                FakeService::PageByFate(objects_[id], fates, offset, limit, objects);
            });
        ScannerHistoryReport report;
        report.ScanMode = CorvaneCommon::ScanMode::Automatic;
        report.ScanType = CorvaneCommon::ScanType::Full;
        report.StartTime = L"20160315T101500";
        report.EndTime = L"20160315T113005";
        reports_[12] = report;
        Open();
        Ping();
        fake_->ClearRecords();
    }
    void TearDown() override {
        ScanPageTest::TearDown();
        unsetenv("TZ");
        tzset();
    }

    // count objects of the report with that status and action.
    void Add(std::uint64_t report, std::size_t count, ObjectStatus::Enum status, ScanAction::Enum action) {
        for (std::size_t i = 0; i < count; ++i) {
            ScannerHistoryInfectedObject object;
            object.Id = 1000 * report + objects_[report].size();
            object.ObjectPath = L"/s/" + std::to_wstring(object.Id);
            object.ThreatName = action == ScanAction::None ? L"" : L"Eicar-Test-Signature";
            object.ObjectStatus = status;
            object.ScanAction = action;
            objects_[report].push_back(object);
        }
    }
    std::wstring Text(const std::wstring& selector) {
        return Element(ScanCoordinator::ScanComplete, L"#scan-complete-" + selector)->GetText();
    }
    // Mode, type, date-time, duration, then the counts: deleted, quarantined, failed, ignored, restored, total,
    // disinfected, not judged.
    std::vector<std::wstring> Shows() {
        std::vector<std::wstring> shown;
        for (const wchar_t* element : {L"mode", L"type", L"date-time", L"duration", L"deleted", L"quarantined",
                                       L"failed", L"ignored", L"restored", L"total", L"disinfected", L"not-judged"})
            shown.push_back(Text(element));
        return shown;
    }
    void Click(const std::wstring& selector) {
        ASSERT_TRUE(driver_->Click(Element(ScanCoordinator::ScanComplete, selector)));
        RunUntilIdle();
    }
    CorvaneDesktop::View::ScanComplete& View() {
        return dynamic_cast<CorvaneDesktop::View::ScanComplete&>(
            *coordinator_->GetChild(ScanCoordinator::ScanComplete));
    }

    std::map<std::uint64_t, ScannerHistoryReport> reports_;
    std::map<std::uint64_t, std::vector<ScannerHistoryInfectedObject>> objects_;
};

TEST_F(ScanCompleteTest, EachStoppedOrEndedScanOrCleaningShowsItsReport) {
    const std::wstring started = StringHelper::LocalTimeText(std::wstring(L"20160315T101500"));
    ASSERT_FALSE(started.empty());
    Add(12, 2, ObjectStatus::Deleted, ScanAction::Delete);
    Add(12, 3, ObjectStatus::Moved, ScanAction::QuarMoveArch);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(12));  // ScanDone
    EXPECT_EQ(Shows(), (std::vector<std::wstring>{L"Automatic", L"Full", started, L"01:15:05", L"2", L"3", L"0", L"0",
                                                  L"0", L"5", L"0", L"0"}));
    Add(12, 1, ObjectStatus::MovedReboot, ScanAction::QuarMoveArch);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t(12));  // CleanDone
    EXPECT_EQ(Text(L"quarantined"), L"4");
    EXPECT_EQ(Text(L"total"), L"6");
    // Once at each end, and by the summary at each (its counts, the files the user could not read).
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::QueryReport>(), 4u);

    // Stopped ones too, each with its own report.
    for (const std::uint64_t id : {20, 21}) {
        reports_[id].ScanType = CorvaneCommon::ScanType::Custom;
        Add(id, id - 19, ObjectStatus::Disinfected, ScanAction::Disinfect);
    }
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStopped>(std::uint64_t(20));  // ScanStopped
    EXPECT_EQ(Text(L"type"), L"Custom");
    EXPECT_EQ(Text(L"total"), L"1");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStopped>(std::uint64_t(21));  // CleanStopped
    EXPECT_EQ(Text(L"total"), L"2");
    EXPECT_EQ(Text(L"disinfected"), L"2");

    // Each shown report says whose scan it was when it was another user's; the user's own and the service's say
    // nothing of it.
    const auto whose = [this] { return Element(ScanCoordinator::ScanComplete, L"#scan-complete-started-by"); };
    EXPECT_TRUE(whose()->HasAttribute("hidden"));
    const struct {
        std::uint64_t report;
        std::uint32_t startedBy;
        const wchar_t* said;
    } starters[] = {{30, 65534, L"This scan was started by another user: nobody"},
                    {31, static_cast<std::uint32_t>(::getuid()), nullptr},
                    {32, ScannerHistoryReport::ServiceStarter, nullptr},
                    {33, 4000000000u, L"This scan was started by another user: uid 4000000000"}};
    for (const auto& starter : starters) {
        reports_[starter.report].StartedBy = starter.startedBy;
        Add(starter.report, 1, ObjectStatus::Deleted, ScanAction::Delete);
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(starter.report);
        EXPECT_EQ(whose()->HasAttribute("hidden"), starter.said == nullptr) << starter.report;
        if (starter.said) {
            EXPECT_EQ(whose()->GetText(), starter.said);
        }
    }
}

// Row 1 Disinfect (the engine cannot disinfect the test file: it stays, infected), row 2 Quarantine, row 3 Delete,
// one object ignored, one quarantined and restored since, one the engine could not judge, one whose file was gone:
// each counted once (the restored one as restored, never ignored), the counts add up to the total, and the threats
// still there make the page ask for attention, never show a job done.
TEST_F(ScanCompleteTest, AfterAFailedDisinfectionTheCountsAddUpAndTheRemainingThreatNeedsAttention) {
    Add(12, 1, ObjectStatus::Infected, ScanAction::Disinfect);
    Add(12, 1, ObjectStatus::Moved, ScanAction::QuarMoveArch);
    Add(12, 1, ObjectStatus::Deleted, ScanAction::Delete);
    Add(12, 1, ObjectStatus::Infected, ScanAction::Skip);
    Add(12, 1, ObjectStatus::Moved, ScanAction::QuarMoveArch);
    objects_[12].back().ExtraText = L"Restored";
    Add(12, 1, ObjectStatus::ScanFailed, ScanAction::None);
    Add(12, 1, ObjectStatus::ScanFailed, ScanAction::QuarMoveArch);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t(12));  // CleanDone
    const std::vector<std::wstring> shown = Shows();
    EXPECT_EQ(std::vector<std::wstring>(shown.begin() + 4, shown.end()),
              (std::vector<std::wstring>{L"1", L"1", L"1", L"1", L"1", L"7", L"0", L"1"}));
    // The threat the clean passed over without a record of why waits; the move that failed failed.
    EXPECT_EQ(Text(L"waiting"), L"1");
    std::uint64_t sum = 0;
    for (const wchar_t* part :
         {L"deleted", L"quarantined", L"disinfected", L"ignored", L"restored", L"waiting", L"failed", L"not-judged"})
        sum += std::stoull(Text(part));
    EXPECT_EQ(sum, std::stoull(Text(L"total")));
    EXPECT_EQ(Element(ScanCoordinator::ScanComplete, L"#scan-complete")->GetAttribute("state"), L"attention");
    EXPECT_EQ(Text(L"title"), L"Threats remain");
    EXPECT_FALSE(Element(ScanCoordinator::ScanComplete, L"#scan-complete-attention")->HasAttribute("hidden"));
    EXPECT_EQ(Text(L"attention"), L"2 threats are still there and need your attention.");
    EXPECT_EQ(Text(L"verdict"), L"6 threats found");
    EXPECT_EQ(Element(ScanCoordinator::ScanComplete, L"#scan-complete-verdict")->GetAttribute("state"), L"threats");
    // The clean left the threat it was to disinfect, and its record names no reason: the page says what failed.
    EXPECT_FALSE(Element(ScanCoordinator::ScanComplete, L"#scan-complete-failures")->HasAttribute("hidden"));
    EXPECT_EQ(Text(L"failures-list"),
              objects_[12][0].ObjectPath + L": The engine could not disinfect this file: choose Quarantine or Delete");
    // The same report after its scan, no clean having run: the threat waits, nothing failed.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(12));
    EXPECT_TRUE(Element(ScanCoordinator::ScanComplete, L"#scan-complete-failures")->HasAttribute("hidden"));

    // Once nothing is left to do the page says the job is done.
    objects_[12][0].ObjectStatus = ObjectStatus::Deleted;
    objects_[12].pop_back();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t(12));
    EXPECT_EQ(Text(L"failed"), L"0");
    objects_[12].push_back(objects_[12][0]);
    objects_[12].back().ObjectStatus = ObjectStatus::Infected;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t(12));
    EXPECT_EQ(Text(L"attention"), L"1 threat is still there and needs your attention.");
    objects_[12].pop_back();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t(12));
    EXPECT_EQ(Element(ScanCoordinator::ScanComplete, L"#scan-complete")->GetAttribute("state"), L"done");
    EXPECT_EQ(Text(L"title"), L"Scan complete");
    EXPECT_TRUE(Element(ScanCoordinator::ScanComplete, L"#scan-complete-attention")->HasAttribute("hidden"));
    EXPECT_EQ(Element(ScanCoordinator::ScanComplete, L"#scan-complete-verdict")->GetAttribute("state"), L"handled");
}

// A scan that failed is told with why, never under "Scan complete": with its report (its counts, what it covered
// and the service's reason), or, when it failed before a report was stored, with the reason alone and no counts of
// an older report.
TEST_F(ScanCompleteTest, AFailedScanIsToldWithItsReasonAndNeverAsComplete) {
    const std::wstring reason = L"the scan's report could not be stored: the service's data disk is full";
    reports_[30] = reports_[12];
    reports_[30].ScanType = CorvaneCommon::ScanType::Custom;
    reports_[30].End = ScannerHistoryReport::EndedEarly;
    reports_[30].FilesScanned = 16428;
    reports_[30].Failure = reason;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(12));
    ASSERT_EQ(Text(L"title"), L"Scan complete");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanFailed>(std::uint64_t(30), reason);
    EXPECT_EQ(Text(L"title"), L"Scan failed");
    EXPECT_EQ(Text(L"coverage"),
              L"The scan failed: " + reason + L". 16428 files were scanned; the rest was not scanned.");
    EXPECT_FALSE(Element(ScanCoordinator::ScanComplete, L"#scan-complete-coverage")->HasAttribute("hidden"));
    EXPECT_EQ(Text(L"type"), L"Custom");
    EXPECT_EQ(Text(L"verdict"), L"No threats in what was scanned");

    // Failed before its report: the reason alone, and nothing of report 30's.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanFailed>(std::uint64_t(0), reason);
    EXPECT_EQ(Text(L"title"), L"Scan failed");
    EXPECT_EQ(Text(L"coverage"), L"The scan failed: " + reason + L". Nothing of the scan could be stored.");
    for (const wchar_t* gone : {L"#scan-complete-summary", L"#scan-complete-view-report", L"#scan-complete-verdict"})
        EXPECT_TRUE(Element(ScanCoordinator::ScanComplete, gone)->HasAttribute("hidden")) << gone;
    // A later report is shown whole again.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(12));
    EXPECT_EQ(Text(L"title"), L"Scan complete");
    EXPECT_FALSE(Element(ScanCoordinator::ScanComplete, L"#scan-complete-summary")->HasAttribute("hidden"));
}

// A scan whose engine stopped judging: "Scan failed" with the engine's reason, never "No threats found", and the
// files the engine failed on counted apart from the other files not judged.
TEST_F(ScanCompleteTest, AScanWhoseEngineFailedSaysSoAndCountsTheFilesItFailedOnApart) {
    const std::wstring reason = L"the scan engine could not be started again: its definitions could not be loaded";
    reports_[40] = reports_[12];
    reports_[40].End = ScannerHistoryReport::EndedEarly;
    reports_[40].FilesScanned = 212;
    reports_[40].Failure = reason;
    Add(40, 2, ObjectStatus::ScanFailed, ScanAction::None);
    Add(40, 3, ObjectStatus::ScanFailed, ScanAction::None);
    for (std::size_t i = 2; i < 5; ++i) objects_[40][i].ExtraText = L"EngineFailed";
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanFailed>(std::uint64_t(40), reason);
    EXPECT_EQ(Text(L"title"), L"Scan failed");
    EXPECT_EQ(Text(L"coverage"),
              L"The scan failed: " + reason + L". 212 files were scanned; the rest was not scanned.");
    EXPECT_EQ(Text(L"verdict"), L"No threats in what was scanned");
    EXPECT_EQ(Text(L"not-judged"), L"5");
    EXPECT_EQ(Text(L"engine-failed"), L"3");
    EXPECT_FALSE(Element(ScanCoordinator::ScanComplete, L"#scan-complete-engine-failed-row")->HasAttribute("hidden"));
    // A scan the engine failed on nowhere has no such line.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(12));
    EXPECT_TRUE(Element(ScanCoordinator::ScanComplete, L"#scan-complete-engine-failed-row")->HasAttribute("hidden"));
}

// What the page says of the scan as a whole, for each mix a report can hold: the verdict counts threats only (dealt
// with here; one still there is marked as the test above shows), and the files the user could not read are a part
// of those not judged, on a line of their own shown only when there are any.
TEST_F(ScanCompleteTest, TheVerdictSaysNoThreatsFoundOnlyWhenThereWereNoneAndTheUnreadableFilesHaveTheirLine) {
    struct Case {
        std::size_t quarantined, notJudged;
        std::uint64_t notReadable;
        std::wstring verdict, state, total, notJudgedShown;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, L"No threats found", L"clean", L"0", L"0"},  {0, 2, 0, L"No threats found", L"clean", L"2", L"2"},
        {0, 0, 3, L"No threats found", L"clean", L"3", L"3"},  {1, 0, 0, L"1 threat found", L"handled", L"1", L"0"},
        {4, 1, 2, L"4 threats found", L"handled", L"7", L"3"},
    };
    std::uint64_t id = 30;
    for (const Case& c : cases) {
        ++id;
        reports_[id].NotReadableByCaller = c.notReadable;
        Add(id, c.quarantined, ObjectStatus::Moved, ScanAction::QuarMoveArch);
        Add(id, c.notJudged, ObjectStatus::ScanFailed, ScanAction::None);
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(id);  // ScanDone
        const auto verdict = Element(ScanCoordinator::ScanComplete, L"#scan-complete-verdict");
        EXPECT_EQ(verdict->GetText(), c.verdict) << id;
        EXPECT_EQ(verdict->GetAttribute("state"), c.state) << id;
        EXPECT_EQ(Text(L"total"), c.total) << id;
        EXPECT_EQ(Text(L"not-judged"), c.notJudgedShown) << id;
        EXPECT_EQ(Text(L"not-readable"), std::to_wstring(c.notReadable)) << id;
        EXPECT_EQ(Element(ScanCoordinator::ScanComplete, L"#scan-complete-not-readable-row")->HasAttribute("hidden"),
                  c.notReadable == 0)
            << id;
        // Files that could not be judged or read are no threat left in place.
        EXPECT_EQ(Element(ScanCoordinator::ScanComplete, L"#scan-complete")->GetAttribute("state"), L"done") << id;
    }
}

// A scan that left archives closed (Archives off) never reads "No threats found": what they hold was not scanned.
// The page counts them and says why, whatever else the scan found; a scan that opened every archive says nothing.
TEST_F(ScanCompleteTest, ArchivesLeftClosedAreCountedWithWhyAndNeverReadNoThreatsFound) {
    const struct {
        std::uint64_t archives;
        std::size_t threats;
        const wchar_t* verdict;
        const wchar_t* state;
        const wchar_t* note;
    } rows[] = {
        {0, 0, L"No threats found", L"clean", L""},
        {2, 0, L"No threats in what was scanned", L"partial",
         L"2 archives were not opened: Archives is off in the scan options"},
        {1, 1, L"1 threat found", L"handled", L"1 archive was not opened: Archives is off in the scan options"},
    };
    std::uint64_t id = 50;
    for (const auto& row : rows) {
        ++id;
        reports_[id].ScanType = CorvaneCommon::ScanType::Custom;
        reports_[id].ArchivesNotOpened = row.archives;
        Add(id, row.threats, ObjectStatus::Moved, ScanAction::QuarMoveArch);
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(id);
        EXPECT_EQ(Text(L"verdict"), row.verdict) << id;
        EXPECT_EQ(Element(ScanCoordinator::ScanComplete, L"#scan-complete-verdict")->GetAttribute("state"), row.state)
            << id;
        EXPECT_EQ(Text(L"archives-not-opened"), row.note) << id;
        EXPECT_EQ(Element(ScanCoordinator::ScanComplete, L"#scan-complete-archives-not-opened")->HasAttribute("hidden"),
                  row.archives == 0)
            << id;
    }
}

// A scan that did not run to its end is never called complete: its title, what it covered, and no green verdict,
// whatever it found; the paths it did not scan are listed with why, and a failed action with its reason.
TEST_F(ScanCompleteTest, AStoppedScanSaysSoWithWhatItCoveredAndNeverTheGreenVerdict) {
    const auto attribute = [this](const wchar_t* selector, const char* name) {
        return Element(ScanCoordinator::ScanComplete, selector)->GetAttribute(name);
    };
    const auto hidden = [this](const wchar_t* selector) {
        return Element(ScanCoordinator::ScanComplete, selector)->HasAttribute("hidden");
    };
    const struct {
        std::int32_t end;
        std::size_t threats;
        const wchar_t* title;
        const wchar_t* verdict;
        const wchar_t* state;
        const wchar_t* coverage;
    } rows[] = {
        {ScannerHistoryReport::Whole, 0, L"Scan complete", L"No threats found", L"clean", L""},
        {ScannerHistoryReport::Stopped, 0, L"Scan stopped", L"No threats in what was scanned", L"partial",
         L"The scan was stopped before its end: 18 files were scanned; the rest was not scanned."},
        {ScannerHistoryReport::Stopped, 1, L"Scan stopped", L"1 threat found", L"handled",
         L"The scan was stopped before its end: 18 files were scanned; the rest was not scanned."},
        {ScannerHistoryReport::EndedEarly, 0, L"Scan ended early", L"No threats in what was scanned", L"partial",
         L"The scan could not go on and ended early: 18 files were scanned; the rest was not scanned."},
        // A user's scan an administrator's or the scheduled scan took the scanner from.
        {ScannerHistoryReport::GaveWay, 0, L"Scan stopped for another scan", L"No threats in what was scanned",
         L"partial",
         L"The scan was stopped before its end to let an administrator's or the scheduled scan run: 18 files were "
         L"scanned; the rest was not scanned."},
    };
    std::uint64_t id = 40;
    for (const auto& row : rows) {
        ++id;
        reports_[id].End = row.end;
        reports_[id].FilesScanned = 18;
        Add(id, row.threats, ObjectStatus::Moved, ScanAction::QuarMoveArch);
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStopped>(id);
        EXPECT_EQ(Text(L"title"), row.title) << id;
        EXPECT_EQ(Text(L"verdict"), row.verdict) << id;
        EXPECT_EQ(attribute(L"#scan-complete-verdict", "state"), row.state) << id;
        EXPECT_EQ(Text(L"coverage"), row.coverage) << id;
        EXPECT_EQ(hidden(L"#scan-complete-coverage"), std::wstring(row.coverage).empty()) << id;
        EXPECT_EQ(Text(L"files-scanned"), L"18") << id;
        EXPECT_TRUE(hidden(L"#scan-complete-not-scanned")) << id;
    }

    ++id;
    // A path of thousands of characters is listed whole, as any other.
    const std::wstring longPath = L"/srv/" + std::wstring(2996, L'p');
    reports_[id].PathsNotScanned = {{L"/root", L"Excluded"}, {L"/srv/gone", L"Missing"}, {longPath, L"Missing"}};
    Add(id, 1, ObjectStatus::ScanFailed, ScanAction::QuarMoveArch);
    objects_[id].back().ExtraText = L"NotPermitted";
    Add(id, 1, ObjectStatus::ScanFailed, ScanAction::Delete);
    Add(id, 1, ObjectStatus::ScanFailed, ScanAction::QuarMoveArch);
    objects_[id].back().ExtraText = L"QuarantineFull";
    Add(id, 1, ObjectStatus::ScanFailed, ScanAction::QuarMoveArch);
    objects_[id].back().ExtraText = L"UsersQuarantineFull";
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(id);
    EXPECT_EQ(Text(L"title"), L"Threats remain");
    EXPECT_FALSE(hidden(L"#scan-complete-not-scanned"));
    EXPECT_EQ(Text(L"not-scanned-list"),
              L"/root: excluded from scanning: nothing in it was scanned\n/srv/gone: not "
              L"there: nothing was scanned\n" +
                  longPath + L": not there: nothing was scanned");
    // Only the failure the service said why of is listed with its reason.
    EXPECT_FALSE(hidden(L"#scan-complete-failures"));
    EXPECT_EQ(Text(L"failures-list"), L"/s/" + std::to_wstring(1000 * id) +
                                          L": You may not remove this file: ask an administrator\n/s/" +
                                          std::to_wstring(1000 * id + 2) +
                                          L": Your quarantine holds the most this computer lets one user keep: delete "
                                          L"quarantined files you no longer need, "
                                          L"or choose Delete\n/s/" +
                                          std::to_wstring(1000 * id + 3) +
                                          L": The quarantine holds the most this computer lets its users keep "
                                          L"together: ask an administrator to make room, or choose Delete");
}

// A quick scan's lines of what it did not take: a FIFO an entry names, a user's files past the bound (by the
// account's name where the machine knows the id), what the time bound left, rows not listed and processes that did
// not answer, each in words and with its count, in the order the report gives them.
TEST_F(ScanCompleteTest, TheLinesOfWhatAQuickScanDidNotTakeSayWhatAndHowMany) {
    const std::uint64_t id = 60;
    reports_[id].End = ScannerHistoryReport::EndedEarly;
    reports_[id].FilesScanned = 18;
    reports_[id].PathsNotScanned = {
        {L"/home/u/pipe", L"NotAFile", 0}, {L"0", L"PastTheBound", 1949}, {L"4294967000", L"PastTheBound", 1},
        {L"", L"TimeBound", 340},          {L"", L"NotListed", 12},       {L"", L"NotAnswered", 2}};
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(id);
    EXPECT_EQ(Text(L"not-scanned-list"),
              L"/home/u/pipe: no file or folder (a pipe, socket or device): it was not opened\n"
              L"1949 files of the programs and start-up entries of user root (uid 0) were not scanned: past what a "
              L"scan takes of one user\n"
              L"1 file of the programs and start-up entries of user uid 4294967000 was not scanned: past what a scan "
              L"takes of one user\n"
              L"340 files were not scanned: the quick scan reached its time bound\n"
              L"12 more files were not scanned in full: not listed\n"
              L"2 running programs did not answer in time: their files were not scanned");
}

// A scan that filled its user's share of the scan history ended early: its page says so, why, what was not recorded
// and what the user can do, in the user's words.
TEST_F(ScanCompleteTest, AScanThatFilledItsUsersHistorySaysSoInTheUsersWords) {
    const std::uint64_t id = 61;
    reports_[id].ScanType = CorvaneCommon::ScanType::Custom;
    reports_[id].End = ScannerHistoryReport::EndedEarly;
    reports_[id].FilesScanned = 155;
    reports_[id].PathsNotScanned = {{L"", L"HistoryFull", 3}};
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(id);
    EXPECT_EQ(Text(L"not-scanned-list"),
              L"The scan ended early: your scan history holds all it keeps for you, and 3 more threats found were not "
              L"recorded. Clean the threats your earlier scans found, or delete their reports, and scan again");
}

TEST_F(ScanCompleteTest, TheDurationIsEndMinusStartInWholeSecondsAPartOfOneIsNoneAndAnEmptyTimeKeepsItsText) {
    struct Case {
        const wchar_t* start;
        const wchar_t* end;
        const wchar_t* duration;
    };
    const Case cases[] = {{L"20160315T101500", L"20160315T113005", L"01:15:05"},
                          {L"20160315T101500", L"20160316T121500", L"26:00:00"},
                          {L"20160315T101500", L"20160315T101505.900000", L"00:00:05"},
                          {L"20160315T101500", L"20160315T101500.400000", L"Less than a second"},
                          {L"20160315T101500", L"20160315T101500", L"Less than a second"},
                          {L"20160315T101500", L"20160315T101455", L"-00:00:05"},
                          {L"2016-03-15 10:15:00", L"2016-03-15T10:16:00", L"00:01:00"}};
    for (const Case& c : cases) {
        reports_[12].StartTime = c.start;
        reports_[12].EndTime = c.end;
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(12));
        EXPECT_EQ(Text(L"duration"), c.duration) << StringHelper::ToNarrow(c.end);
    }

    // The start shown, the duration kept.
    reports_[13].StartTime = L"20170101T000000";
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(13));
    EXPECT_EQ(Text(L"date-time"), StringHelper::LocalTimeText(std::wstring(L"20170101T000000")));
    EXPECT_EQ(Text(L"duration"), L"00:01:00");
    // No start: both kept, the rest written.
    reports_[14].ScanType = CorvaneCommon::ScanType::Quick;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(14));
    EXPECT_EQ(Text(L"date-time"), StringHelper::LocalTimeText(std::wstring(L"20170101T000000")));
    EXPECT_EQ(Text(L"duration"), L"00:01:00");
    EXPECT_EQ(Text(L"type"), L"Quick");
    EXPECT_EQ(Text(L"deleted"), L"0");
}

TEST_F(ScanCompleteTest, ViewReportOpensTheShownReportAndBothLinksLeadBack) {
    // Before any report the request carries 0.
    std::vector<std::uint64_t> requested;
    const boost::signals2::scoped_connection watch =
        View().ConnectViewReportRequested([&](std::uint64_t id) { requested.push_back(id); });
    coordinator_->ShowScanComplete();
    Click(L"#scan-complete-view-report");
    EXPECT_EQ(requested, std::vector<std::uint64_t>{0});

    Add(12, 7, ObjectStatus::Deleted, ScanAction::Delete);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(12));
    coordinator_->ShowScanComplete();
    Click(L"#scan-complete-view-report");
    EXPECT_EQ(requested.back(), 12u);
    EXPECT_EQ(Shown(), "ScanReportDetails");
    EXPECT_EQ(Element(ScanCoordinator::ScanReportDetails, L"#scan-report-details-total")->GetText(), L"7");

    for (const wchar_t* link : {L"#scan-complete-back", L"#scan-complete-scan-computer"}) {
        coordinator_->ShowScanComplete();
        Click(link);
        EXPECT_EQ(Shown(), "ScanComputer");
    }
}

TEST_F(ScanCompleteTest, WithoutTheServiceOrWithAFailingOneThePageKeepsWhatItShows) {
    Add(12, 2, ObjectStatus::Deleted, ScanAction::Delete);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t(12));
    const std::vector<std::wstring> shown = Shows();
    fake_->Fail<IRpcScannerHistory::Method::QueryReport>(RCF::RcfError_FeatureNotAvailable, "not built");
    Add(12, 1, ObjectStatus::Deleted, ScanAction::Delete);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t(12));
    EXPECT_EQ(Shows(), shown);
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanComplete::Update").size(), 1u);

    // A callback delivered as the connection goes: the history has no client any more.
    const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack();
    Disconnect();
    fake_->ClearRecords();
    if (callBack) callBack->ScanDone(12);
    RunUntilIdle();
    EXPECT_EQ(Shows(), shown);
    EXPECT_TRUE(fake_->Records().empty());
}

}  // namespace
}  // namespace CorvaneDesktopTests
