// The tray program from a copy of the install tree, with the fake service in the test process, on a session bus of
// the test's own with the test panel (never the user's bus), and a stub desktop that records its arguments.

#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestNotificationServer.h"
#include "CorvaneTestSupport/TestPanel.h"
#include "CorvaneTestSupport/Wait.h"
#include "FakeService/FakeService.h"
#include "InstallCopy.h"
#include "InstalledService.h"
#include "PlatformHelpers/SystemHelper/SessionLock.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using namespace ServiceProgramsTestSupport;
using namespace std::chrono_literals;
using CorvaneServiceKernel::IRpcApplication;
using CorvaneServiceKernel::IRpcScanner;
using CorvaneTestSupport::PanelMenu;
using FakeService::Record;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

// A started program that the test ends however the test ends.
struct Started {
    explicit Started(Platform::Processes::Child started) : child(std::move(started)) {}
    ~Started() {
        int code = 0;
        if (child.Pid() > 0 && !child.WaitFor(std::chrono::milliseconds(0), code)) {
            ::kill(child.Pid(), SIGKILL);
            child.Wait(code);
        }
    }
    Platform::Processes::Child child;
};

class TrayProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tray's user is an administrator here: the menu offers what such a user may do.
        fake_.Reply<CorvaneServiceKernel::IRpcApplication::Method::CallerIsAdministrator>(true);
        CorvaneTrayTests::CopyInstallTreeWithSkin(InstallRoot, installRoot_);
        // The desktop beside the tray is a stub that records how it was started.
        const fs::path desktop = Folder() / "CorvaneDesktop";
        fs::remove(desktop);
        CorvaneTestSupport::WriteFile(desktop, "#!/bin/sh\necho \"start:$*\" >> \"" + Starts().string() + "\"\n");
        ::chmod(desktop.c_str(), 0700);
    }

    fs::path Folder() const { return installRoot_ / IntegrationTests::InstallFolderName; }
    fs::path Program() const { return Folder() / "CorvaneTray"; }
    fs::path Starts() const { return folder_.Path() / "starts"; }
    std::string ItemName(pid_t pid) const { return "org.kde.StatusNotifierItem-" + std::to_string(pid) + "-1"; }

    // Started on the private bus, registered with the panel and connected to the fake.
    std::unique_ptr<Started> StartOnBus() {
        bus_ = std::make_unique<CorvaneTestSupport::PrivateSessionBus>();
        panel_ = std::make_unique<CorvaneTestSupport::TestPanel>(bus_->Address());
        auto started =
            std::make_unique<Started>(StartProgram(Program(), {}, {"DBUS_SESSION_BUS_ADDRESS=" + bus_->Address()}));
        return started;
    }

    bool StartedBy(pid_t pid) {
        return fake_.WaitFor(
            [pid](const Record& r) { return r.Is<IRpcApplication::Method::Start>() && r.peerPid == pid; });
    }

    bool WaitForIcon(const std::string& item, const std::string& icon) {
        return WaitUntil([&] { return panel_->ItemString(item, "IconName") == icon; }, 20s);
    }
    // The active icon or its attention form: the service is reachable.
    bool WaitForReachableIcon(const std::string& item) {
        return WaitUntil([&] { return CorvaneTrayTests::ReachableIcon(panel_->ItemString(item, "IconName")); }, 20s);
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    FakeService::FakeService fake_;
    std::unique_ptr<CorvaneTestSupport::PrivateSessionBus> bus_;
    std::unique_ptr<CorvaneTestSupport::TestPanel> panel_;
};

TEST_F(TrayProgramTest, WithoutASessionBusTheTrayLogsOneLineAndEndsWithZeroBeforeLoadingAnything) {
    // The run's bus address names a socket nothing listens on, as for a tray a desktop under test starts.
    pid_t pid = 0;
    EXPECT_EQ(RunProgram(Program(), {}, {}, &pid), 0);
    const std::vector<LogEntry> log = ReadProgramLog("CorvaneTray", pid);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_THAT(log[0].message, ::testing::StartsWith(L"version="));
    EXPECT_EQ(log[1].level, 2000u);
    EXPECT_THAT(log[1].message, ::testing::StartsWith(L"No session bus to show the icon on"));
    EXPECT_EQ(fake_.Count([](const Record& r) { return r.kind == Record::Kind::Call; }), 0u);
}

TEST_F(TrayProgramTest, WithItsOwnBrowserViewTheTrayRunsOnWithoutASessionBusAndEndsOnTheSessionsEnd) {
    auto started = std::make_unique<Started>(
        StartProgram(Program(), {}, {"CORVANE_TRAY_BROWSER_VIEW=127.0.0.1:0", "CORVANE_BROWSER_VIEW=127.0.0.1:1"}));
    const pid_t pid = started->child.Pid();
    EXPECT_TRUE(StartedBy(pid));
    // The tray's view, not the desktop's inherited address: its address file names a port of its own choosing.
    const fs::path addressFile = SystemHelper::SessionLock::Folder() / ("browser-view-" + std::to_string(pid));
    const std::string address = CorvaneTestSupport::WaitForLines(addressFile, 1, 20s).value_or("no address file");
    EXPECT_EQ(address.rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(address.find("http://127.0.0.1:1/"), std::string::npos);
    ::kill(pid, SIGTERM);
    int code = -1;
    ASSERT_TRUE(started->child.WaitFor(20s, code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(addressFile));
}

TEST_F(TrayProgramTest, OnThePanelTheIconFollowsTheServiceActivatesTheDesktopAndItsMenuStartsAScan) {
    std::unique_ptr<Started> tray = StartOnBus();
    const pid_t pid = tray->child.Pid();
    ASSERT_TRUE(StartedBy(pid));
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    const std::string item = ItemName(pid);
    EXPECT_EQ(panel_->Registrations(), std::vector<std::string>{item});
    ASSERT_TRUE(WaitForReachableIcon(item));
    // The product's name, then the protection state.
    EXPECT_TRUE(WaitUntil([&] { return panel_->ItemToolTipTitle(item).rfind("Corvane Antivirus - ", 0) == 0; }, 20s))
        << panel_->ItemToolTipTitle(item);
    EXPECT_TRUE(fs::exists(fs::path(panel_->ItemString(item, "IconThemePath")) / "hicolor" / "scalable" / "apps" /
                           "corvane-tray-active.svg"));

    // A second tray in the session: one line, and it ends with 0; the first goes on.
    pid_t secondPid = 0;
    EXPECT_EQ(RunProgram(Program(), {}, {"DBUS_SESSION_BUS_ADDRESS=" + bus_->Address()}, &secondPid), 0);
    EXPECT_THAT(Messages(ReadProgramLog("CorvaneTray", secondPid)), ::testing::Contains(L"Tray already started"));

    panel_->CallItem(item, "Activate");
    // The stand-in desktop's shell creates the file before it writes the line.
    EXPECT_EQ(CorvaneTestSupport::WaitForLines(Starts(), 1, 20s), "start:\n");

    // The menu as the panel reads it: the model's items; a click on quick scan starts one for this tray.
    fake_.Reply<IRpcScanner::Method::Initialized>(true);
    fake_.Stop();
    ASSERT_TRUE(WaitForIcon(item, "corvane-tray-inactive"));
    fake_.Start();
    ASSERT_TRUE(WaitForReachableIcon(item));
    panel_->AboutToShow(item, "/MenuBar", 0);
    PanelMenu menu;
    ASSERT_TRUE(WaitUntil(
        [&] {
            menu = panel_->GetLayout(item, "/MenuBar");
            for (const auto& entry : menu.items)
                if (entry.label == "Quick Scan" && entry.enabled) return true;
            return false;
        },
        20s))
        <<
        [&] {
            // What the tray logged and what the panel read, to tell a page that did not load from a menu not named.
            std::string shown;
            for (const LogEntry& entry : ReadProgramLog("CorvaneTray", pid))
                shown += entry.function + ": " + StringHelper::ToNarrow(entry.message) + "\n";
            for (const auto& entry : menu.items)
                shown += entry.label + (entry.enabled ? "" : " (disabled)") + (entry.visible ? "" : " (hidden)") + "; ";
            return shown;
        }();
    std::int32_t quickScan = -1;
    bool stopOffered = false;
    bool startOffered = false;
    for (const auto& entry : menu.items) {
        if (entry.label == "Quick Scan") quickScan = entry.id;
        if (entry.label == "Stop service") stopOffered = entry.visible;
        if (entry.label == "Start service") startOffered = entry.visible;
    }
    EXPECT_TRUE(stopOffered);
    EXPECT_FALSE(startOffered);
    ASSERT_GT(quickScan, 0);
    panel_->MenuEvent(item, "/MenuBar", quickScan, "clicked");
    ASSERT_TRUE(fake_.WaitFor([pid](const Record& r) {
        return r.Is<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>() &&
               r.peerPid == pid;
    }));
    for (const Record& record : fake_.Records()) {
        if (!record.Is<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>())
            continue;
        const auto arguments = FakeService::FakeService::Arguments<
            IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(record);
        EXPECT_EQ(std::get<0>(arguments), CorvaneCommon::ScanType::Quick);
        EXPECT_EQ(std::get<1>(arguments), static_cast<std::uint32_t>(pid));
    }

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(tray->child), 0);
}

// The tray as the user meets it on a panel: its menu's Quick Scan, which the service turns down, is told in the
// session's notifications with the service's reason, and no scan page is opened for it.
TEST_F(TrayProgramTest, AQuickScanTheServiceTurnsDownIsToldInANotification) {
    using StartScanner = IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>;
    fake_.Reply<IRpcScanner::Method::Initialized>(true);
    fake_.Fail<StartScanner>(RCF::RcfError_UserException, "the threats the last scan found wait to be cleaned");
    std::unique_ptr<Started> tray = StartOnBus();
    CorvaneTestSupport::TestNotificationServer notifications(bus_->Address(), {"body", "actions"});
    const pid_t pid = tray->child.Pid();
    ASSERT_TRUE(StartedBy(pid));
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    const std::string item = ItemName(pid);
    ASSERT_TRUE(WaitForReachableIcon(item));
    panel_->AboutToShow(item, "/MenuBar", 0);
    std::int32_t quickScan = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const auto& entry : panel_->GetLayout(item, "/MenuBar").items)
                if (entry.label == "Quick Scan" && entry.enabled) quickScan = entry.id;
            return quickScan > 0;
        },
        20s));
    panel_->MenuEvent(item, "/MenuBar", quickScan, "clicked");
    ASSERT_TRUE(fake_.WaitFor([pid](const Record& r) { return r.Is<StartScanner>() && r.peerPid == pid; }));
    ASSERT_TRUE(notifications.WaitForNotifications(1)) << "the turned-down scan was not told";
    const auto told = notifications.Notifications();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].appName, "Corvane Antivirus");
    EXPECT_EQ(told[0].summary, "The scan was not started");
    EXPECT_EQ(told[0].body, "The scan was not started. The threats the last scan found wait to be cleaned.");
    EXPECT_FALSE(fs::exists(Starts())) << "a desktop was opened for a scan that did not start";
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(tray->child), 0);
}

TEST_F(TrayProgramTest, AWatcherThatComesBackGetsANewRegistrationAndStoppingTheBusEndsTheTrayWithZero) {
    std::unique_ptr<Started> tray = StartOnBus();
    const pid_t pid = tray->child.Pid();
    ASSERT_TRUE(StartedBy(pid));
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    panel_.reset();
    panel_ = std::make_unique<CorvaneTestSupport::TestPanel>(bus_->Address());
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    EXPECT_EQ(panel_->Registrations(), std::vector<std::string>{ItemName(pid)});
    panel_.reset();
    bus_.reset();
    EXPECT_EQ(WaitForExit(tray->child), 0);
}

}  // namespace
