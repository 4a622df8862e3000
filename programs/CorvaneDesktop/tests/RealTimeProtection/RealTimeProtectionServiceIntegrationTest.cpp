// The real-time protection pages in this process's page tree against the real service, run as root from a copy of
// the install tree in a mount namespace of the test's own, on-access scanning watching a file system mounted there.

#include "RealTimeProtectionTestSupport.h"
#include "ServiceClient.h"
#include "WatchedServicePages.h"

#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "NobodyProgram.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <sys/mount.h>

#include <algorithm>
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

class RealTimeProtectionServiceTest : public WatchedServicePages<RealTimeProtectionPageTest> {
  protected:
    RealTimeProtectionServiceTest() : WatchedServicePages(InstallRoot) {}

    // Waits until the switch or setting shows that, running what the service's callbacks posted.
    bool Shows(const std::wstring& page, const std::wstring& prefix, const std::vector<const wchar_t*>& suffixes,
               const std::string& drawn) {
        return driver_->RunUntil([&] { return DrawnOf(page, prefix, suffixes) == drawn; }, 60s);
    }
    bool RealTimeShows(const std::string& drawn) {
        return Shows(L"RealTimeProtection", L"#real-time-protection-real-time-protection",
                     {L"on", L"off", L"not-installed", L"not-initialized", L"enabled", L"disabled"}, drawn);
    }
    bool HomeShows(const std::string& drawn) {
        return Shows(L"Home", L"#home-real-time-protection",
                     {L"on", L"off", L"not-installed", L"not-initialized", L"enabled", L"disabled"}, drawn);
    }
    bool SettingShows(const std::wstring& setting, const std::string& drawn) {
        return Shows(L"RealTimeProtectionAdvancedSettings", L"#real-time-protection-advanced-settings-" + setting,
                     {L"on", L"off", L"enabled", L"disabled"}, drawn);
    }
    // The service answers its scanner before every module serves its socket: the client waits for this one.
    Kernel::RcfClient<Kernel::IRpcRealTimeProtection> Direct() {
        return CorvaneDesktopTests::Direct<Kernel::IRpcRealTimeProtection>();
    }
};

TEST_F(RealTimeProtectionServiceTest, TheSwitchAndTheAdvancedSettingsFollowTheServiceAcrossARestart) {
    ASSERT_TRUE(StartService());
    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-real-time"));
    ASSERT_TRUE(RealTimeShows("on enabled"));
    ASSERT_TRUE(HomeShows("on enabled"));

    // Off through the service's callback, the dashboard's block too; then on again.
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtection", L"#real-time-protection-real-time-protection-enabled"));
    EXPECT_TRUE(RealTimeShows("off disabled"));
    EXPECT_TRUE(HomeShows("off disabled"));
    EXPECT_TRUE(Element(L"RealTimeProtection", L"#real-time-protection-advanced-settings")->IsDisabled());
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtection", L"#real-time-protection-real-time-protection-disabled"));
    EXPECT_TRUE(RealTimeShows("on enabled"));
    EXPECT_TRUE(HomeShows("on enabled"));

    // Deep scan switched off stays off once the restarted service is reached and the page has read it again.
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtection", L"#real-time-protection-advanced-settings"));
    // As the service holds it; on first where it starts off.
    const bool deepScan = Direct().DeepScan();
    ASSERT_TRUE(SettingShows(L"deep-scan", deepScan ? "on enabled" : "off disabled"));
    if (!deepScan) {
        ASSERT_TRUE(PageTree::Click(L"RealTimeProtectionAdvancedSettings",
                                    L"#real-time-protection-advanced-settings-deep-scan-disabled"));
        ASSERT_TRUE(SettingShows(L"deep-scan", "on enabled"));
    }
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtectionAdvancedSettings",
                                L"#real-time-protection-advanced-settings-deep-scan-enabled"));
    ASSERT_TRUE(SettingShows(L"deep-scan", "off disabled"));
    service_.reset();
    Ping();
    ASSERT_TRUE(StartService());
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    // The section comes back to its main page on the new connection.
    ASSERT_TRUE(driver_->RunUntil([&] { return IsShown(L"RealTimeProtection"); }, 60s));
    EXPECT_FALSE(Direct().DeepScan());
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtection", L"#real-time-protection-advanced-settings"));
    EXPECT_TRUE(SettingShows(L"deep-scan", "off disabled"));
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtectionAdvancedSettings",
                                L"#real-time-protection-advanced-settings-deep-scan-disabled"));
    EXPECT_TRUE(SettingShows(L"deep-scan", "on enabled"));
    EXPECT_TRUE(Direct().DeepScan());

    // A 2 MiB limit chosen in the light box, then switched on.
    ASSERT_TRUE(SettingShows(L"file-size-limit", "off disabled"))
        << DrawnOf(L"RealTimeProtectionAdvancedSettings", L"#real-time-protection-advanced-settings-file-size-limit",
                   {L"on", L"off", L"enabled", L"disabled"})
        << " limit " << Direct().FileSizeLimitEnabled() << " light box " << ShownLightBox();
    ASSERT_EQ(Direct().MaxFileSize(), 0u);
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtectionAdvancedSettings",
                                L"#real-time-protection-advanced-settings-file-size-limit-disabled"));
    ASSERT_EQ(ShownLightBox(), "RealTimeProtectionFileSizeLimit")
        << DrawnOf(L"RealTimeProtectionAdvancedSettings", L"#real-time-protection-advanced-settings-file-size-limit",
                   {L"on", L"off", L"enabled", L"disabled"});
    ASSERT_TRUE(driver_->Type(
        Element(L"RealTimeProtectionFileSizeLimit", L"#real-time-protection-file-size-limit-input"), L"2"));
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtectionFileSizeLimit", L"#real-time-protection-file-size-limit-ok"));
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_TRUE(driver_->RunUntil([&] { return Direct().MaxFileSize() == 2u * 1024 * 1024; }, 60s));
    // Switched on from the page, unless the service already did so with the size.
    driver_->RunUntil([] { return false; }, 1s);
    if (!Direct().FileSizeLimitEnabled()) {
        ASSERT_TRUE(PageTree::Click(L"RealTimeProtectionAdvancedSettings",
                                    L"#real-time-protection-advanced-settings-file-size-limit-disabled"))
            << DrawnOf(L"RealTimeProtectionAdvancedSettings",
                       L"#real-time-protection-advanced-settings-file-size-limit",
                       {L"on", L"off", L"enabled", L"disabled"});
    }
    EXPECT_TRUE(SettingShows(L"file-size-limit", "on enabled"));
    EXPECT_TRUE(Direct().FileSizeLimitEnabled());
    EXPECT_FALSE(
        Element(L"RealTimeProtectionAdvancedSettings", L"#real-time-protection-advanced-settings-choose-file-size")
            ->IsDisabled());
    // Left as the service had it.
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtectionAdvancedSettings",
                                L"#real-time-protection-advanced-settings-file-size-limit-enabled"));
    EXPECT_TRUE(SettingShows(L"file-size-limit", "off disabled"));
}

// The first file under the folder that holds the digits as a number of their own (no digit right before or after
// them, so a longer number that contains them does not count), as bytes or as UTF-16; empty when none does.
fs::path FileHoldingNumber(const fs::path& folder, const std::string& digits) {
    std::string wide;
    for (const char c : digits) wide += std::string{c, '\0'};
    const auto holds = [](const std::string& bytes, const std::string& text, std::size_t unit) {
        const auto digitAt = [&](std::size_t at) { return at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; };
        for (std::size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1))
            if ((at < unit || !digitAt(at - unit)) && !digitAt(at + text.size())) return true;
        return false;
    };
    for (fs::recursive_directory_iterator entry(folder), end; entry != end; ++entry) {
        if (!fs::is_regular_file(entry->symlink_status())) continue;
        const std::string bytes = CorvaneTestSupport::ReadFile(entry->path());
        if (holds(bytes, digits, 1) || holds(bytes, wide, 2)) return entry->path();
    }
    return {};
}

TEST_F(RealTimeProtectionServiceTest, APinSetInApplicationManagementGuardsTheSwitchOff) {
    // A mail service for forgotten PINs, as the desktop reads it: the set-up then asks for the address.
    const ForgottenPinMailService mail;
    ASSERT_TRUE(StartService());
    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    Kernel::RcfClient<Kernel::IRpcPinCode> pin(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcPinCode>()));
    pin.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    // A leading zero: no count, id or time the service writes starts so, so the search below finds only the PIN.
    const std::wstring typed = L"0386";
    const auto typePin = [&](const std::wstring& page, const std::wstring& prefix, const std::wstring& digits) {
        for (std::size_t i = 0; i < digits.size(); ++i)
            ASSERT_TRUE(driver_->Type(Element(page, prefix + std::to_wstring(i + 1)), std::wstring(1, digits[i])));
    };
    const auto screen = [&] { return Element(L"PinValidation", L"#pin-validation")->GetAttribute("scenario"); };

    // The first set-up from application management: four digits, then an address.
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-app"));
    ASSERT_TRUE(driver_->RunUntil(
        [&] { return Element(L"AppManagement", L"#app-management-insert-security-pin")->IsVisible(); }, 60s));
    ASSERT_TRUE(PageTree::Click(L"AppManagement", L"#app-management-insert-security-pin"));
    ASSERT_EQ(ShownLightBox(), "PinManagement");
    typePin(L"PinManagement", L"#pin-management-pin-first-time-pin-", typed);
    typePin(L"PinManagement", L"#pin-management-pin-first-time-again-", typed);
    ASSERT_TRUE(PageTree::Click(L"PinManagement", L"#pin-management-pin-first-time-submit"));
    ASSERT_EQ(Element(L"PinManagement", L"#pin-management")->GetAttribute("scenario"), L"email-first-time");
    ASSERT_TRUE(
        driver_->Type(Element(L"PinManagement", L"#pin-management-email-first-time-email"), L"owner@example.test"));
    ASSERT_TRUE(PageTree::Click(L"PinManagement", L"#pin-management-email-first-time-submit"));
    // The summary names that a PIN is set, never the PIN.
    EXPECT_EQ(Element(L"PinManagement", L"#pin-management-pin-email-first-time-success")->GetText().find(typed),
              std::wstring::npos);
    EXPECT_EQ(Element(L"PinManagement", L"#pin-management-pin-email-first-time-success-email")->GetText(),
              L"owner@example.test");
    EXPECT_TRUE(pin.Enabled());
    EXPECT_TRUE(pin.PinCodeExists());
    EXPECT_EQ(pin.RetrievalEmail(), L"owner@example.test");
    // Closed through the service, which asks every desktop to take the box down.
    ASSERT_TRUE(PageTree::Click(L"PinManagement", L"#pin-management-pin-email-first-time-success-close"));
    ASSERT_TRUE(driver_->RunUntil([&] { return ShownLightBox() == "none"; }, 60s)) << ShownLightBox();

    // The set-up's session ended, the switch-off waits for the PIN: a wrong one is turned down, the right one lets
    // it through.
    pin.ResetEnteredPin();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-real-time"));
    ASSERT_TRUE(RealTimeShows("on enabled"));
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtection", L"#real-time-protection-real-time-protection-enabled"));
    ASSERT_TRUE(driver_->RunUntil([&] { return ShownLightBox() == "PinValidation"; }, 60s)) << ShownLightBox();
    EXPECT_EQ(screen(), L"enter-pin");
    typePin(L"PinValidation", L"#pin-validation-enter-pin-pin-", L"1111");
    ASSERT_TRUE(PageTree::Click(L"PinValidation", L"#pin-validation-enter-pin-submit"));
    ASSERT_TRUE(
        driver_->RunUntil([&] { return ShownLightBox() == "PinValidation" && screen() == L"invalid-pin"; }, 60s))
        << ShownLightBox();
    EXPECT_TRUE(Direct().Enabled());
    typePin(L"PinValidation", L"#pin-validation-invalid-pin-pin-", typed);
    ASSERT_TRUE(PageTree::Click(L"PinValidation", L"#pin-validation-invalid-pin-submit"));
    EXPECT_TRUE(RealTimeShows("off disabled"));
    EXPECT_EQ(ShownLightBox(), "none");

    // On again (open to all), the session ended again: a switch-off whose prompt is closed leaves protection on.
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtection", L"#real-time-protection-real-time-protection-disabled"));
    ASSERT_TRUE(RealTimeShows("on enabled"));
    pin.ResetEnteredPin();
    ASSERT_TRUE(PageTree::Click(L"RealTimeProtection", L"#real-time-protection-real-time-protection-enabled"));
    ASSERT_TRUE(driver_->RunUntil([&] { return ShownLightBox() == "PinValidation"; }, 60s)) << ShownLightBox();
    ASSERT_TRUE(PageTree::Click(L"PinValidation", L"#pin-validation-enter-pin-close"));
    ASSERT_TRUE(driver_->RunUntil([&] { return ShownLightBox() == "none"; }, 60s)) << ShownLightBox();
    driver_->RunUntil([] { return false; }, 1s);
    EXPECT_TRUE(Direct().Enabled());
    EXPECT_EQ(DrawnOf(L"RealTimeProtection", L"#real-time-protection-real-time-protection",
                      {L"on", L"off", L"not-installed", L"not-initialized", L"enabled", L"disabled"}),
              "on enabled");

    // The PIN is nowhere but in the hash: no file of the data folder, no line of the desktop's log.
    EXPECT_EQ(FileHoldingNumber(watched_ / "appdata", StringHelper::ToNarrow(typed)), fs::path());
    for (const auto& line : logger_->Lines()) EXPECT_EQ(line.message.find(typed), std::wstring::npos) << line.function;
}

// Where the refusal's program, run as `nobody` by the test below, finds the running service's sockets.
const char* const ServiceSockets = "CORVANE_TEST_REFUSAL_RPC_DIR";

TEST_F(RealTimeProtectionServiceTest, AUserOutsideTheAdministratorsIsOfferedNoSwitchOffAndTheSwitchStaysOn) {
    CORVANE_SKIP_UNLESS_NOBODY_MAY_RUN_THIS_PROGRAM();
    ASSERT_TRUE(StartService());
    const pid_t servicePid =
        IntegrationTests::ProcessOf(watched_ / "install" / IntegrationTests::InstallFolderName / "CorvaneService");
    ASSERT_TRUE(Direct().Enabled());
    ExpectPassedAsNobody(ServiceSockets, "RealTimeProtectionRefusalProgram.*");
    EXPECT_TRUE(Direct().Enabled());
    const auto log = ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", servicePid);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const auto& entry) {
                                return entry.message.find(L"Refused IRpcRealTimeProtection::Enable from process ") !=
                                       std::wstring::npos;
                            }),
              0)
        << "the page asked for nothing the service refuses";
}

// The program the test above runs as `nobody`: the page tree against the service it started, whose standing of the
// caller disables the switch's way off, with the line saying who may; a click on it does nothing. Skipped unless run
// so.
class RealTimeProtectionRefusalProgram : public NobodyProgram<RealTimeProtectionPageTest> {
  protected:
    RealTimeProtectionRefusalProgram() : NobodyProgram(ServiceSockets) {}
};

TEST_F(RealTimeProtectionRefusalProgram, TheSwitchOffIsNotOffered) {
    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-real-time"));
    const std::vector<const wchar_t*> suffixes = {L"on",      L"off",     L"not-installed", L"not-initialized",
                                                  L"enabled", L"disabled"};
    const auto shown = [&] {
        return DrawnOf(L"RealTimeProtection", L"#real-time-protection-real-time-protection", suffixes);
    };
    ASSERT_TRUE(driver_->RunUntil([&] { return shown() == "on enabled"; }, 60s)) << shown();
    const std::wstring switchOff = L"#real-time-protection-real-time-protection-enabled";
    EXPECT_TRUE(Element(L"RealTimeProtection", switchOff)->IsDisabled());
    EXPECT_EQ(
        Element(L"RealTimeProtection", L"#real-time-protection-real-time-protection-administrator-only")->GetText(),
        L"Only an administrator of this computer can turn off real-time protection.");
    EXPECT_FALSE(PageTree::Click(L"RealTimeProtection", switchOff));
    driver_->RunUntil([] { return false; }, 1s);
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(shown(), "on enabled");
    EXPECT_EQ(logger_->Count(3000, L"refused: "), 0u);
}

}  // namespace
}  // namespace CorvaneDesktopTests
