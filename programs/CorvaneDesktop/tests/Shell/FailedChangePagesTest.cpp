// A change the PIN lock let through and the service could not store (a full data disk) reaches the desktop after the
// call was answered, as IRpcPinCodeSignal::ProtectedChangeFailed: on the whole page tree against the fake service,
// the page the user changed it on tells it in the product's words, over the page, and shows what the service kept,
// not what the click showed. The schedule page, the gaming-mode switch, the anti-spam level and the
// parental-control switch.

#include "PageTree.h"

#include "CorvaneDesktop/Scan/ScanCoordinatorView.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

class FailedChangePagesTest : public PageTree {
  protected:
    // The service tells the desktop that the change named was not made, and why.
    void TellNotStored(const wchar_t* method, const std::wstring& reason) {
        Emit<IRpcPinCodeSignal::Method::ProtectedChangeFailed>(std::wstring(method), reason);
    }
    // The service's reason, as the log words it, is told as a sentence of its own: a capital first, a full stop.
    static std::string Told(std::string reason) {
        reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
        return "MessageBox Error | The change was not made. " + reason + ": the service's data disk is full.";
    }
    static std::wstring Reason(const std::string& what) {
        return StringHelper::ToWide(what + ": the service's data disk is full");
    }
    std::string Drawn4(const std::wstring& page, const std::wstring& prefix) {
        return DrawnOf(page, prefix, {L"on", L"off", L"not-installed", L"not-initialized", L"enabled", L"disabled"});
    }
};

TEST_F(FailedChangePagesTest, TheSchedulePageTellsItAndShowsTheScheduleTheServiceKept) {
    using Scheduler = IRpcScannerScheduler::Method;
    fake_->Reply<Scheduler::Initialized>(true);
    fake_->Reply<Scheduler::Enabled>(true);
    fake_->Reply<Scheduler::Period::Of<CorvaneScannerScheduler::Period::Enum()>>(
        CorvaneScannerScheduler::Period::Daily);
    fake_->Reply<Scheduler::ScanType::Of<CorvaneCommon::ScanType::Enum()>>(CorvaneCommon::ScanType::Quick);
    fake_->Reply<Scheduler::ScanTime::Of<std::string()>>(std::string("20020131T120000"));
    fake_->On<Scheduler::QueryWeekDays>([](std::vector<std::int32_t>& days) { days = {1, 0, 0, 0, 0, 0, 0}; });
    fake_->On<Scheduler::QueryMonthDays>([](std::vector<std::int32_t>& days) { days.assign(31, 0); });
    Open();
    Ping();
    ASSERT_TRUE(Click(L"Features", L"#features-show-scan"));
    Page<CorvaneDesktop::View::ScanCoordinator>(L"ScanCoordinator").ShowScanAutomated();
    RunUntilIdle();
    ASSERT_TRUE(IsShown(L"ScanAutomated"));
    const auto period = [this] {
        return Element(L"ScanAutomated", L"#scan-automated-scan-period")->AsSelect()->SelectedValue();
    };
    ASSERT_EQ(period(), CorvaneScannerScheduler::Period::Daily);

    // The case: "Weekly" chosen, answered, and not stored.
    ASSERT_TRUE(driver_->Select(Element(L"ScanAutomated", L"#scan-automated-scan-period"),
                                CorvaneScannerScheduler::Period::Weekly));
    RunUntilIdle();
    ASSERT_EQ(ArgumentsOf<Scheduler::Period::Of<void(CorvaneScannerScheduler::Period::Enum)>>().size(), 1u);
    ASSERT_EQ(period(), CorvaneScannerScheduler::Period::Weekly) << "the choice shows until the service reports it";
    TellNotStored(L"Period", Reason("the scan schedule could not be stored"));
    EXPECT_EQ(ShownBox(), Told("the scan schedule could not be stored"));
    EXPECT_EQ(period(), CorvaneScannerScheduler::Period::Daily);
    EXPECT_EQ(logger_->Count(4000, L""), 0u);
}

TEST_F(FailedChangePagesTest, TheGamingModeSwitchTellsItAndStaysOff) {
    fake_->Reply<IRpcGamingMode::Method::Initialized>(true);
    fake_->Reply<IRpcGamingMode::Method::Enabled>(false);
    Open();
    Ping();
    ASSERT_TRUE(Click(L"Features", L"#features-show-app"));
    ASSERT_TRUE(Click(L"AppManagement", L"#app-management-disabled-gaming-mode"));
    ASSERT_EQ(ArgumentsOf<IRpcGamingMode::Method::Enable>().size(), 1u);
    TellNotStored(L"Enable", Reason("gaming mode could not be stored"));
    EXPECT_EQ(ShownBox(), Told("gaming mode could not be stored"));
    EXPECT_TRUE(Drawn(L"AppManagement", L"#app-management-gaming-mode-off"));
    EXPECT_TRUE(Drawn(L"AppManagement", L"#app-management-disabled-gaming-mode"));
    EXPECT_FALSE(Drawn(L"AppManagement", L"#app-management-gaming-mode-on"));
}

TEST_F(FailedChangePagesTest, TheAntiSpamLevelTellsItAndGoesBackToTheLevelInForce) {
    using Email = IRpcEmailProtection::Method;
    fake_->Reply<Email::Installed>(true);
    fake_->Reply<Email::Initialized>(true);
    fake_->Reply<Email::Enabled>(true);
    fake_->Reply<Email::AggresivityLevel::Of<CorvaneAntiSpam::ProtectionLevel::Enum()>>(
        CorvaneAntiSpam::ProtectionLevel::Enum{2});
    Open();
    Ping();
    ASSERT_TRUE(Click(L"Features", L"#features-show-email-protection"));
    const auto level = [this] {
        return Element(L"EmailProtection", L"#email-protection-protection-level-select")->AsSelect()->SelectedValue();
    };
    ASSERT_EQ(level(), 2);
    ASSERT_TRUE(driver_->Select(Element(L"EmailProtection", L"#email-protection-protection-level-select"), 1));
    RunUntilIdle();
    ASSERT_EQ(ArgumentsOf<Email::AggresivityLevel::Of<void(CorvaneAntiSpam::ProtectionLevel::Enum)>>().size(), 1u);
    ASSERT_EQ(level(), 1) << "the choice shows until the service reports it";
    TellNotStored(L"AggresivityLevel", Reason("the anti-spam level could not be stored"));
    EXPECT_EQ(ShownBox(), Told("the anti-spam level could not be stored"));
    EXPECT_EQ(level(), 2);
}

TEST_F(FailedChangePagesTest, TheParentalControlSwitchTellsItAndStaysOn) {
    using Web = IRpcWebProtection::Method;
    fake_->Reply<Web::Installed>(true);
    fake_->Reply<Web::Initialized>(true);
    fake_->Reply<Web::Enabled>(true);
    fake_->Reply<Web::ParentalControlInitialized>(true);
    fake_->Reply<Web::AdultContentDetectionEnabled>(true);
    Open();
    Ping();
    ASSERT_TRUE(Click(L"Features", L"#features-show-web-protection"));
    ASSERT_EQ(Drawn4(L"WebProtection", L"#web-protection-parental-control"), "on enabled");
    ASSERT_TRUE(Click(L"WebProtection", L"#web-protection-parental-control-enabled"));
    ASSERT_EQ(ArgumentsOf<Web::AdultContentDetectionEnable>().size(), 1u);
    TellNotStored(L"AdultContentDetectionEnable", Reason("the parental control setting could not be stored"));
    EXPECT_EQ(ShownBox(), Told("the parental control setting could not be stored"));
    EXPECT_EQ(Drawn4(L"WebProtection", L"#web-protection-parental-control"), "on enabled");
}

}  // namespace
}  // namespace CorvaneDesktopTests
