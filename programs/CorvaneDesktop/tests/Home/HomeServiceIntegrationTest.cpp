// The home area and the reset road in this process's page tree against the real service, run from a copy of the
// install tree with the test signature database.

#include "PageTree.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/RcfInitDeinit.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace CorvaneDesktopTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneCommon::ScanType;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

class HomeServiceTest : public PageTree {
  protected:
    void SetUp() override {
        IntegrationTests::CopyInstallTree(InstallRoot, installRoot_);
        CorvaneDemoClient::WriteDefinitions(installRoot_ / IntegrationTests::AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        PageTree::SetUp();
        // The real service serves the sockets here.
        fake_.reset();
    }

    fs::path InstallFolder() const { return installRoot_ / IntegrationTests::InstallFolderName; }

    std::wstring Text(const wchar_t* selector) { return Element(L"Home", selector)->GetText(); }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const RCF::RcfInitDeinit framework_;
};

TEST_F(HomeServiceTest, TheDashboardShowsTheDefinitionsAndAQuickScanAndTheResetRoadRunsThrough) {
    const fs::path scanned = folder_.Path() / "scanned";
    fs::create_directories(scanned);
    CorvaneTestSupport::WriteFile(scanned / "plain.txt", "nothing to find here");

    IntegrationTests::RunningService service(InstallFolder());
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(IntegrationTests::MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(60s));
    Kernel::RcfClient<Kernel::IRpcScanner> scanner(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>()));
    scanner.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    std::uint32_t signatures = 0;
    std::wstring released;
    scanner.DatabaseInfo(signatures, released);
    ASSERT_NE(signatures, 0u);

    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    ASSERT_TRUE(driver_->RunUntil([&] { return Text(L"#home-number-of-signatures") != L""; }, 60s));
    EXPECT_EQ(Text(L"#home-number-of-signatures"), std::to_wstring(signatures));
    EXPECT_FALSE(Text(L"#home-definitions-release-date").empty());
    EXPECT_EQ(Text(L"#home-definitions-release-date"), StringHelper::TimeTextToUnixSeconds(released));
    EXPECT_EQ(Text(L"#home-last-scan"), L"N/A");

    // Web protection and e-mail protection both answer (e-mail protection without a module): no step fails, and
    // web protection's block shows the state the service reports.
    for (const char* function : {"CorvaneDesktop::Presenter::Home::UpdateWebProtectionState",
                                 "CorvaneDesktop::Presenter::Home::UpdateEmailProtectionState"}) {
        std::size_t lines = 0;
        for (const auto& line : logger_->Find(4000, L"RCF::RemoteException:")) lines += line.function == function;
        EXPECT_EQ(lines, 0u) << function;
    }
    Kernel::RcfClient<Kernel::IRpcWebProtection> web(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcWebProtection>()));
    const std::wstring webState = !web.Installed()     ? L"not-installed"
                                  : !web.Initialized() ? L"not-initialized"
                                  : web.Enabled()      ? L"enabled"
                                                       : L"disabled";
    EXPECT_FALSE(Element(L"Home", L"#home-web-protection-" + webState)->HasAttribute("hidden")) << webState;
    EXPECT_FALSE(Element(L"Home", L"#home-email-protection-not-initialized")->HasAttribute("hidden"));
    EXPECT_TRUE(Element(L"Home", L"#home-email-protection-off")->IsVisible());
    EXPECT_FALSE(Text(L"#home-pending-notifications-count").empty());

    // A quick scan of the generated folder alone, started from the page.
    scanner.ClearScanPaths(ScanType::Quick);
    scanner.AddScanPaths(ScanType::Quick, {StringHelper::ToWide(scanned.string())});
    ASSERT_TRUE(Click(L"Home", L"#home-scan-now"));
    EXPECT_TRUE(IsShown(L"ScanCoordinator"));
    ASSERT_TRUE(driver_->RunUntil([&] { return Text(L"#home-last-scan") != L"N/A"; }, 120s));
    EXPECT_FALSE(Text(L"#home-last-scan").empty());

    // The reset road, from the settings page to the completion page closed through the service.
    ASSERT_TRUE(Click(L"Features", L"#features-show-app"));
    ASSERT_TRUE(Click(L"AppManagement", L"#app-management-reset-all"));
    EXPECT_EQ(ShownLightBox(), "ResetConfirmation");
    ASSERT_TRUE(Click(L"ResetConfirmation", L"#reset-confirmation-reset"));
    // The resetting box shows while the service works; a quick reset may be over before the page's loop looks, so
    // the box that follows counts too (the resetting box itself is checked against the fake service, where the test
    // decides when the reset ends).
    EXPECT_TRUE(driver_->RunUntil(
        [&] {
            const std::string shown = ShownLightBox();
            return shown == "Resetting" || shown == "ResetComplete";
        },
        60s))
        << ShownLightBox();
    ASSERT_TRUE(driver_->RunUntil([&] { return ShownLightBox() == "ResetComplete"; }, 60s)) << ShownLightBox();
    ASSERT_TRUE(Click(L"ResetComplete", L"#reset-complete-close"));
    EXPECT_TRUE(driver_->RunUntil([&] { return ShownLightBox() == "none"; }, 60s)) << ShownLightBox();

    // The connection held all along.
    EXPECT_EQ(logger_->Count(4000, L"Disconnected"), 0u);
    EXPECT_TRUE(CorvaneCommon::ApplicationServer::Instance()->Client());
}

}  // namespace
}  // namespace CorvaneDesktopTests
