// The web protection pages in this process's page tree against the real service, started from a copy of the
// install tree with the web protection module able to start: the anti-phishing list and its location, a malware
// address row, the packet filter left alone (CORVANE_NETFILTER off), the proxy on a loopback port of its choosing.

#include "WebProtectionTestSupport.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "NobodyProgram.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace CorvaneDesktopTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const std::vector<const wchar_t*> FourStates = {L"on",      L"off",     L"not-installed", L"not-initialized",
                                                L"enabled", L"disabled"};

// What the web protection module needs to start, in the install tree's copy and the run's data folder.
void PrepareWebProtection(const fs::path& installRoot) {
    IntegrationTests::CopyInstallTree(InstallRoot, installRoot);
    CorvaneDemoClient::WriteDefinitions(installRoot / IntegrationTests::AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    IntegrationTests::WriteWebProtectionData(installRoot);
}

Kernel::RcfClient<Kernel::IRpcWebProtection> Direct() {
    Kernel::RcfClient<Kernel::IRpcWebProtection> client(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcWebProtection>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return client;
}

class WebProtectionServiceTest : public WebProtectionPageTest {
  protected:
    void SetUp() override {
        PrepareWebProtection(installRoot_);
        PageTree::SetUp();
        // The real service serves the sockets here.
        fake_.reset();
    }
    void TearDown() override {
        service_.reset();
        PageTree::TearDown();
    }

    // The service started and its web protection object answering, initialised; false after a minute.
    bool StartService() {
        service_.emplace(installRoot_ / IntegrationTests::InstallFolderName);
        if (!service_->Started() || !IntegrationTests::MarkPinSetUpCompleted()) return false;
        return CorvaneTestSupport::PollUntil(
            [&] {
                try {
                    return Direct().Initialized();
                } catch (const std::exception&) {
                    return false;  // its module is still loading
                }
            },
            60s);
    }
    // Waits until the named elements show that, running what the service's callbacks posted.
    bool Shows(const std::wstring& page, const std::wstring& prefix, const std::vector<const wchar_t*>& suffixes,
               const std::string& drawn) {
        return driver_->RunUntil([&] { return DrawnOf(page, prefix, suffixes) == drawn; }, 60s);
    }
    bool OptionShows(const std::wstring& option, const std::string& drawn) {
        return Shows(L"WebProtectionMalwareScannerAdvancedSettings",
                     L"#web-protection-malware-scanner-advanced-settings-" + option,
                     {L"on", L"off", L"enabled", L"disabled"}, drawn);
    }
    static std::string Face(bool initialized, bool on) {
        return !initialized ? "off not-initialized" : on ? "on enabled" : "off disabled";
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const CorvaneTestSupport::ScopedEnvironment netfilter_{"CORVANE_NETFILTER", "off"};
    const fs::path installRoot_ = folder_.Path() / "install";
    const RCF::RcfInitDeinit framework_;
    std::optional<IntegrationTests::RunningService> service_;
};

TEST_F(WebProtectionServiceTest, ThePagesFollowTheServiceAndADeepScanChangeOutlivesARestart) {
    ASSERT_TRUE(StartService());
    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-web-protection"));
    ASSERT_TRUE(Shows(L"WebProtection", L"#web-protection-web-protection", FourStates, "on enabled"))
        << DrawnOf(L"WebProtection", L"#web-protection-web-protection", FourStates);
    // Parental control as the module has it.
    const auto parental = [] {
        auto client = Direct();
        return Face(client.ParentalControlInitialized(), client.AdultContentDetectionEnabled());
    };
    EXPECT_TRUE(driver_->RunUntil(
        [&] { return DrawnOf(L"WebProtection", L"#web-protection-parental-control", FourStates) == parental(); }, 60s))
        << DrawnOf(L"WebProtection", L"#web-protection-parental-control", FourStates) << " against " << parental();

    // The advanced settings: the three parts initialised, each shown as the service has it.
    ASSERT_TRUE(PageTree::Click(L"WebProtection", L"#web-protection-advanced-settings"));
    ASSERT_TRUE(IsShown(L"WebProtectionAdvancedSettings"));
    ASSERT_TRUE(driver_->RunUntil(
        [&] {
            auto client = Direct();
            return client.AntiPhishingInitialized() && client.MalwareScannerInitialized() &&
                   client.MalwareUrlsInitialized();
        },
        60s));
    // Each part as the service has it, once the module's reports of its parts have reached the page.
    const auto part = [&](const wchar_t* name) {
        return DrawnOf(L"WebProtectionAdvancedSettings", std::wstring(L"#web-protection-advanced-settings-") + name,
                       FourStates);
    };
    const auto expected = [](const wchar_t* name) {
        auto client = Direct();
        if (std::wstring(name) == L"anti-phishing") return Face(true, client.PhishingDetectionEnabled());
        if (std::wstring(name) == L"malware-scanner") return Face(true, client.MalwareScannerEnabled());
        return Face(true, client.MalwareUrlsDetectionEnabled());
    };
    for (const wchar_t* name : {L"anti-phishing", L"malware-scanner", L"malware-urls"})
        EXPECT_TRUE(driver_->RunUntil([&] { return part(name) == expected(name); }, 60s))
            << StringHelper::ToNarrow(name) << ": " << part(name) << " against " << expected(name);

    // The scanner's options: deep scan switched off comes back as its report.
    if (!Direct().MalwareScannerEnabled()) {
        ASSERT_TRUE(PageTree::Click(L"WebProtectionAdvancedSettings",
                                    L"#web-protection-advanced-settings-malware-scanner-disabled"));
        ASSERT_TRUE(driver_->RunUntil([&] { return part(L"malware-scanner") == "on enabled"; }, 60s));
    }
    ASSERT_TRUE(PageTree::Click(L"WebProtectionAdvancedSettings",
                                L"#web-protection-advanced-settings-malware-scanner-advanced-settings"));
    ASSERT_TRUE(IsShown(L"WebProtectionMalwareScannerAdvancedSettings"));
    // Shown as the service holds it (read on the connection's Started); on first where it starts off.
    const bool deepScan = Direct().DeepScanEnabled();
    ASSERT_TRUE(OptionShows(L"deep-scan", deepScan ? "on enabled" : "off disabled"));
    if (!deepScan) {
        ASSERT_TRUE(PageTree::Click(L"WebProtectionMalwareScannerAdvancedSettings",
                                    L"#web-protection-malware-scanner-advanced-settings-deep-scan-disabled"));
        ASSERT_TRUE(OptionShows(L"deep-scan", "on enabled"));
    }
    ASSERT_TRUE(PageTree::Click(L"WebProtectionMalwareScannerAdvancedSettings",
                                L"#web-protection-malware-scanner-advanced-settings-deep-scan-enabled"));
    ASSERT_TRUE(OptionShows(L"deep-scan", "off disabled"));
    EXPECT_FALSE(Direct().DeepScanEnabled());

    // Stays off across a restart; the section is back on its main page on the new connection.
    service_.reset();
    Ping();
    ASSERT_TRUE(StartService());
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    ASSERT_TRUE(driver_->RunUntil([&] { return IsShown(L"WebProtection"); }, 60s));
    EXPECT_FALSE(Direct().DeepScanEnabled());
    Page<CorvaneDesktop::View::IWebProtectionCoordinator>(L"WebProtectionCoordinator")
        .ShowWebProtectionMalwareScannerAdvancedSettings();
    EXPECT_TRUE(OptionShows(L"deep-scan", "off disabled"));
    ASSERT_TRUE(PageTree::Click(L"WebProtectionMalwareScannerAdvancedSettings",
                                L"#web-protection-malware-scanner-advanced-settings-deep-scan-disabled"));
    EXPECT_TRUE(OptionShows(L"deep-scan", "on enabled"));
    EXPECT_TRUE(Direct().DeepScanEnabled());

    // Web protection switched off, then on again, elsewhere: each time the section comes back to its main page,
    // which shows the new state.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        Page<CorvaneDesktop::View::IWebProtectionCoordinator>(L"WebProtectionCoordinator")
            .ShowWebProtectionAdvancedSettings();
        ASSERT_FALSE(IsShown(L"WebProtection"));
        Direct().Enable(on);
        EXPECT_TRUE(driver_->RunUntil([&] { return IsShown(L"WebProtection"); }, 60s));
        EXPECT_TRUE(
            Shows(L"WebProtection", L"#web-protection-web-protection", FourStates, on ? "on enabled" : "off disabled"));
    }
}

// Where the refusal's program, run as `nobody` by the test below, finds the running service's sockets.
const char* const ServiceSockets = "CORVANE_TEST_WEB_REFUSAL_RPC_DIR";

TEST_F(WebProtectionServiceTest, AUserOutsideTheAdministratorsIsOfferedNoSwitchOffAndWebProtectionStaysOn) {
    CORVANE_SKIP_UNLESS_NOBODY_MAY_RUN_THIS_PROGRAM();
    ASSERT_TRUE(StartService());
    ASSERT_TRUE(Direct().Enabled());
    ExpectPassedAsNobody(ServiceSockets, "WebProtectionRefusalProgram.*");
    EXPECT_TRUE(Direct().Enabled());
}

// The program the test above runs as `nobody`: the page tree against the service it started, whose standing of the
// caller disables web protection's way off, with the line saying who may; a click on it does nothing. Skipped unless
// run so.
class WebProtectionRefusalProgram : public NobodyProgram<WebProtectionPageTest> {
  protected:
    WebProtectionRefusalProgram() : NobodyProgram(ServiceSockets) {}
};

TEST_F(WebProtectionRefusalProgram, WebProtectionOffIsNotOffered) {
    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-web-protection"));
    const auto shown = [&] { return DrawnOf(L"WebProtection", L"#web-protection-web-protection", FourStates); };
    ASSERT_TRUE(driver_->RunUntil([&] { return shown() == "on enabled"; }, 60s)) << shown();
    const std::wstring switchOff = L"#web-protection-web-protection-enabled";
    EXPECT_TRUE(Element(L"WebProtection", switchOff)->IsDisabled());
    EXPECT_EQ(Element(L"WebProtection", L"#web-protection-web-protection-administrator-only")->GetText(),
              L"Only an administrator of this computer can turn off web protection.");
    EXPECT_FALSE(PageTree::Click(L"WebProtection", switchOff));
    driver_->RunUntil([] { return false; }, 1s);
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(shown(), "on enabled");
    EXPECT_EQ(logger_->Count(3000, L"refused: "), 0u);
}

}  // namespace
}  // namespace CorvaneDesktopTests
