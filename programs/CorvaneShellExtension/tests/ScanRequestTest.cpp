// The handler's request against the fake service: which calls reach the scanner, in which order and with which
// paths; what the program writes and exits with; and the desktop a stub stands in for.

#include "CorvaneShellExtension/ContextMenuScan.h"
#include "CorvaneShellExtension/Main.h"

#include "CorvaneClient/CorvaneCommon/DesktopLauncher.h"
#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestNotificationServer.h"
#include "CorvaneTestSupport/Wait.h"
#include "FakeService/FakeService.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/algorithm/string/split.hpp>
#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;
using CorvaneServiceKernel::IRpcApplication;
using CorvaneServiceKernel::IRpcScanner;

const std::string Pid = std::to_string(::getpid());

struct Outcome {
    int exitCode = -1;
    std::string errors;
};

class ScanRequestTest : public testing::Test {
  protected:
    void SetUp() override {
        // The stub desktop appends its arguments as one line to a file beside it.
        const fs::path stub = folder_.Path() / "CorvaneDesktop";
        CorvaneTestSupport::WriteFile(
            stub, "#!/bin/sh\necho \"start:$*\" >> \"" + (folder_.Path() / "starts").string() + "\"\n");
        ::chmod(stub.c_str(), 0700);
        CorvaneCommon::DesktopLauncher::SetDesktopPathForTesting(stub);
    }
    void TearDown() override { CorvaneCommon::DesktopLauncher::SetDesktopPathForTesting({}); }

    static Outcome Scan(const std::vector<std::string>& paths) {
        std::vector<std::string> arguments = {"CorvaneShellExtension", "--scan"};
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        std::ostringstream errors;
        Outcome outcome;
        outcome.exitCode = CorvaneShellExtension::Run(arguments, errors);
        outcome.errors = errors.str();
        return outcome;
    }

    // The scanner's and the page calls as lines, in the order they arrived; each path as its bytes.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const FakeService::Record& record : fake_->Records()) {
            if (record.Is<IRpcScanner::Method::ClearScanPaths>()) {
                calls.push_back("ClearScanPaths " +
                                std::to_string(std::get<0>(
                                    FakeService::FakeService::Arguments<IRpcScanner::Method::ClearScanPaths>(record))));
            } else if (record.Is<IRpcScanner::Method::AddScanPaths>()) {
                const auto arguments = FakeService::FakeService::Arguments<IRpcScanner::Method::AddScanPaths>(record);
                std::string call = "AddScanPaths " + std::to_string(std::get<0>(arguments));
                for (const std::wstring& path : std::get<1>(arguments))
                    call += " [" + StringHelper::ToNarrow(path) + "]";
                calls.push_back(call);
            } else if (record.Is<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum,
                                                                            std::uint32_t)>>()) {
                const auto arguments = FakeService::FakeService::Arguments<
                    IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(record);
                calls.push_back("StartScanner " + std::to_string(std::get<0>(arguments)) + " " +
                                std::to_string(std::get<1>(arguments)));
            } else if (record.Is<IRpcApplication::Method::ShowPage>()) {
                calls.push_back("ShowPage " +
                                std::to_string(std::get<0>(
                                    FakeService::FakeService::Arguments<IRpcApplication::Method::ShowPage>(record))));
            } else if (record.kind == FakeService::Record::Kind::Call) {
                calls.push_back(record.interfaceName + "." + std::to_string(record.methodId));
            }
        }
        return calls;
    }

    // The argument lines the stub desktop was started with, waiting for `count` of them.
    std::vector<std::string> DesktopStarts(std::size_t count, std::chrono::milliseconds timeout = 20s) const {
        const fs::path record = folder_.Path() / "starts";
        // Fewer lines than asked for once the time is up: the complete ones the record holds then.
        std::optional<std::string> text = CorvaneTestSupport::WaitForLines(record, count, timeout);
        if (!text) text = CorvaneTestSupport::WaitForLines(record, 1, 0ms);
        std::vector<std::string> lines;
        if (text) {
            boost::algorithm::split(lines, *text, [](char c) { return c == '\n'; });
            lines.pop_back();
        }
        return lines;
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const std::unique_ptr<FakeService::FakeService> fake_ = std::make_unique<FakeService::FakeService>();
};

// Restores the working folder it changed.
class WorkingFolder {
  public:
    explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(previous_); }

  private:
    fs::path previous_;
};

TEST_F(ScanRequestTest, EachSelectionIsSentWholeInItsOrderThenTheDesktopShowsTheScanPage) {
    const std::string top = folder_.Path().string();
    const std::string long300 = "/" + std::string(299, 'a');
    std::string long5000 = "/x";
    while (long5000.size() < 5000) long5000 += "/" + std::string(99, 'b');
    long5000.resize(5000);
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> sent;
    };
    const std::vector<Row> rows = {
        {"one file", {top + "/a.txt"}, {top + "/a.txt"}},
        {"a folder", {top + "/"}, {top + "/"}},
        {"three names in order", {"/c", "/a", "/b"}, {"/c", "/a", "/b"}},
        {"a relative name", {"sub/file one"}, {top + "/sub/file one"}},
        {"byte 0xFF",
         {"/tmp/name\xff"
          "end"},
         {"/tmp/name\xff"
          "end"}},
        {"300 characters", {long300}, {long300}},
        {"5,000 bytes", {long5000}, {long5000}},
        {"an empty argument", {"/a", "", "/b"}, {"/a", "/b"}},
    };
    const WorkingFolder working(folder_.Path());
    std::size_t starts = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake_->ClearRecords();
        const Outcome outcome = Scan(row.arguments);
        EXPECT_EQ(outcome.exitCode, CorvaneShellExtension::ExitCode::Success);
        EXPECT_EQ(outcome.errors, "");
        std::string added = "AddScanPaths 3";
        for (const std::string& path : row.sent) added += " [" + path + "]";
        EXPECT_EQ(Calls(),
                  (std::vector<std::string>{"ClearScanPaths 3", added, "StartScanner 3 " + Pid, "ShowPage 1"}));
        EXPECT_EQ(DesktopStarts(++starts).size(), starts);
    }
    EXPECT_EQ(DesktopStarts(starts), std::vector<std::string>(starts, "start:--show-scan"));
}

TEST_F(ScanRequestTest, NoPathAtAllIsRefusedWithTheUsageAndNothingIsSentOrStarted) {
    for (const std::vector<std::string>& paths : {std::vector<std::string>{}, std::vector<std::string>{"", ""}}) {
        const Outcome outcome = Scan(paths);
        EXPECT_EQ(outcome.exitCode, CorvaneShellExtension::ExitCode::InvalidCommandLine);
        EXPECT_EQ(outcome.errors.rfind("No path to scan\nUsage: CorvaneShellExtension --scan PATH...\n", 0), 0u)
            << outcome.errors;
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(DesktopStarts(1, 300ms).empty());
}

TEST_F(ScanRequestTest, ARefusedStartExitsFourWithTheServicesTextAfterTheThreeCallsAndTheDesktopStillOpens) {
    const CorvaneTestSupport::ScopedEnvironment display("DISPLAY", std::string(":0"));
    fake_->Fail<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(
        RCF::RcfError_UserException, "The scanner is busy");
    const Outcome outcome = Scan({"/a"});
    EXPECT_EQ(outcome.exitCode, CorvaneShellExtension::ExitCode::Refused);
    EXPECT_EQ(outcome.errors, "The scan was not started: The scanner is busy\n");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ClearScanPaths 3", "AddScanPaths 3 [/a]", "StartScanner 3 " + Pid,
                                                 "ShowPage 1"}));
    // The desktop it opens tells the reason too: the file manager shows no window of its own.
    EXPECT_EQ(DesktopStarts(1), (std::vector<std::string>{"start:--show-scan --scan-not-started=The scanner is busy"}));

    // A service whose scanner is not running (no definitions yet) refuses it the same way, in its own words.
    fake_->Fail<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(
        RCF::RcfError_FeatureNotAvailable, "the scanner is not running");
    const Outcome notRunning = Scan({"/a"});
    EXPECT_EQ(notRunning.exitCode, CorvaneShellExtension::ExitCode::Refused);
    EXPECT_EQ(notRunning.errors, "The scan was not started: the scanner is not running\n");
}

// A refusal must reach the person even where no desktop can show it: no display for it, or a desktop whose start
// fails. The desktop notification then tells it, on the session bus (the test's own, with its notification
// server); a desktop that took it sends none.
TEST_F(ScanRequestTest, ARefusalNoDesktopCanShowIsToldInADesktopNotification) {
    const CorvaneTestSupport::PrivateSessionBus bus;
    CorvaneTestSupport::TestNotificationServer server(bus.Address(), {"body", "actions"});
    const CorvaneTestSupport::ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    const CorvaneTestSupport::ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
    const CorvaneTestSupport::ScopedEnvironment browserView("CORVANE_BROWSER_VIEW", std::nullopt);
    fake_->Fail<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(
        RCF::RcfError_UserException, "a scan is running");
    const fs::path failing = folder_.Path() / "FailingDesktop";
    CorvaneTestSupport::WriteFile(failing, "#!/bin/sh\nexit 1\n");
    ::chmod(failing.c_str(), 0700);
    const fs::path stub = folder_.Path() / "CorvaneDesktop";
    const struct {
        const char* name;
        std::optional<std::string> display;
        fs::path desktop;
        bool notified;
    } rows[] = {
        {"a desktop that shows it", std::string(":0"), stub, false},
        {"no display for a desktop", std::nullopt, stub, true},
        {"a desktop whose start fails", std::string(":0"), failing, true},
        {"no desktop program", std::string(":0"), folder_.Path() / "missing", true},
    };
    std::size_t notifications = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CorvaneTestSupport::ScopedEnvironment display("DISPLAY", row.display);
        CorvaneCommon::DesktopLauncher::SetDesktopPathForTesting(row.desktop);
        const Outcome outcome = Scan({"/a"});
        EXPECT_EQ(outcome.exitCode, CorvaneShellExtension::ExitCode::Refused);
        EXPECT_EQ(outcome.errors, "The scan was not started: a scan is running\n");
        if (row.notified) ++notifications;
        // The notification is sent before the program ends: what the server holds now is all there is.
        EXPECT_EQ(server.Notifications().size(), notifications);
    }
    const std::vector<CorvaneTestSupport::RecordedNotification> shown = server.Notifications();
    ASSERT_EQ(shown.size(), 3u);
    for (const CorvaneTestSupport::RecordedNotification& one : shown) {
        EXPECT_EQ(one.appName, "Corvane Antivirus");
        EXPECT_EQ(one.summary, "The scan was not started");
        EXPECT_EQ(one.body, "a scan is running");
        EXPECT_TRUE(one.actions.empty());
    }
    // A scan that started needs no word, whatever the display.
    fake_->ClearScripts();
    const CorvaneTestSupport::ScopedEnvironment display("DISPLAY", std::nullopt);
    EXPECT_EQ(Scan({"/a"}).exitCode, CorvaneShellExtension::ExitCode::Success);
    EXPECT_EQ(server.Notifications().size(), 3u);
}

// A start that waits its turn behind another user's scan was taken: it exits as started, the desktop opens on the
// scan page without a reason to tell (it would call the scan not started), and the notification says it waits,
// with or without a desktop to show the scan that has the scanner.
TEST_F(ScanRequestTest, AStartThatWaitsItsTurnIsTakenAndToldAsWaitingNotAsNotStarted) {
    const CorvaneTestSupport::PrivateSessionBus bus;
    CorvaneTestSupport::TestNotificationServer server(bus.Address(), {"body"});
    const CorvaneTestSupport::ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    const CorvaneTestSupport::ScopedEnvironment display("DISPLAY", std::string(":0"));
    const std::string waits = "another scan has the scanner: yours waits its turn and starts by itself when it comes";
    fake_->Fail<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(
        RCF::RcfError_UserException, waits, CorvaneServiceKernel::ScanWaitsItsTurnError);
    const Outcome outcome = Scan({"/a"});
    EXPECT_EQ(outcome.exitCode, CorvaneShellExtension::ExitCode::Success);
    EXPECT_EQ(outcome.errors, "The scan waits its turn: " + waits + "\n");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ClearScanPaths 3", "AddScanPaths 3 [/a]", "StartScanner 3 " + Pid,
                                                 "ShowPage 1"}));
    EXPECT_EQ(DesktopStarts(1), (std::vector<std::string>{"start:--show-scan"}));
    const std::vector<CorvaneTestSupport::RecordedNotification> shown = server.Notifications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].summary, "The scan waits its turn");
    EXPECT_EQ(shown[0].body, waits);

    // The same error without the scanner's sub-system error is a refusal, told as one.
    fake_->Fail<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(
        RCF::RcfError_UserException, "a scan is running");
    EXPECT_EQ(Scan({"/a"}).exitCode, CorvaneShellExtension::ExitCode::Refused);
}

// The reason reaches the desktop as one argument, whatever its characters, as the launcher splits a command line.
TEST(ShowScanArguments, TheReasonIsOneArgumentWhateverItHolds) {
    using CorvaneShellExtension::ShowScanArguments;
    EXPECT_EQ(ShowScanArguments(""), L"--show-scan");
    EXPECT_EQ(ShowScanArguments("busy"), L"--show-scan --scan-not-started=\"busy\"");
    EXPECT_EQ(ShowScanArguments("a \"quoted\" --pin-code-request"),
              L"--show-scan --scan-not-started=\"a \\\"quoted\\\" --pin-code-request\"");
    EXPECT_EQ(ShowScanArguments("C:\\dir\\ \\\"x\\"), L"--show-scan --scan-not-started=\"C:\\dir\\ \\\\\\\"x\\\\\"");
}

TEST_F(ScanRequestTest, WithTheServiceDownItExitsOneSendsNothingAndTheDesktopStarts) {
    fake_->Stop();
    const Outcome outcome = Scan({"/a"});
    EXPECT_EQ(outcome.exitCode, CorvaneShellExtension::ExitCode::Failed);
    EXPECT_EQ(outcome.errors, "Corvane Service is not available\n");
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(DesktopStarts(1), (std::vector<std::string>{"start:--show-scan"}));
}

TEST_F(ScanRequestTest, TheFirstFailingCallEndsTheRequest) {
    // Another failure than the scanner's refusal is a service the request could not go through.
    for (const int error : {RCF::RcfError_AccessDenied, RCF::RcfError_UserException}) {
        fake_->ClearRecords();
        fake_->Fail<IRpcScanner::Method::ClearScanPaths>(error, "no");
        const Outcome outcome = Scan({"/a"});
        EXPECT_EQ(Calls(), (std::vector<std::string>{"ClearScanPaths 3", "ShowPage 1"}));
        if (error == RCF::RcfError_UserException)
            EXPECT_EQ(outcome.exitCode, CorvaneShellExtension::ExitCode::Refused);
        else
            EXPECT_EQ(outcome.exitCode, CorvaneShellExtension::ExitCode::Failed);
    }
    fake_->ClearScripts();
    fake_->ClearRecords();
    fake_->Fail<IRpcScanner::Method::AddScanPaths>(RCF::RcfError_AccessDenied, "no");
    EXPECT_EQ(Scan({"/a"}).exitCode, CorvaneShellExtension::ExitCode::Failed);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ClearScanPaths 3", "AddScanPaths 3 [/a]", "ShowPage 1"}));
}

TEST_F(ScanRequestTest, AnyOtherCommandLineGetsTheUsageAndExitTwo) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"CorvaneShellExtension"},
                                                      {"CorvaneShellExtension", "--scna", "/a"},
                                                      {"CorvaneShellExtension", "/a"},
                                                      {"CorvaneShellExtension", "--register", "--users"},
                                                      {"CorvaneShellExtension", "--user", "--register"},
                                                      {"CorvaneShellExtension", "--unregister", "x"}}) {
        std::ostringstream errors;
        EXPECT_EQ(CorvaneShellExtension::Run(arguments, errors), CorvaneShellExtension::ExitCode::InvalidCommandLine);
        EXPECT_EQ(errors.str().rfind("Usage: ", 0), 0u);
    }
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
