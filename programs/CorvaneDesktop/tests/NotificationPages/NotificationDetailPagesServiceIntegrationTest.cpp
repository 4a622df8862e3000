// The notification center's pages of one kind and application management's ignored notifications in this
// process's page tree against the real service, run as root from a copy of the install tree in a mount namespace
// of the test's own, on-access scanning watching a file system mounted there, no quick or full scan yet.

#include "PageTree.h"
#include "ServiceClient.h"
#include "WatchedServicePages.h"

#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <sys/mount.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace CorvaneDesktopTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const wchar_t* const CenterList = L"NotificationCenter";

class NotificationDetailPagesServiceTest : public WatchedServicePages<PageTree> {
  protected:
    NotificationDetailPagesServiceTest() : WatchedServicePages(InstallRoot) {}

    bool Until(const std::function<bool()>& condition) { return driver_->RunUntil(condition, 60s); }
    bool RowShown(const wchar_t* row) { return Drawn(CenterList, std::wstring(L"#notification-center-") + row); }
    void ShowList() { ASSERT_TRUE(Click(L"Features", L"#features-show-notification-center")); }
};

TEST_F(NotificationDetailPagesServiceTest, TheFixesSwitchProtectionOnAndStartTheScanAndIgnoredKindsComeBack) {
    const fs::path scanned = folder_.Path() / "scanned";
    fs::create_directories(scanned);
    CorvaneTestSupport::WriteFile(scanned / "plain.txt", "nothing to find here");
    ASSERT_TRUE(StartService());
    auto center = Direct<Kernel::IRpcNotificationCenter>();
    auto realTime = Direct<Kernel::IRpcRealTimeProtection>();
    ASSERT_TRUE(Until([&] { return realTime.Enabled(); }));
    ASSERT_TRUE(Until([&] { return center.Actual(Kernel::NotificationType::SystemScanOld); }));

    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    // What the start's first steps logged is theirs; from here on no call fails.
    const std::size_t failedBefore = logger_->Count(4000, L"RCF::");
    ShowList();

    // Real-time protection switched off elsewhere: its row, its page, its fix (no PIN set); the row goes once the
    // service reports the change.
    realTime.Enable(false);
    ASSERT_TRUE(Until([&] { return RowShown(L"real-time-protection-disabled"); }));
    ASSERT_TRUE(Click(CenterList, L"#notification-center-real-time-protection-disabled-learn-more"));
    ASSERT_TRUE(IsShown(L"NotificationCenterRealTimeProtectionDisabled"));
    ASSERT_TRUE(Click(L"NotificationCenterRealTimeProtectionDisabled",
                      L"#notification-center-real-time-protection-disabled-button"));
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_TRUE(IsShown(CenterList));
    ASSERT_TRUE(Until([&] { return realTime.Enabled(); }));
    ASSERT_TRUE(Until([&] { return !RowShown(L"real-time-protection-disabled"); }));

    // Ignored from the old scan's page: application management's ignored page lists it; removed there, the row
    // comes back to the center.
    ASSERT_TRUE(Until([&] { return RowShown(L"system-scan-old"); }));
    ASSERT_TRUE(Click(CenterList, L"#notification-center-system-scan-old-learn-more"));
    const auto select = Element(L"NotificationCenterSystemScanOld", L"#notification-center-system-scan-old-select");
    ASSERT_TRUE(driver_->Select(select, 3));
    RunUntilIdle();
    EXPECT_TRUE(IsShown(CenterList));
    ASSERT_TRUE(Until([&] { return !RowShown(L"system-scan-old"); }));
    EXPECT_TRUE(center.Ignored(Kernel::NotificationType::SystemScanOld));
    ASSERT_TRUE(Click(L"Features", L"#features-show-app"));
    ASSERT_TRUE(Click(L"AppManagement", L"#app-management-manage-ignored-notifications"));
    const wchar_t* const ignoredRow = L"#app-management-ignored-notifications-system-scan-old";
    ASSERT_TRUE(Until([&] { return driver_->IsShown(Element(L"AppManagementIgnoredNotifications", ignoredRow)); }));
    ASSERT_TRUE(Click(L"AppManagementIgnoredNotifications", ignoredRow));
    ASSERT_TRUE(Click(L"AppManagementIgnoredNotifications", L"#app-management-ignored-notifications-remove"));
    ASSERT_EQ(ShownLightBox(), "MessageBox");
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    ASSERT_TRUE(Until([&] { return !driver_->IsShown(Element(L"AppManagementIgnoredNotifications", ignoredRow)); }));
    EXPECT_FALSE(center.Ignored(Kernel::NotificationType::SystemScanOld));
    ShowList();
    ASSERT_TRUE(Until([&] { return RowShown(L"system-scan-old"); }));

    // The old scan's fix starts the quick scan, narrowed to the generated folder, and shows the scan feature.
    auto scanner = Direct<Kernel::IRpcScanner>();
    scanner.ClearScanPaths(CorvaneCommon::ScanType::Quick);
    scanner.AddScanPaths(CorvaneCommon::ScanType::Quick, {StringHelper::ToWide(scanned.string())});
    ASSERT_TRUE(Click(CenterList, L"#notification-center-system-scan-old-learn-more"));
    ASSERT_TRUE(Click(L"NotificationCenterSystemScanOld", L"#notification-center-system-scan-old-button"));
    EXPECT_TRUE(IsShown(L"ScanCoordinator"));
    ASSERT_TRUE(driver_->RunUntil([&] { return !center.Actual(Kernel::NotificationType::SystemScanOld); }, 120s));

    // The connection held all along.
    EXPECT_EQ(logger_->Count(4000, L"RCF::"), failedBefore);
}

}  // namespace
}  // namespace CorvaneDesktopTests
