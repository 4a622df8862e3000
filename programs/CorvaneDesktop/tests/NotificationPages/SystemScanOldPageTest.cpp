// The notification center's page of an old system scan, its view and its presenter, on the whole page tree
// against the fake service.

#include "NotificationPages/NotificationPageTestSupport.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneDesktop/Notifications/NotificationCenterSystemScanOldPresenter.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Shell/FeaturesView.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

const wchar_t* const ScanOld = L"NotificationCenterSystemScanOld";

class SystemScanOldPageTest : public NotificationPageTree<PageTree> {
  protected:
    void SetUp() override {
        PageTree::SetUp();
        fake_->On<IRpcScanner::Method::CurrentState>(
            [this] { return static_cast<CorvaneScanner::State::Enum>(state_); });
    }
    // The notification center in front with the page in it, the scan feature on its progress page.
    void OpenPage() {
        Page<CorvaneDesktop::View::IScanCoordinator>(L"ScanCoordinator").ShowScanScanning();
        ShowInCenter(&CorvaneDesktop::View::INotificationCenterCoordinator::ShowSystemScanOld);
        ASSERT_TRUE(IsShown(ScanOld));
    }
    std::int32_t Choose(std::int32_t entry) {
        return NotificationPageTree::Choose(ScanOld, L"#notification-center-system-scan-old-select", entry);
    }
    // Whether the scan feature is in front, and the scan page it shows.
    bool ScanFeatureShown() { return IsShown(L"ScanCoordinator"); }
    bool SummaryWaits() {
        Page<CorvaneDesktop::View::Features>(L"Features").ShowScan();
        return IsShown(L"ScanSummary");
    }

    std::int32_t state_ = 0;
};

TEST_F(SystemScanOldPageTest, TheScannerIsAskedFirstAndResultsThatWaitAreShownInPlaceOfTheAction) {
    Open();
    const struct {
        const char* name;
        std::int32_t state, entry;
        std::vector<std::string> sent;
        bool scanFeature, summary;
    } cases[] = {
        {"postpone with results waiting", 3, 2, {}, false, true},
        {"fix with results waiting", 3, 1, {}, true, true},
        {"fix while idle", 0, 1, {"8:1"}, true, false},
        {"fix while scanning", 1, 1, {"8:1"}, true, false},
        {"fix while cleaning is paused", 5, 1, {"8:1"}, true, false},
        {"ignore while idle", 0, 3, {"8:3"}, false, false},
        {"no action while idle", 0, 0, {"8:0"}, false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        state_ = test.state;
        OpenPage();
        EXPECT_EQ(Choose(test.entry), 1);
        // Results that wait are the user's own last report, read anew (its state asked again by the summary).
        EXPECT_EQ(CountCalls<IRpcScanner::Method::CurrentState>(), test.summary ? 2u : 1u);
        EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::LastReportId>(), test.summary ? 1u : 0u);
        EXPECT_EQ(Actions(), test.sent);
        EXPECT_EQ(ScanFeatureShown(), test.scanFeature);
        // The list is shown last, in the notification center.
        Page<CorvaneDesktop::View::Features>(L"Features").ShowNotificationCenter();
        EXPECT_TRUE(IsShown(L"NotificationCenter"));
        EXPECT_EQ(SummaryWaits(), test.summary);
    }
    // The button after a choice stands for the fix.
    state_ = 0;
    OpenPage();
    ASSERT_TRUE(Click(ScanOld, L"#notification-center-system-scan-old-button"));
    EXPECT_EQ(Actions(), std::vector<std::string>{"8:1"});
    EXPECT_TRUE(ScanFeatureShown());
}

TEST_F(SystemScanOldPageTest, WithoutTheScanFeatureOrTheScannerNothingIsSentAndTheFixStillLeadsToTheScanFeature) {
    Open();
    for (const bool pageGone : {false, true}) {
        SCOPED_TRACE(pageGone ? "scan page gone" : "scanner not connected");
        if (pageGone) {
            CorvaneDesktop::Presenter::NotificationCenterSystemScanOld::Live()->OnScanCoordinator(nullptr);
        } else {
            CorvaneCommon::ScannerServer::Instance()->Disconnect();
        }
        for (const std::int32_t entry : {2, 1}) {
            OpenPage();
            Choose(entry);
            EXPECT_TRUE(fake_->Records().empty());
            EXPECT_EQ(ScanFeatureShown(), entry == 1);
            Page<CorvaneDesktop::View::Features>(L"Features").ShowNotificationCenter();
            EXPECT_TRUE(IsShown(L"NotificationCenter"));
        }
        CorvaneCommon::ScannerServer::Instance()->Connect();
    }
}

TEST_F(SystemScanOldPageTest, UnconnectedNothingIsAskedAndTheLinksStillReturn) {
    Open();
    fake_->Stop();
    Ping();
    Window().HideAllLightBoxes();
    for (const wchar_t* link : {L"notification-center", L"back"}) {
        OpenPage();
        Choose(1);
        ASSERT_TRUE(Click(ScanOld, L"#notification-center-system-scan-old-button"));
        EXPECT_TRUE(IsShown(ScanOld));
        EXPECT_FALSE(ScanFeatureShown());
        ASSERT_TRUE(Click(ScanOld, L"#notification-center-system-scan-old-" + std::wstring(link)));
        EXPECT_TRUE(IsShown(L"NotificationCenter"));
    }
    EXPECT_TRUE(fake_->Records().empty());
}

TEST_F(SystemScanOldPageTest, AFailedQuestionOrActionIsOneLineAndNothingFollows) {
    Open();
    fake_->Fail<IRpcScanner::Method::CurrentState>(RCF::RcfError_FeatureNotAvailable, "no scanner");
    OpenPage();
    Choose(1);
    const auto lines = logger_->Find(4000, L"no scanner");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].function, "CorvaneDesktop::Presenter::NotificationCenterSystemScanOld::ApplyAction");
    EXPECT_TRUE(Actions().empty());
    EXPECT_TRUE(IsShown(ScanOld));

    fake_->ClearScripts();
    fake_->Fail<IRpcNotificationCenter::Method::Action>(RCF::RcfError_FeatureNotAvailable, "no actions");
    Choose(1);
    EXPECT_EQ(logger_->Count(4000, L"no actions"), 1u);
    EXPECT_TRUE(IsShown(ScanOld));
    EXPECT_FALSE(ScanFeatureShown());
}

}  // namespace
}  // namespace CorvaneDesktopTests
