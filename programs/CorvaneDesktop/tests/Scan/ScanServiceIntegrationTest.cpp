// The scan section in this process's page tree against the real service run from a copy of the install tree, in
// the program's order: what an earlier desktop left with the service (threats of a finished scan waiting for the
// user, exclusions, the custom scan's paths and options) is there before the desktop starts, the service is
// connected, and only then are the pages built.

#include "PageTree.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/Scan/ScanCoordinatorView.h"
#include "CorvaneDesktop/Shell/ApplicationPresenter.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdaterScheduler.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/RcfInitDeinit.h"
#include "ScanningProgram.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace CorvaneDesktopTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneCommon::ScanType;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

// The custom scan page's option boxes and the scanner's setters and getters of each.
struct Option {
    const wchar_t* box;
    void (Kernel::RcfClient<Kernel::IRpcScanner>::*set)(ScanType::Enum, bool);
    bool (Kernel::RcfClient<Kernel::IRpcScanner>::*get)(ScanType::Enum);
};

using Scanner = Kernel::RcfClient<Kernel::IRpcScanner>;
const std::vector<Option> Options = {
    {L"#scan-custom-archives-option", &Scanner::ScanArchives, &Scanner::ScanArchives},
    {L"#scan-custom-email-option", &Scanner::ScanEmail, &Scanner::ScanEmail},
    {L"#scan-custom-deep-scan-option", &Scanner::DeepScan, &Scanner::DeepScan},
    {L"#scan-custom-processes-option", &Scanner::ScanProcesses, &Scanner::ScanProcesses},
    {L"#scan-custom-cookies-option", &Scanner::ScanCookies, &Scanner::ScanCookies},
    {L"#scan-custom-registry-option", &Scanner::ScanRegistry, &Scanner::ScanRegistry},
    {L"#scan-custom-rootkits-option", &Scanner::ScanRootkits, &Scanner::ScanRootkits},
    {L"#scan-custom-smart-option", &Scanner::SmartScan, &Scanner::SmartScan},
    {L"#scan-custom-boot-sectors", &Scanner::ScanBootSectors, &Scanner::ScanBootSectors}};

class ScanServiceTest : public PageTree {
  protected:
    // The service runs, with what the earlier session left, before the program's application connection is made
    // (in PageTree's set-up): its worker's first step finds the service, as on a normal start.
    void SetUp() override {
        IntegrationTests::InstallWithTestDefinitions(InstallRoot, installRoot_);
        // The real service serves the sockets here: the fixture's fake stops serving them at once and goes after
        // the set-up that scripts it.
        fake_->Stop();
        StartWithAnEarlierSession();
        PageTree::SetUp();
        fake_.reset();
    }

    // An earlier session: a custom scan of the sample folder whose finding waits for the user, then exclusions and
    // the custom scan's options, each switched from what the service had.
    void StartWithAnEarlierSession() {
        CorvaneDemoClient::WriteEicar(eicar_);
        fs::create_directories(excludedFolder_);
        // Adding an exclusion lowers protection: an administrator's.
        if (::geteuid() != 0) administrators_.emplace("CORVANE_ADMINISTRATOR_GROUP", ::getgrgid(::getegid())->gr_name);
        service_.emplace(InstallFolder());
        ASSERT_TRUE(service_->Started());
        ASSERT_TRUE(IntegrationTests::MarkPinSetUpCompleted());
        ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(60s));
        IntegrationTests::ScanningProgram earlier;
        report_ = earlier.ScanCustom(samples_, false);
        ASSERT_NE(report_, 0u);
        ASSERT_TRUE(CorvaneTestSupport::PollUntil(
            [&] { return earlier.scanner.CurrentState() == CorvaneScanner::State::ThreatsPending; }, 60s))
            << "no threats wait after the scan";
        for (const Option& option : Options) {
            const bool on = !(earlier.scanner.*option.get)(ScanType::Custom);
            (earlier.scanner.*option.set)(ScanType::Custom, on);
            options_.push_back(on);
        }
        Kernel::RcfClient<Kernel::IRpcIgnoreList> exclusions(
            RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcIgnoreList>()));
        exclusions.Identify(earlier.processId, earlier.programPath);
        exclusions.AddExcludePaths({StringHelper::ToWide(excludedFolder_.string())});
        exclusions.AddExcludeExtensions({L"iso"});
    }

    fs::path InstallFolder() const { return installRoot_ / IntegrationTests::InstallFolderName; }

    boost::intrusive_ptr<MarkupFrame::IElement> Find(const wchar_t* page, const std::wstring& selector) {
        return Element(page, selector);
    }
    std::wstring Text(const wchar_t* page, const std::wstring& selector) { return Find(page, selector)->GetText(); }
    // The shown ones of the named elements "<prefix>-<suffix>", blank-separated.
    std::string Visible(const wchar_t* page, const std::wstring& prefix, const std::vector<const wchar_t*>& suffixes) {
        std::string shown;
        for (const wchar_t* suffix : suffixes)
            if (Find(page, prefix + L"-" + suffix)->IsVisible())
                shown += (shown.empty() ? "" : " ") + StringHelper::ToNarrow(suffix);
        return shown;
    }
    // The text of a table row's cell; empty when the row shows nothing.
    std::wstring Cell(const wchar_t* page, const std::wstring& table, std::size_t row, std::size_t cell) {
        const auto element = Find(page, table)->AsTable()->Row(row);
        return element && element->Child(cell) ? element->Child(cell)->GetText() : std::wstring();
    }
    CorvaneDesktop::View::ScanCoordinator& Coordinator() {
        return Page<CorvaneDesktop::View::ScanCoordinator>(L"ScanCoordinator");
    }
    bool RunUntil(const std::function<bool()>& condition) { return driver_->RunUntil(condition, 60s); }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    // Named as the service reports paths: links resolved.
    const fs::path samples_ = fs::canonical(folder_.Path()) / "samples";
    const fs::path eicar_ = samples_ / "eicar.com";
    const fs::path excludedFolder_ = fs::canonical(folder_.Path()) / "excluded";
    const RCF::RcfInitDeinit framework_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> administrators_;
    std::optional<IntegrationTests::RunningService> service_;
    // The report of the earlier scan and the options it left, in the order of Options.
    std::uint64_t report_ = 0;
    std::vector<bool> options_;
};

TEST_F(ScanServiceTest, WhatTheServiceHeldBeforeTheStartIsShownAndTheWaitingThreatsAreCleaned) {
    // What the pages should show, as the service answers.
    Scanner scanner(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>()));
    scanner.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    std::uint32_t signatures = 0;
    std::wstring released;
    scanner.DatabaseInfo(signatures, released);
    ASSERT_NE(signatures, 0u);
    Kernel::RcfClient<Kernel::IRpcDefinitionsUpdaterScheduler> updates(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcDefinitionsUpdaterScheduler>()));
    ASSERT_TRUE(updates.Initialized());
    const std::string updateSwitch = updates.Enabled() ? "on enabled" : "off disabled";
    Kernel::RcfClient<Kernel::IRpcScannerScheduler> schedule(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerScheduler>()));
    ASSERT_TRUE(schedule.Initialized());
    const std::string automatedScan = schedule.Enabled() ? "on enabled" : "off disabled";

    // The program's order: the desktop, asked for the scan section, is connected by its worker's first step, then
    // builds its pages.
    CorvaneDesktop::Presenter::Application::SetArgumentsForTesting(
        std::vector<std::string>{"CorvaneDesktop", "--show-scan"});
    Open();
    ASSERT_TRUE(CorvaneCommon::ApplicationServer::Instance()->Connected()) << "the first step found no service";
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();

    // The scan section is in front, on the waiting threats.
    EXPECT_EQ(Find(L"Features", L"#features-show-scan")->GetAttribute("active"), L"true");
    EXPECT_TRUE(IsShown(L"ScanCoordinator"));
    EXPECT_FALSE(IsShown(L"HomeCoordinator"));
    EXPECT_TRUE(RunUntil([&] { return IsShown(L"ScanSummary"); }));
    const std::wstring results = L"#scan-summary-result-table";
    ASSERT_TRUE(
        RunUntil([&] { return !Find(L"ScanSummary", results)->AsTable()->Row(1)->GetAttribute("db-id").empty(); }));
    EXPECT_EQ(Cell(L"ScanSummary", results, 1, 1), CorvaneDemoClient::EicarThreatName);
    EXPECT_EQ(StringHelper::ToNarrow(Cell(L"ScanSummary", results, 1, 2)), eicar_.string());
    EXPECT_TRUE(Find(L"ScanSummary", results)->AsTable()->Row(2)->GetAttribute("db-id").empty());

    // The definitions page: the installed definitions and one automatic-update state with one button.
    Coordinator().ShowScanComputerDefinitions();
    RunUntilIdle();
    const std::wstring definitions = L"#scan-computer-definitions-";
    ASSERT_TRUE(
        RunUntil([&] { return Text(L"ScanComputerDefinitions", definitions + L"number-of-signatures") != L""; }));
    EXPECT_EQ(Text(L"ScanComputerDefinitions", definitions + L"number-of-signatures"), std::to_wstring(signatures));
    EXPECT_EQ(Text(L"ScanComputerDefinitions", definitions + L"release-date"), StringHelper::LocalTimeText(released));
    EXPECT_EQ(Visible(L"ScanComputerDefinitions", definitions + L"automatic-update",
                      {L"on", L"off", L"not-initialized", L"enabled", L"disabled"}),
              updateSwitch);

    // The computer scan page: the automated scan's state.
    Coordinator().ShowScanComputer();
    RunUntilIdle();
    EXPECT_EQ(Visible(L"ScanComputer", L"#scan-computer-automated-scan",
                      {L"on", L"off", L"not-initialized", L"enabled", L"disabled"}),
              automatedScan);

    // The exclusions made earlier.
    Coordinator().ShowScanComputerManageExclusions();
    const std::wstring exclusions = L"#scan-computer-manage-exclusions-";
    EXPECT_TRUE(RunUntil([&] {
        return Cell(L"ScanComputerManageExclusions", exclusions + L"path-table table", 1, 0) ==
               StringHelper::ToWide(excludedFolder_.string());
    })) << StringHelper::ToNarrow(Cell(L"ScanComputerManageExclusions", exclusions + L"path-table table", 1, 0));
    EXPECT_EQ(Cell(L"ScanComputerManageExclusions", exclusions + L"path-table table", 2, 0), L"");
    EXPECT_EQ(Cell(L"ScanComputerManageExclusions", exclusions + L"extension-table table", 1, 0), L"iso");

    // The custom scan's path and options made earlier.
    Coordinator().ShowScanCustom();
    EXPECT_TRUE(RunUntil([&] {
        return Cell(L"ScanCustom", L"#scan-custom-path-table", 1, 0) == StringHelper::ToWide(samples_.string());
    })) << StringHelper::ToNarrow(Cell(L"ScanCustom", L"#scan-custom-path-table", 1, 0));
    for (std::size_t i = 0; i < Options.size(); ++i)
        EXPECT_EQ(Find(L"ScanCustom", Options[i].box)->IsChecked(), options_[i])
            << StringHelper::ToNarrow(Options[i].box);

    // Clean, from the summary, cleans the waiting threat and the scanner takes new scans again.
    Coordinator().ShowScanSummary();
    RunUntilIdle();
    ASSERT_TRUE(Click(L"ScanSummary", L"#scan-summary-clean"));
    EXPECT_EQ(logger_->Count(4000, L"No report id"), 0u);
    ASSERT_TRUE(RunUntil([&] { return IsShown(L"ScanComplete"); }));
    EXPECT_FALSE(fs::exists(eicar_));
    Kernel::RcfClient<Kernel::IRpcScannerHistory> history(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerHistory>()));
    history.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    EXPECT_EQ(history.NonProcessedInfectedObjectsCount(report_), 0u);
    EXPECT_TRUE(RunUntil([&] { return scanner.CurrentState() == CorvaneScanner::State::Idle; }));

    // The connection held all along.
    EXPECT_EQ(logger_->Count(4000, L"Disconnected"), 0u);
}

}  // namespace
}  // namespace CorvaneDesktopTests
