// The notification center's pages of one kind and application management's ignored notifications in this
// process's page tree against the real service, run as root from a copy of the install tree in a mount namespace
// of the test's own, on-access scanning watching a file system mounted there, no quick or full scan yet.

#include "PageTree.h"
#include "ServiceClient.h"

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

// A mount namespace of this process alone, made before any thread exists (a process with threads cannot leave its
// namespace); the service the test starts inherits it, so the file system mounted below is seen by nothing else.
const bool PrivateMounts = [] {
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

class NotificationDetailPagesServiceTest : public PageTree {
  protected:
    void SetUp() override {
        if (!PrivateMounts) GTEST_SKIP() << "on-access scanning needs root and a mount namespace of the test's own";
        fs::create_directories(watched_);
        ASSERT_EQ(::mount("tmpfs", watched_.c_str(), "tmpfs", 0, "size=512m"), 0);
        mounted_ = true;
        ::setenv("CORVANE_COMMON_APPDATA", (watched_ / "appdata").c_str(), 1);
        ::setenv("CORVANE_ON_ACCESS_MOUNTS", watched_.c_str(), 1);
        IntegrationTests::CopyInstallTree(InstallRoot, watched_ / "install");
        CorvaneDemoClient::WriteDefinitions(watched_ / "install" / IntegrationTests::AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        PageTree::SetUp();
        // The real service serves the sockets here.
        fake_.reset();
    }
    void TearDown() override {
        service_.reset();
        if (PrivateMounts) PageTree::TearDown();
        if (mounted_) ::umount2(watched_.c_str(), MNT_DETACH);
    }

    bool StartService() {
        service_.emplace(watched_ / "install" / IntegrationTests::InstallFolderName);
        return service_->Started() && IntegrationTests::MarkPinSetUpCompleted() &&
               CorvaneDemoClient::WaitForScanner(60s);
    }
    bool Until(const std::function<bool()>& condition) { return driver_->RunUntil(condition, 60s); }
    bool RowShown(const wchar_t* row) { return Drawn(CenterList, std::wstring(L"#notification-center-") + row); }
    void ShowList() { ASSERT_TRUE(Click(L"Features", L"#features-show-notification-center")); }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path watched_ = folder_.Path() / "watched";
    bool mounted_ = false;
    const RCF::RcfInitDeinit framework_;
    std::optional<IntegrationTests::RunningService> service_;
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
