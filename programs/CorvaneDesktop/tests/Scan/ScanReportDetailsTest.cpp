// The report details page against the fake service, and the export file's name.

#include "CorvaneDesktop/Scan/ScanReportDetailsPresenter.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "FakeService/ScannerHistoryReplies.h"
#include "MarkupFrame/ITableElement.h"
#include "MarkupFrame/TableRequest.h"
#include "RCF/Exception.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <tuple>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ScanCoordinator;
using CorvaneServiceKernel::IRpcScannerHistory;
using CorvaneServiceKernel::ScannerHistoryInfectedObject;
using CorvaneServiceKernel::ScannerHistoryReport;

// The process's time zone set to a rule while it lives.
class TimeZone {
  public:
    explicit TimeZone(const char* rule) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", rule, 1);
        tzset();
    }
    ~TimeZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::optional<std::string> saved_;
};

ScannerHistoryReport ExportedReport(int type, int mode, const wchar_t* end) {
    ScannerHistoryReport report;
    report.ScanType = static_cast<CorvaneCommon::ScanType::Enum>(type);
    report.ScanMode = static_cast<CorvaneCommon::ScanMode::Enum>(mode);
    report.StartTime = L"20160305T130000";
    report.EndTime = end;
    return report;
}

TEST(ReportExportNameTest, TypeModeAndTheLocalEndTime) {
    const TimeZone oneHourAhead("XYZ-1");
    using CorvaneDesktop::Presenter::ScanReportDetails;
    const std::vector<std::pair<ScannerHistoryReport, std::wstring>> cases = {
        {ExportedReport(0, 0, L"20160305T140709"), L"Corvane_Report_Quick_Manual_2016-03-05T15-07-09.xml"},
        // Every form the service's times come in reads the same.
        {ExportedReport(0, 0, L"2016-03-05 14:07:09"), L"Corvane_Report_Quick_Manual_2016-03-05T15-07-09.xml"},
        {ExportedReport(1, 1, L"20160305T140709.25"), L"Corvane_Report_Full_Automatic_2016-03-05T15-07-09.250000.xml"},
        {ExportedReport(3, 0, L"20160305T235959"), L"Corvane_Report_Context Menu_Manual_2016-03-06T00-59-59.xml"},
        {ExportedReport(7, 0, L"20160305T140709"), L"Corvane_Report__Manual_2016-03-05T15-07-09.xml"}};
    for (const auto& [report, name] : cases) EXPECT_EQ(ScanReportDetails::ExportFileName(report), name);
    for (const wchar_t* unreadable : {L"", L"yesterday", L"19600101T000000"})
        EXPECT_THROW(ScanReportDetails::ExportFileName(ExportedReport(0, 0, unreadable)), std::exception)
            << StringHelper::ToNarrow(unreadable);
}

// The save dialog's answer, and what it was asked.
class SaveResponder : public FolderResponder {
  public:
    boost::filesystem::path ChooseFileToSave(const std::vector<MarkupFrame::FileFilter>& filters,
                                             const std::wstring& name, const std::wstring& extension,
                                             std::uint32_t flags) override {
        asked.push_back(name);
        this->filters = filters;
        this->extension = extension;
        this->flags = flags;
        return chosen;
    }
    boost::filesystem::path chosen;
    std::vector<std::wstring> asked;
    std::vector<MarkupFrame::FileFilter> filters;
    std::wstring extension;
    std::uint32_t flags = 99;
};

const std::uint64_t DetailsReport = 7;

class ScanReportDetailsTest : public ScanPageTest {
  protected:
    void SetUp() override {
        ScanPageTest::SetUp();
        responder_ = DllHelper::Create<SaveResponder>();
        MarkupFrame::MarkupFrameFactory::Instance()->Factory()->SetDialogResponder(responder_);
        report_.Id = DetailsReport;
        report_.ScanMode = CorvaneCommon::ScanMode::Manual;
        report_.ScanType = CorvaneCommon::ScanType::Quick;
        report_.StartTime = L"20160305T130000";
        report_.EndTime = L"20160305T140205";
        fake_->On<IRpcScannerHistory::Method::QueryReport>([this](std::uint64_t&, ScannerHistoryReport& report) {
            report = report_;
            FakeService::CountByFate(report, objects_, hidden_);
        });
        // The service's counts by kind overlap and are none of the page's.
        fake_->Reply<IRpcScannerHistory::Method::IgnoredInfectedObjectsCount>(std::uint64_t(1));
        fake_->Reply<IRpcScannerHistory::Method::QuarantinedInfectedObjectsCount>(std::uint64_t(2));
        fake_->Reply<IRpcScannerHistory::Method::FailedInfectedObjectsCount>(std::uint64_t(3));
        fake_->Reply<IRpcScannerHistory::Method::DeletedInfectedObjectsCount>(std::uint64_t(4));
        fake_->Reply<IRpcScannerHistory::Method::DisinfectedObjectsCount>(std::uint64_t(5));
        fake_->On<IRpcScannerHistory::Method::QueryInfectedObjectsByFate>(
            [this](std::uint64_t&, std::uint32_t& fates, std::uint64_t& offset, std::uint64_t& count,
                   std::vector<ScannerHistoryInfectedObject>& objects) {
                asked_.emplace_back(fates, offset, count);
                FakeService::PageByFate(objects_, fates, offset, std::min<std::uint64_t>(count, page_), objects);
            });
        Open();
        Ping();
        fake_->ClearRecords();
    }

    void Fill(std::size_t n) {
        objects_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            ScannerHistoryInfectedObject object;
            object.ObjectPath = L"/s/file-" + std::to_wstring(i);
            object.ThreatName = L"Threat-" + std::to_wstring(i);
            object.ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Deleted;
            objects_.push_back(object);
        }
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& selector) {
        return Element(ScanCoordinator::ScanReportDetails, selector);
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Table() { return Find(L"#scan-report-details-table table"); }
    std::string Shows(std::size_t i) {
        const auto row = Table()->AsTable()->Row(i);
        if (row->IsDisabled() && row->Child(0)->GetText().empty()) return "-";
        return StringHelper::ToNarrow(row->Child(0)->GetText() + L" " + row->Child(1)->GetText() + L" " +
                                      row->Child(2)->GetText());
    }
    CorvaneDesktop::Presenter::ScanReportDetails& Presenter() {
        return *CorvaneDesktop::Presenter::ScanReportDetails::Live();
    }
    void Download() {
        coordinator_->ShowScanReportDetails();
        ASSERT_TRUE(driver_->Click(Find(L"#scan-report-details-download-report")));
        RunUntilIdle();
    }

    boost::intrusive_ptr<SaveResponder> responder_;
    ScannerHistoryReport report_;
    // The objects the user is shown, and those it is not (another user's files).
    std::vector<ScannerHistoryInfectedObject> objects_;
    std::vector<ScannerHistoryInfectedObject> hidden_;
    // The service's page: what one reply holds at most.
    std::uint64_t page_ = 1000;
    // The windows asked for: fates, offset, count.
    std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>> asked_;
};

using Fate = CorvaneServiceKernel::ScannerHistoryFate;
using Window = std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>;

TEST_F(ScanReportDetailsTest, AReportShowsItsCaptionsDurationAndSixCountsAndComesToTheFront) {
    Fill(3);
    report_.EndTime = L"20160309T170000.5";  // 100 hours and half a second
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    EXPECT_EQ(Shown(), "ScanReportDetails");
    const std::vector<std::pair<std::wstring, std::wstring>> shown = {
        {L"#scan-report-details-scan-mode", L"Manual"},
        {L"#scan-report-details-type", L"Quick"},
        {L"#scan-report-details-date-time", StringHelper::LocalTimeText(std::wstring(L"20160305T130000"))},
        {L"#scan-report-details-duration", L"100:00:00"},
        {L"#scan-report-details-total", L"3"},
        {L"#scan-report-details-threats", L"3"},
        {L"#scan-report-details-ignored", L"0"},
        {L"#scan-report-details-restored", L"0"},
        {L"#scan-report-details-quarantined", L"0"},
        {L"#scan-report-details-failed", L"0"},
        {L"#scan-report-details-deleted", L"3"},
        {L"#scan-report-disinfected", L"0"},
        {L"#scan-report-details-not-judged-count", L"0"}};
    for (const auto& [selector, text] : shown)
        EXPECT_EQ(Find(selector)->GetText(), text) << StringHelper::ToNarrow(selector);

    // An end time that cannot be read empties the duration only.
    report_.EndTime.clear();
    Presenter().ShowReport(DetailsReport);
    EXPECT_EQ(Find(L"#scan-report-details-duration")->GetText(), L"");
    EXPECT_EQ(Find(L"#scan-report-details-total")->GetText(), L"3");
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanReportDetails::ShowReport").size(), 1u);
}

// No row is read to show a report: its counts are the service's. Each table asks the service for the window in view
// of its own list, and goes on where the service's reply held fewer rows than asked.
TEST_F(ScanReportDetailsTest, EachTableReadsOnlyTheWindowInViewFromTheService) {
    // Before any report: no request, all rows empty.
    const auto before = driver_->RequestRows(Table());
    EXPECT_EQ(before.total, 0u);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(Shows(1), "-");

    Fill(3);
    objects_[1].ObjectPath = L"\\\\?\\C:\\b.exe";
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    const auto small = driver_->ScrollTable(Table(), 5);
    EXPECT_EQ(small.total, 3u);
    EXPECT_EQ(small.offset, 0u);
    // In the service's order (by path, which the service's own test shows).
    EXPECT_EQ(Shows(1), "/s/file-0 Threat-0 Deleted");
    EXPECT_EQ(Shows(2), "C:\\b.exe Threat-1 Deleted");
    EXPECT_EQ(Shows(3), "/s/file-2 Threat-2 Deleted");
    for (std::size_t i = 4; i <= 10; ++i) EXPECT_EQ(Shows(i), "-") << i;
    for (const Window& window : asked_) EXPECT_EQ(std::get<0>(window), Fate::Threats);

    Fill(11000);
    page_ = 3;
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    asked_.clear();
    const auto large = driver_->ScrollTable(Table(), 4000);
    EXPECT_EQ(large.total, 11000u);
    EXPECT_EQ(large.offset, 4000u);
    EXPECT_EQ(Shows(1), "/s/file-4000 Threat-4000 Deleted");
    EXPECT_EQ(Shows(10), "/s/file-4009 Threat-4009 Deleted") << "the window is whole across the service's pages";
    ASSERT_FALSE(asked_.empty());
    EXPECT_EQ(asked_.front(), Window(Fate::Threats, 4000, 10));
    for (const Window& window : asked_) EXPECT_LE(std::get<2>(window), 10u) << "no more than the window is read";
}

// Objects the engine could not judge are listed apart with why, counted as not judged and not as threats; every
// status reads in words, "ScanFailed" and "Moved" never.
TEST_F(ScanReportDetailsTest, ObjectsNotJudgedAreListedApartAndEveryStatusReadsInWords) {
    Fill(4);
    objects_[0].ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Moved;
    objects_[1].ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed;
    objects_[1].ScanAction = CorvaneAntiMalwareEngine::ScanAction::QuarMoveArch;
    objects_[2].ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Infected;
    objects_[2].ScanAction = CorvaneAntiMalwareEngine::ScanAction::Disinfect;
    objects_[3].ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed;
    objects_[3].ScanAction = CorvaneAntiMalwareEngine::ScanAction::None;
    objects_[3].ThreatName.clear();
    objects_[3].ExtraText = L"TooLarge";
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    EXPECT_EQ(Shows(1), "/s/file-0 Threat-0 Quarantined");
    EXPECT_EQ(Shows(2), "/s/file-1 Threat-1 Action failed");
    EXPECT_EQ(Shows(3), "/s/file-2 Threat-2 Infected");
    EXPECT_EQ(Shows(4), "-");
    const auto notJudged = Find(L"#scan-report-details-not-judged table")->AsTable();
    EXPECT_EQ(StringHelper::ToNarrow(notJudged->Row(1)->Child(0)->GetText() + L" | " +
                                     notJudged->Row(1)->Child(1)->GetText()),
              "/s/file-3 | too large to scan fully");
    EXPECT_TRUE(notJudged->Row(2)->IsDisabled());
    EXPECT_FALSE(Find(L"#scan-report-details-not-judged")->HasAttribute("hidden"));
    const std::vector<std::pair<std::wstring, std::wstring>> counts = {
        {L"#scan-report-details-threats", L"3"},          {L"#scan-report-details-quarantined", L"1"},
        {L"#scan-report-details-waiting", L"1"},          {L"#scan-report-details-failed", L"1"},
        {L"#scan-report-details-not-judged-count", L"1"}, {L"#scan-report-details-total", L"4"}};
    for (const auto& [selector, text] : counts)
        EXPECT_EQ(Find(selector)->GetText(), text) << StringHelper::ToNarrow(selector);
    const std::wstring page = Find(L"#scan-report-details")->GetText();
    for (const wchar_t* raw : {L"ScanFailed", L"Moved"}) EXPECT_EQ(page.find(raw), std::wstring::npos) << raw;
}

// A clean the engine could not carry out (it detects, it cannot disinfect) leaves the threat with the reason its
// record names: the row says why and what to do; a threat left by choice says nothing more.

// A path of thousands of characters is shortened in its middle in its row, its start and the file's name kept, and
// is there whole on hover (the cell's title): the other columns keep their width.
TEST_F(ScanReportDetailsTest, ALongPathIsShortenedInItsMiddleAndWholeOnHover) {
    Fill(2);
    std::wstring deep = L"/srv";
    while (deep.size() < 3771) deep += L"/" + std::wstring(40, L'd');
    objects_[0].ObjectPath = deep + L"/eicar.com";
    objects_[0].ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Infected;
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    const auto path = Table()->AsTable()->Row(1)->Child(0);
    const std::wstring shown = path->GetText();
    EXPECT_LE(shown.size(), 80u);
    EXPECT_EQ(shown.substr(0, 5), L"/srv/");
    EXPECT_NE(shown.find(L"\u2026"), std::wstring::npos);
    EXPECT_EQ(shown.substr(shown.size() - 10), L"/eicar.com");
    EXPECT_EQ(path->GetAttribute("title"), objects_[0].ObjectPath);
    EXPECT_EQ(Table()->AsTable()->Row(2)->Child(0)->GetText(), L"/s/file-1") << "a short path stays whole";
}

// A threat no clean has acted on waits, whatever action is chosen for it; once a clean ran over it and recorded why
// its action did not work (the service's fourth text), it failed. Failed never counts threats merely found.
TEST_F(ScanReportDetailsTest, AThreatWaitsUntilACleanRanAndFailsOnlyWhenItsActionDidNotWork) {
    using CorvaneAntiMalwareEngine::ObjectStatus;
    using CorvaneAntiMalwareEngine::ScanAction;
    struct Case {
        const char* what;
        ObjectStatus::Enum status;
        ScanAction::Enum action;
        const wchar_t* note;
        const wchar_t* waiting;
        const wchar_t* failed;
        const char* status_words;
    };
    const Case cases[] = {
        {"found, nothing done", ObjectStatus::Infected, ScanAction::Default, L"", L"1", L"0", "Infected"},
        {"found, Disinfect chosen", ObjectStatus::Suspicious, ScanAction::Disinfect, L"", L"1", L"0", "Suspicious"},
        {"a Disinfect the engine could not carry out", ObjectStatus::Infected, ScanAction::Disinfect, L"EngineFailed",
         L"0", L"1", "Infected: The engine could not disinfect this file: choose Quarantine or Delete"},
        {"a move refused to its user", ObjectStatus::ScanFailed, ScanAction::QuarMove, L"NotPermitted", L"0", L"1",
         "Action failed: You may not remove this file: ask an administrator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(1);
        objects_[0].ObjectStatus = c.status;
        objects_[0].ScanAction = c.action;
        objects_[0].ExtraText = c.note;
        Presenter().ShowReport(DetailsReport);
        RunUntilIdle();
        EXPECT_EQ(Find(L"#scan-report-details-waiting")->GetText(), c.waiting);
        EXPECT_EQ(Find(L"#scan-report-details-failed")->GetText(), c.failed);
        EXPECT_EQ(Find(L"#scan-report-details-threats")->GetText(), L"1");
        EXPECT_EQ(Shows(1), std::string("/s/file-0 Threat-0 ") + c.status_words);
    }
}
TEST_F(ScanReportDetailsTest, AThreatTheCleanCouldNotDisinfectSaysWhyAndWhatToDo) {
    Fill(2);
    for (auto& object : objects_) {
        object.ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Infected;
        object.ScanAction = CorvaneAntiMalwareEngine::ScanAction::Disinfect;
    }
    objects_[0].ExtraText = L"EngineFailed";
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    EXPECT_EQ(Shows(1),
              "/s/file-0 Threat-0 Infected: The engine could not disinfect this file: choose Quarantine or "
              "Delete");
    EXPECT_EQ(Shows(2), "/s/file-1 Threat-1 Infected");
}

// The files a scan as the user could not open are counted by the report, not listed: the page counts them among
// those not judged on a line of their own, lists only the others, and finds no threat in them.
TEST_F(ScanReportDetailsTest, FilesNotReadableByTheUserAreCountedApartAndNoThreat) {
    Fill(0);
    report_.NotReadableByCaller = 4;
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    const std::vector<std::pair<std::wstring, std::wstring>> counts = {
        {L"#scan-report-details-verdict", L"No threats found"},
        {L"#scan-report-details-threats", L"0"},
        {L"#scan-report-details-not-judged-count", L"4"},
        {L"#scan-report-details-not-readable", L"4"},
        {L"#scan-report-details-total", L"4"}};
    for (const auto& [selector, text] : counts)
        EXPECT_EQ(Find(selector)->GetText(), text) << StringHelper::ToNarrow(selector);
    EXPECT_EQ(Find(L"#scan-report-details-verdict")->GetAttribute("state"), L"clean");
    EXPECT_FALSE(Find(L"#scan-report-details-not-readable")->HasAttribute("hidden"));
    EXPECT_FALSE(Find(L"#scan-report-details-not-readable-label")->HasAttribute("hidden"));
    EXPECT_TRUE(Find(L"#scan-report-details-not-judged")->HasAttribute("hidden")) << "nothing to list";

    // With a threat and a listed file besides: the list holds the one file, the line is still there.
    Fill(2);
    objects_[1].ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed;
    objects_[1].ScanAction = CorvaneAntiMalwareEngine::ScanAction::None;
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    EXPECT_EQ(Find(L"#scan-report-details-verdict")->GetText(), L"1 threat found");
    EXPECT_EQ(Find(L"#scan-report-details-verdict")->GetAttribute("state"), L"handled") << "deleted";
    EXPECT_EQ(Find(L"#scan-report-details-not-judged-count")->GetText(), L"5");
    EXPECT_EQ(Find(L"#scan-report-details-total")->GetText(), L"6");
    const auto notJudged = Find(L"#scan-report-details-not-judged table")->AsTable();
    EXPECT_EQ(notJudged->Row(1)->Child(0)->GetText(), L"/s/file-1");
    EXPECT_TRUE(notJudged->Row(2)->IsDisabled());

    // None unreadable: the line goes.
    report_.NotReadableByCaller = 0;
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    EXPECT_TRUE(Find(L"#scan-report-details-not-readable")->HasAttribute("hidden"));
    EXPECT_TRUE(Find(L"#scan-report-details-not-readable-label")->HasAttribute("hidden"));
}

// Another user's scan found threats in files this user may not read: the service names none of them and counts them
// by what became of them; the page counts them among the threats and in their fates and says they are not shown,
// never "No threats found", and its table of threats counts only the rows it can show.
TEST_F(ScanReportDetailsTest, ThreatsTheUserIsNotShownAreCountedByTheirFatesAndToldNeverClean) {
    Fill(0);
    hidden_.resize(27);
    for (auto& object : hidden_) object.ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Infected;
    report_.NotReadableByCaller = 2;
    report_.FilesScanned = 1234;
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    EXPECT_EQ(Find(L"#scan-report-details-verdict")->GetText(),
              L"27 threats found, not shown to you: another user's files");
    EXPECT_EQ(Find(L"#scan-report-details-verdict")->GetAttribute("state"), L"threats");
    EXPECT_EQ(Find(L"#scan-report-details-threats")->GetText(), L"27");
    EXPECT_EQ(Find(L"#scan-report-details-waiting")->GetText(), L"27") << "no clean has acted on them";
    EXPECT_EQ(Find(L"#scan-report-details-failed")->GetText(), L"0") << "no action has failed on them";
    EXPECT_EQ(Find(L"#scan-report-details-total")->GetText(), L"29");
    EXPECT_EQ(Find(L"#scan-report-details-files-scanned")->GetText(), L"1234");
    // Nothing to list: no table of empty rows.
    EXPECT_TRUE(Find(L"#scan-report-details-table")->HasAttribute("hidden"));
    EXPECT_EQ(driver_->RequestRows(Table()).total, 0u);

    // Their owner quarantined them: the page says so, and that nothing is left.
    for (auto& object : hidden_) object.ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Moved;
    hidden_[0].ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Deleted;
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    const std::vector<std::pair<std::wstring, std::wstring>> counts = {
        {L"#scan-report-details-threats", L"27"},         {L"#scan-report-details-quarantined", L"26"},
        {L"#scan-report-details-deleted", L"1"},          {L"#scan-report-details-failed", L"0"},
        {L"#scan-report-details-ignored", L"0"},          {L"#scan-report-disinfected", L"0"},
        {L"#scan-report-details-not-judged-count", L"2"}, {L"#scan-report-details-total", L"29"}};
    for (const auto& [selector, text] : counts)
        EXPECT_EQ(Find(selector)->GetText(), text) << StringHelper::ToNarrow(selector);
    EXPECT_EQ(Find(L"#scan-report-details-verdict")->GetAttribute("state"), L"handled");

    // With threats of the user's own beside them, both are counted and the hidden ones told apart; the table
    // counts the user's own alone.
    Fill(3);
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    EXPECT_EQ(Find(L"#scan-report-details-verdict")->GetText(),
              L"30 threats found (27 not shown to you: another user's files)");
    EXPECT_FALSE(Find(L"#scan-report-details-table")->HasAttribute("hidden"));
    EXPECT_EQ(driver_->RequestRows(Table()).total, 3u);
    EXPECT_EQ(Find(L"#scan-report-details-deleted")->GetText(), L"4");
}

// A report of a scan that left archives closed never reads "No threats found": it counts them and says why.
TEST_F(ScanReportDetailsTest, ArchivesTheScanLeftClosedAreCountedWithWhyNeverClean) {
    Fill(0);
    report_.ArchivesNotOpened = 1;
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    EXPECT_EQ(Find(L"#scan-report-details-verdict")->GetText(), L"No threats in what was scanned");
    EXPECT_EQ(Find(L"#scan-report-details-verdict")->GetAttribute("state"), L"partial");
    EXPECT_EQ(Find(L"#scan-report-details-archives-not-opened")->GetText(),
              L"1 archive was not opened: Archives is off in the scan options");
    EXPECT_FALSE(Find(L"#scan-report-details-archives-not-opened")->HasAttribute("hidden"));
    report_.ArchivesNotOpened = 0;
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    EXPECT_EQ(Find(L"#scan-report-details-verdict")->GetText(), L"No threats found");
    EXPECT_TRUE(Find(L"#scan-report-details-archives-not-opened")->HasAttribute("hidden"));
}

// Nothing tells the report of a restore from the quarantine; the service notes an object it has in the quarantine
// whose file is back at its path: the row reads restored, and is counted as restored, not as a file left alone.
TEST_F(ScanReportDetailsTest, AQuarantinedFileTheServiceFoundBackAtItsPathReadsRestored) {
    Fill(3);
    for (auto& object : objects_) object.ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Moved;
    objects_[0].ExtraText = L"Restored";
    // Still there until the next restart: never restored.
    objects_[2].ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::MovedReboot;
    Presenter().ShowReport(DetailsReport);
    RunUntilIdle();
    EXPECT_EQ(Shows(1), "/s/file-0 Threat-0 Restored from the quarantine");
    EXPECT_EQ(Shows(2), "/s/file-1 Threat-1 Quarantined");
    EXPECT_EQ(Shows(3), "/s/file-2 Threat-2 Quarantined at the next restart");
    EXPECT_EQ(Find(L"#scan-report-details-quarantined")->GetText(), L"2");
    EXPECT_EQ(Find(L"#scan-report-details-restored")->GetText(), L"1");
    EXPECT_EQ(Find(L"#scan-report-details-ignored")->GetText(), L"0");
    EXPECT_EQ(Find(L"#scan-report-details-total")->GetText(), L"3");
}

TEST_F(ScanReportDetailsTest, TheExportProposesTheNameAndPassesTheChosenPathUnchanged) {
    const TimeZone oneHourAhead("XYZ-1");
    coordinator_->ShowScanReportDetails();
    ASSERT_TRUE(driver_->Click(Find(L"#scan-report-details-download-report")));
    RunUntilIdle();
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanReportDetails::ButtonClick"),
              std::vector<std::wstring>{L"No report id"});
    EXPECT_TRUE(responder_->asked.empty());

    Presenter().ShowReport(DetailsReport);
    report_.EndTime = L"20160305T140709";  // the service's copy counts, not the page's
    responder_->chosen.clear();
    Download();
    // A full path in the user's folder: the dialog keeps no relative name.
    responder_->asked.clear();
    {
        const CorvaneTestSupport::ScopedEnvironment home("HOME", std::string("/home/someone"));
        Download();
    }
    EXPECT_EQ(responder_->asked,
              (std::vector<std::wstring>{L"/home/someone/Corvane_Report_Quick_Manual_2016-03-05T15-07-09.xml"}));
    responder_->asked.clear();
    {
        const CorvaneTestSupport::ScopedEnvironment home("HOME", std::string("relative"));
        Download();
    }
    ASSERT_EQ(responder_->asked.size(), 1u);
    EXPECT_EQ(responder_->asked[0].front(), L'/');
    ASSERT_EQ(responder_->filters.size(), 1u);
    EXPECT_EQ(responder_->filters[0].description, L"Xml");
    EXPECT_EQ(responder_->filters[0].pattern, L"*.xml");
    EXPECT_EQ(responder_->extension, L"xml");
    EXPECT_EQ(responder_->flags, 0u);
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::ExportReport>(), 0u) << "a cancelled dialog exports nothing";

    responder_->chosen = L"/home/someone/../someone/my report.xml";
    Box().Calls();
    Download();
    const auto exports = CallsOf<IRpcScannerHistory::Method::ExportReport>();
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(std::get<0>(exports[0]), DetailsReport);
    EXPECT_EQ(std::get<1>(exports[0]), L"/home/someone/../someone/my report.xml");
    // A saved report says so, and where.
    {
        EXPECT_EQ(LightBox(), "MessageBox");
        const std::vector<std::string> calls = Box().Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTitle Report saved"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(),
                            "SetText The report was saved as /home/someone/../someone/my report.xml"),
                  calls.end());
        application_->HideMessageBox();
    }

    // An end time that cannot be read ends the export before the dialog, with one line, and says so.
    report_.EndTime.clear();
    responder_->asked.clear();
    Download();
    EXPECT_TRUE(responder_->asked.empty());
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanReportDetails::ReportExportAction").size(), 1u);
    const auto told = [this](const std::string& text) {
        EXPECT_EQ(LightBox(), "MessageBox");
        const std::vector<std::string> calls = Box().Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTitle Error"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetText " + text), calls.end());
        application_->HideMessageBox();
    };
    told("The report was not saved.");

    // An export the service could not write (a folder that does not exist): logged the same way, and told with the
    // service's reason.
    report_.EndTime = L"20160305T140709";
    fake_->Fail<IRpcScannerHistory::Method::ExportReport>(
        RCF::RcfError_UserException, "Couldn't write file /nowhere/my report.xml: No such file or directory");
    Download();
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanReportDetails::ReportExportAction").size(), 2u);
    told("The report was not saved. Couldn't write file /nowhere/my report.xml: No such file or directory.");
}

TEST_F(ScanReportDetailsTest, TheReportListsButtonOpensTheReportAndTheLinksLeadAway) {
    Fill(2);
    fake_->On<IRpcScannerHistory::Method::ReportsCount>([] { return std::uint64_t(1); });
    fake_->On<IRpcScannerHistory::Method::QueryReports>(
        [this](std::uint64_t&, std::uint64_t&, std::vector<ScannerHistoryReport>& reports) { reports = {report_}; });
    coordinator_->ShowScanReportList();
    const auto list = Element(ScanCoordinator::ScanReportList, L"#scan-report-list-table table");
    driver_->RequestRows(list);
    ASSERT_TRUE(driver_->Click(list->AsTable()->Row(1)->QuerySelector(L"button")));
    RunUntilIdle();
    EXPECT_EQ(Shown(), "ScanReportDetails");
    EXPECT_EQ(Find(L"#scan-report-details-total")->GetText(), L"2");
    EXPECT_EQ(Shows(2), "/s/file-1 Threat-1 Deleted");
    EXPECT_EQ(Shows(3), "-");

    const std::vector<std::pair<std::wstring, std::string>> links = {
        {L"#scan-report-details-scan-computer", "ScanComputer"},
        {L"#scan-report-details-scanned-report-list", "ScanReportList"},
        {L"#scan-report-details-back", "ScanReportList"}};
    for (const auto& [link, page] : links) {
        coordinator_->ShowScanReportDetails();
        ASSERT_TRUE(driver_->Click(Find(link)));
        RunUntilIdle();
        EXPECT_EQ(Shown(), page) << StringHelper::ToNarrow(link);
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
