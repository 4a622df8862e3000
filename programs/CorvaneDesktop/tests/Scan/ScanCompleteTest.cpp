// The scan complete page, view and presenter, against the fake service.

#include "CorvaneCommon/Detail/ScannerServerImpl.h"
#include "CorvaneDesktop/Scan/ScanCompleteView.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "ScanPagesTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ScanCoordinator;
using CorvaneServiceKernel::IRpcScanner;
using CorvaneServiceKernel::IRpcScannerHistory;
using CorvaneServiceKernel::ScannerHistoryReport;

class ScanCompleteTest : public ScanPageTest {
  protected:
    void SetUp() override {
        // One hour ahead of UTC, whatever the machine's zone.
        setenv("TZ", "XYZ-1", 1);
        tzset();
        ScanPageTest::SetUp();
        fake_->On<IRpcScannerHistory, 4>([this](std::uint64_t& id, ScannerHistoryReport& report) {
            report = reports_[id];
            report.Id = id;
        });
        // Each count is its method id plus ten times the report's cleanings, so a test sees which went where.
        fake_->On<IRpcScannerHistory, 7>([this](std::uint64_t& id) { return Count(7, id); });
        fake_->On<IRpcScannerHistory, 11>([this](std::uint64_t& id) { return Count(11, id); });
        fake_->On<IRpcScannerHistory, 13>([this](std::uint64_t& id) { return Count(13, id); });
        fake_->On<IRpcScannerHistory, 15>([this](std::uint64_t& id) { return Count(15, id); });
        fake_->On<IRpcScannerHistory, 17>([this](std::uint64_t& id) { return Count(17, id); });
        fake_->On<IRpcScannerHistory, 19>([this](std::uint64_t& id) { return Count(19, id); });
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

    std::uint64_t Count(int method, std::uint64_t id) { return method + 10 * cleaned_[id]; }
    std::wstring Text(const std::wstring& selector) {
        return Element(ScanCoordinator::ScanComplete, L"#scan-complete-" + selector)->GetText();
    }
    // Mode, type, date-time, duration, then the counts: deleted, quarantined, failed, ignored, total, disinfected.
    std::vector<std::wstring> Shows() {
        std::vector<std::wstring> shown;
        for (const wchar_t* element : {L"mode", L"type", L"date-time", L"duration", L"deleted", L"quarantined",
                                       L"failed", L"ignored", L"total", L"disinfected"})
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
    std::map<std::uint64_t, int> cleaned_;
};

TEST_F(ScanCompleteTest, EachStoppedOrEndedScanOrCleaningShowsItsReport) {
    const std::wstring started = StringHelper::LocalTimeText(std::wstring(L"20160315T101500"));
    ASSERT_FALSE(started.empty());
    Emit<IRpcScanner, 11>(std::uint64_t(12));  // ScanDone
    EXPECT_EQ(Shows(), (std::vector<std::wstring>{L"Automatic", L"Full", started, L"01:15:05", L"17", L"13", L"15",
                                                  L"11", L"7", L"19"}));
    cleaned_[12] = 1;
    Emit<IRpcScanner, 19>(std::uint64_t(12));  // CleanDone
    EXPECT_EQ(Text(L"quarantined"), L"23");
    EXPECT_EQ(Text(L"total"), L"17");
    EXPECT_EQ(CountCalls<IRpcScannerHistory>(4), 2u);

    // Stopped ones too, each with its own report.
    for (const std::uint64_t id : {20, 21}) {
        reports_[id].ScanType = CorvaneCommon::ScanType::Custom;
        cleaned_[id] = static_cast<int>(id);
    }
    Emit<IRpcScanner, 10>(std::uint64_t(20));  // ScanStopped
    EXPECT_EQ(Text(L"type"), L"Custom");
    EXPECT_EQ(Text(L"total"), L"207");
    Emit<IRpcScanner, 18>(std::uint64_t(21));  // CleanStopped
    EXPECT_EQ(Text(L"total"), L"217");
}

TEST_F(ScanCompleteTest, TheDurationIsEndMinusStartInWholeSecondsAndAnEmptyTimeKeepsItsText) {
    struct Case {
        const wchar_t* start;
        const wchar_t* end;
        const wchar_t* duration;
    };
    const Case cases[] = {{L"20160315T101500", L"20160315T113005", L"01:15:05"},
                          {L"20160315T101500", L"20160316T121500", L"26:00:00"},
                          {L"20160315T101500", L"20160315T101505.900000", L"00:00:05"},
                          {L"20160315T101500", L"20160315T101455", L"-00:00:05"},
                          {L"2016-03-15 10:15:00", L"2016-03-15T10:16:00", L"00:01:00"}};
    for (const Case& c : cases) {
        reports_[12].StartTime = c.start;
        reports_[12].EndTime = c.end;
        Emit<IRpcScanner, 11>(std::uint64_t(12));
        EXPECT_EQ(Text(L"duration"), c.duration) << StringHelper::ToNarrow(c.end);
    }

    // The start shown, the duration kept.
    reports_[13].StartTime = L"20170101T000000";
    Emit<IRpcScanner, 11>(std::uint64_t(13));
    EXPECT_EQ(Text(L"date-time"), StringHelper::LocalTimeText(std::wstring(L"20170101T000000")));
    EXPECT_EQ(Text(L"duration"), L"00:01:00");
    // No start: both kept, the rest written.
    reports_[14].ScanType = CorvaneCommon::ScanType::Quick;
    Emit<IRpcScanner, 11>(std::uint64_t(14));
    EXPECT_EQ(Text(L"date-time"), StringHelper::LocalTimeText(std::wstring(L"20170101T000000")));
    EXPECT_EQ(Text(L"duration"), L"00:01:00");
    EXPECT_EQ(Text(L"type"), L"Quick");
    EXPECT_EQ(Text(L"deleted"), L"17");
}

TEST_F(ScanCompleteTest, ViewReportOpensTheShownReportAndBothLinksLeadBack) {
    // Before any report the request carries 0.
    std::vector<std::uint64_t> requested;
    const boost::signals2::scoped_connection watch =
        View().ConnectViewReportRequested([&](std::uint64_t id) { requested.push_back(id); });
    coordinator_->ShowScanComplete();
    Click(L"#scan-complete-view-report");
    EXPECT_EQ(requested, std::vector<std::uint64_t>{0});

    Emit<IRpcScanner, 11>(std::uint64_t(12));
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
    Emit<IRpcScanner, 11>(std::uint64_t(12));
    const std::vector<std::wstring> shown = Shows();
    fake_->Fail<IRpcScannerHistory>(13, RCF::RcfError_FeatureNotAvailable, "not built");
    cleaned_[12] = 1;
    Emit<IRpcScanner, 19>(std::uint64_t(12));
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
