// The dispatch and the commands against a scripted service: which calls reach the service, in which order and
// with which values, what is written and with which exit code.
#include "Console.h"
#include "Main.h"
#include "ScriptedService.h"
#include "Slave.h"

#include "ConsoleRun.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"
#include "RCF/Exception.h"
#include "RecordingLogger.h"
#include "SigningAuthority.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CorvaneCommandLineTests::ScriptedService;
namespace ExitCode = CorvaneCommandLine::ExitCode;

const std::string NotAvailable = "Corvane Service is not available\n";

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

struct Outcome {
    int exitCode = -1;
    std::string output;
};

Outcome Dispatch(std::vector<std::string> words) {
    words.insert(words.begin(), "CorvaneCommandLine");
    std::ostringstream output;
    CorvaneCommandLine::Console console(output);
    Outcome outcome;
    outcome.exitCode = CorvaneCommandLine::Main::Dispatch(words, console);
    outcome.output = output.str();
    return outcome;
}

std::string HelpText() {
    const Outcome help = Dispatch({"--help"});
    EXPECT_EQ(help.exitCode, ExitCode::Success);
    return help.output;
}

const std::string Pid = std::to_string(::getpid());

// The whole listing, as scripts read it: the build's server, the headings, the paths and the blank lines.
std::string UpdateUrls() {
    const std::string base = CORVANE_DEFINITIONS_SERVER "/";
    return "Update urls:\n\n"
           "Antimalware Engine:\n" +
           base + "av64bit\n" + base + "av32bit\n\n" + "Antiphishing Engine:\n" + base + "antiphishing_sig_v2\n\n" +
           base + "ot-sdk-win-x86_64\n\n" + base + "ot-sdk-win-x86\n\n" + "Antispam Engine:\n" + base +
           "as-thin-sdk-win-x86_64\n" + base + "as-thin-sdk-win-x86\n\n" + "Avc Engine:\n" + base + "avc3_exc\n" +
           base + "avc3_sig\n\n";
}

std::string WorkingFolder() {
    char folder[4096];
    EXPECT_NE(::getcwd(folder, sizeof folder), nullptr);
    return folder;
}
const std::string Here = WorkingFolder();

class CommandsTest : public ::testing::Test {
  protected:
    ScriptedService service_;
};

TEST_F(CommandsTest, OnlyTheFirstCommandPresentRuns) {
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> calls;
        std::string output;
        int exitCode;
    } cases[] = {
        {{}, {}, "", ExitCode::Success},
        {{"--quick"}, {"Scanner.StartScanner Quick " + Pid}, "", ExitCode::Success},
        {{"--full"}, {"Scanner.StartScanner Full " + Pid}, "", ExitCode::Success},
        {{"--full", "--quick"}, {"Scanner.StartScanner Quick " + Pid}, "", ExitCode::Success},
        {{"--custom", "/srv/a", "--full"}, {"Scanner.StartScanner Full " + Pid}, "", ExitCode::Success},
        // The paths the service will find nothing at are told once the scan started.
        {{"--custom", "/a; b;;/c"},
         {"Scanner.ScanRegistry Custom false", "Scanner.ScanProcesses Custom false", "Scanner.ScanCookies Custom false",
          "Scanner.ClearScanPaths Custom", "Scanner.AddScanPaths Custom 4 [/a|" + Here + "/b||/c]",
          "Scanner.StartScanner Custom " + Pid, "ScannerHistory.LastReportId", "ScannerHistory.QueryReport 9"},
         "Not scanned: /a: not there: nothing was scanned\nNot scanned: " + Here +
             "/b: not there: nothing was scanned\nNot scanned: : not there: nothing was scanned\nNot scanned: /c: not "
             "there: nothing was scanned\n",
         ExitCode::Success},
        {{"--custom", "/"},
         {"Scanner.ScanRegistry Custom false", "Scanner.ScanProcesses Custom false", "Scanner.ScanCookies Custom false",
          "Scanner.ClearScanPaths Custom", "Scanner.AddScanPaths Custom 1 [/]", "Scanner.StartScanner Custom " + Pid,
          "ScannerHistory.LastReportId", "ScannerHistory.QueryReport 9"},
         "",
         ExitCode::Success},
        // An empty value still configures and starts the custom scan, with an empty list.
        {{"--custom", ""},
         {"Scanner.ScanRegistry Custom false", "Scanner.ScanProcesses Custom false", "Scanner.ScanCookies Custom false",
          "Scanner.ClearScanPaths Custom", "Scanner.AddScanPaths Custom 0 []", "Scanner.StartScanner Custom " + Pid,
          "ScannerHistory.LastReportId", "ScannerHistory.QueryReport 9"},
         "",
         ExitCode::Success},
        {{"--updatedefs"}, {"DefinitionsUpdater.Start"}, "", ExitCode::Success},
        {{"--updatedefs", "--quick"}, {"DefinitionsUpdater.Start"}, "", ExitCode::Success},
        {{"--definitions-info", "--updatedefs"},
         {"Scanner.DatabaseInfo", "Scanner.DefinitionsVersion"},
         "Definitions Info:\n\tSignatures Count: N/A\n\tRelease Date: N/A\n\tVersion: N/A\n",
         ExitCode::Success},
        {{"--quick", "--enabled-realtime-protection"}, {"Scanner.StartScanner Quick " + Pid}, "", ExitCode::Success},
        {{"--enable-realtime-protection", "--enabled-realtime-protection"},
         {"RealTimeProtection.Installed", "RealTimeProtection.Initialized", "RealTimeProtection.Enabled"},
         "Real Time Protection Disabled\n",
         ExitCode::Success},
        {{"--last-full-scan-time", "--enable-realtime-protection"},
         {"RealTimeProtection.Installed", "RealTimeProtection.Initialized", "RealTimeProtection.Enable true"},
         "",
         ExitCode::Success},
        {{"--last-full-scan-time", "--verify-authenticity"},
         {"ScannerHistory.LastScan Full"},
         "Last Full Scan: N/A\n",
         ExitCode::Success},
        // Beside the test program is no application updater: the check cannot run, and says nothing.
        {{"--updateapp", "--quick"}, {}, "", ExitCode::ServiceNotAvailable},
        {{"--updatedefs", "--updateapp"}, {"DefinitionsUpdater.Start"}, "", ExitCode::Success},
        // The two commands that need no service call none.
        {{"--update-urls", "--quick"}, {"Scanner.StartScanner Quick " + Pid}, "", ExitCode::Success},
        {{"--update-urls"}, {}, UpdateUrls(), ExitCode::Success},
        // Help before everything.
        {{"--update-urls", "--help"}, {}, HelpText(), ExitCode::Success},
        {{"--quick", "--help"}, {}, HelpText(), ExitCode::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.words));
        const Outcome outcome = Dispatch(c.words);
        EXPECT_EQ(service_.TakeCalls(), c.calls);
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
    }
}

TEST_F(CommandsTest, ARefusedCommandLineShowsTheErrorAndTheHelpAndRunsNothing) {
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--foo", "--quick"}, "unrecognised option '--foo'"},
        {{"--quick", "--custom"}, "the required argument for option '--custom' is missing"},
        {{"--custom", "/a", "--custom", "/b"}, "option '--custom' cannot be specified more than once"},
        {{"--update"}, "option '--update' is ambiguous and matches '--update-urls', '--updateapp', and '--updatedefs'"},
        {{"--help", "--foo"}, "unrecognised option '--foo'"},
        // A path without --custom is not scanned, and no other command runs in its place.
        {{"/srv/a", "--quick"}, "unrecognised word '/srv/a'"},
        {{"--quick", "--"}, "unrecognised word '--'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.words));
        const Outcome outcome = Dispatch(c.words);
        EXPECT_EQ(outcome.output, c.message + "\n" + HelpText());
        EXPECT_EQ(outcome.exitCode, ExitCode::InvalidCommandLine);
        EXPECT_EQ(service_.TakeCalls(), std::vector<std::string>{});
    }
}

TEST_F(CommandsTest, DefinitionsInfoShowsCountDateAndVersion) {
    ScriptedService::Answers answers;
    answers.signatureCount = 7;
    answers.releaseTime = L"2016-07-21T10:00:00";
    answers.definitionsVersion = L"7.64123";
    service_.SetAnswers(answers);
    const Outcome extended = Dispatch({"--definitions-info"});
    EXPECT_EQ(extended.exitCode, ExitCode::Success);
    const std::string date = StringHelper::ToNarrow(CorvaneCommandLine::Slave::ReleaseDateText(answers.releaseTime));
    ASSERT_FALSE(date.empty());
    EXPECT_EQ(extended.output,
              "Definitions Info:\n\tSignatures Count: 7\n\tRelease Date: " + date + "\n\tVersion: 7.64123\n");

    // The basic form that the service writes elsewhere reads as the same moment.
    answers.releaseTime = L"20160721T100000";
    service_.SetAnswers(answers);
    EXPECT_EQ(Dispatch({"--definitions-info"}).output, extended.output);

    // Only a date, or no time at all: no release date.
    for (const wchar_t* releaseTime : {L"2016-07-21", L"", L"yesterday", L"2016-13-45T99:00:00"}) {
        answers.releaseTime = releaseTime;
        service_.SetAnswers(answers);
        EXPECT_EQ(Dispatch({"--definitions-info"}).output,
                  "Definitions Info:\n\tSignatures Count: 7\n\tRelease Date: N/A\n\tVersion: 7.64123\n");
    }
}

TEST_F(CommandsTest, RealTimeProtectionSaysWhyItCannotAnswer) {
    const struct {
        bool installed, initialized, enabled;
        std::vector<std::string> stateCalls;
        std::string stateOutput;
        std::vector<std::string> enableCalls;
        std::string enableOutput;
    } cases[] = {
        {false,
         true,
         true,
         {"RealTimeProtection.Installed"},
         "Real Time Protection component not installed",
         {"RealTimeProtection.Installed"},
         "Real Time Protection component not installed"},
        {true,
         false,
         true,
         {"RealTimeProtection.Installed", "RealTimeProtection.Initialized"},
         "Real Time Protection component not initialized",
         {"RealTimeProtection.Installed", "RealTimeProtection.Initialized"},
         "Real Time Protection component not initialized"},
        {true,
         true,
         true,
         {"RealTimeProtection.Installed", "RealTimeProtection.Initialized", "RealTimeProtection.Enabled"},
         "Real Time Protection Enabled\n",
         // Already on: asked all the same.
         {"RealTimeProtection.Installed", "RealTimeProtection.Initialized", "RealTimeProtection.Enable true"},
         ""},
        {true,
         true,
         false,
         {"RealTimeProtection.Installed", "RealTimeProtection.Initialized", "RealTimeProtection.Enabled"},
         "Real Time Protection Disabled\n",
         {"RealTimeProtection.Installed", "RealTimeProtection.Initialized", "RealTimeProtection.Enable true"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.installed) + std::to_string(c.initialized) + std::to_string(c.enabled));
        ScriptedService::Answers answers;
        answers.realTimeProtectionInstalled = c.installed;
        answers.realTimeProtectionInitialized = c.initialized;
        answers.realTimeProtectionEnabled = c.enabled;
        service_.SetAnswers(answers);

        const Outcome state = Dispatch({"--enabled-realtime-protection"});
        EXPECT_EQ(service_.TakeCalls(), c.stateCalls);
        EXPECT_EQ(state.output, c.stateOutput);
        EXPECT_EQ(state.exitCode, ExitCode::Success);

        const Outcome enable = Dispatch({"--enable-realtime-protection"});
        EXPECT_EQ(service_.TakeCalls(), c.enableCalls);
        EXPECT_EQ(enable.output, c.enableOutput);
        EXPECT_EQ(enable.exitCode, ExitCode::Success);
    }
}

TEST_F(CommandsTest, LastFullScanTimeShowsTheHistorysTextUnchanged) {
    ScriptedService::Answers answers;
    answers.lastScan = L"20240105T101500";
    service_.SetAnswers(answers);
    EXPECT_EQ(Dispatch({"--last-full-scan-time"}).output, "Last Full Scan: 20240105T101500\n");
    EXPECT_EQ(service_.TakeCalls(), std::vector<std::string>{"ScannerHistory.LastScan Full"});
}

TEST_F(CommandsTest, AFailedCallEndsTheCommandAfterWhatItWroteAndTheRunIsNotDelivered) {
    service_.scanner.fail<CorvaneServiceKernel::IRpcScanner::Method::DefinitionsVersion>(RCF::RcfError_UserException,
                                                                                         "no definitions");
    const Outcome info = Dispatch({"--definitions-info"});
    EXPECT_EQ(info.output, "Definitions Info:\n\tSignatures Count: N/A\n\tRelease Date: N/A\n" + NotAvailable);
    EXPECT_EQ(info.exitCode, ExitCode::ServiceNotAvailable);

    // The calls after the failed one are not made; those before it stay made. A custom scan's set-up the service
    // turns down is its refusal of the scan, with its reason.
    service_.TakeCalls();
    service_.scanner.fail<CorvaneServiceKernel::IRpcScanner::Method::ClearScanPaths>(RCF::RcfError_UserException,
                                                                                     "database locked");
    const Outcome scan = Dispatch({"--custom", "/srv/a"});
    EXPECT_EQ(scan.output, "The scan was not started: database locked\n");
    EXPECT_EQ(scan.exitCode, ExitCode::Refused);
    EXPECT_EQ(service_.TakeCalls(),
              (std::vector<std::string>{"Scanner.ScanRegistry Custom false", "Scanner.ScanProcesses Custom false",
                                        "Scanner.ScanCookies Custom false"}));
    EXPECT_EQ(service_.scanner.callCount<CorvaneServiceKernel::IRpcScanner::Method::StartScanner::Of<void(
                  CorvaneCommon::ScanType::Enum, std::uint32_t)>>(),
              0u);
}

TEST_F(CommandsTest, ACommandTheServicesBuildCannotCarryOutSaysSoAndIsNotDelivered) {
    const std::string NotInThisBuild = "This command is not available in this build of Corvane Service\n";
    service_.definitionsUpdater.fail<CorvaneServiceKernel::IRpcDefinitionsUpdater::Method::Start>(
        RCF::RcfError_FeatureNotAvailable, "not available in this build");
    service_.realTimeProtection.fail<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Installed>(
        RCF::RcfError_FeatureNotAvailable, "not available in this build");
    const std::vector<std::vector<std::string>> commands = {
        {"--updatedefs"}, {"--enabled-realtime-protection"}, {"--enable-realtime-protection"}};
    for (const auto& words : commands) {
        SCOPED_TRACE(Joined(words));
        const Outcome outcome = Dispatch(words);
        EXPECT_EQ(outcome.output, NotInThisBuild);
        EXPECT_EQ(outcome.exitCode, ExitCode::CommandNotAvailable);
    }
    EXPECT_EQ(service_.definitionsUpdater.callCount<CorvaneServiceKernel::IRpcDefinitionsUpdater::Method::Start>(), 1u);
    EXPECT_EQ(service_.realTimeProtection.callCount<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Installed>(),
              2u);
    EXPECT_EQ(service_.realTimeProtection.callCount<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Enable>(), 0u)
        << "nothing after the refused call";
}

TEST_F(CommandsTest, AStartTheServiceTurnsDownIsShownWithItsReasonAndFails) {
    service_.scanner.fail<CorvaneServiceKernel::IRpcScanner::Method::StartScanner::Of<void(
        CorvaneCommon::ScanType::Enum, std::uint32_t)>>(RCF::RcfError_UserException,
                                                        "the threats the last scan found wait to be cleaned");
    const Outcome scan = Dispatch({"--custom", "/srv/a"});
    EXPECT_EQ(scan.output, "The scan was not started: the threats the last scan found wait to be cleaned\n");
    EXPECT_EQ(scan.exitCode, ExitCode::Refused);
    EXPECT_EQ(service_.scanner.callCount<CorvaneServiceKernel::IRpcScanner::Method::StartScanner::Of<void(
                  CorvaneCommon::ScanType::Enum, std::uint32_t)>>(),
              1u);
    const Outcome quick = Dispatch({"--quick"});
    EXPECT_EQ(quick.exitCode, ExitCode::Refused);

    // A service whose scanner is not running (no definitions yet) refuses the scan with that reason: no build lacks
    // scans.
    service_.scanner.fail<CorvaneServiceKernel::IRpcScanner::Method::StartScanner::Of<void(
        CorvaneCommon::ScanType::Enum, std::uint32_t)>>(RCF::RcfError_FeatureNotAvailable,
                                                        "the scanner is not running");
    const Outcome notRunning = Dispatch({"--quick"});
    EXPECT_EQ(notRunning.output, "The scan was not started: the scanner is not running\n");
    EXPECT_EQ(notRunning.exitCode, ExitCode::Refused);

    // A start that waits its turn behind another user's scan was taken: it is told as waiting, and the run exits as
    // delivered, the custom scan too (it starts by itself when its turn comes, however long that is).
    const std::string waits =
        "another scan has the scanner: yours waits its turn and starts by itself when it comes "
        "(1 scan waits before it)";
    service_.scanner.fail<CorvaneServiceKernel::IRpcScanner::Method::StartScanner::Of<void(
        CorvaneCommon::ScanType::Enum, std::uint32_t)>>(RCF::RcfError_UserException, waits,
                                                        CorvaneServiceKernel::ScanWaitsItsTurnError);
    for (const char* const type : {"--quick", "--custom"}) {
        SCOPED_TRACE(type);
        const Outcome waiting = Dispatch(std::string(type) == "--custom" ? std::vector<std::string>{type, "/srv/a"}
                                                                         : std::vector<std::string>{type});
        EXPECT_EQ(waiting.output, "The scan waits its turn: " + waits + "\n");
        EXPECT_EQ(waiting.exitCode, ExitCode::Success);
    }

    // A call the service refuses to this caller says so, and nothing was delivered.
    service_.scanner.fail<CorvaneServiceKernel::IRpcScanner::Method::StartScanner::Of<void(
        CorvaneCommon::ScanType::Enum, std::uint32_t)>>(RCF::RcfError_AccessDenied,
                                                        "StartScanner needs an administrator");
    const Outcome denied = Dispatch({"--full"});
    EXPECT_EQ(denied.output, "Access denied: StartScanner needs an administrator\n");
    EXPECT_EQ(denied.exitCode, ExitCode::ServiceNotAvailable);

    // An error of the connection itself is no answer of the service.
    service_.scanner.fail<CorvaneServiceKernel::IRpcScanner::Method::StartScanner::Of<void(
        CorvaneCommon::ScanType::Enum, std::uint32_t)>>(RCF::RcfError_PeerDisconnect, "gone");
    EXPECT_EQ(Dispatch({"--full"}).exitCode, ExitCode::ServiceNotAvailable);
}

// The exclusions are the service's to know: each asked path under one is told at the start from the service's own
// word (its first progress report, or the report of a run that ended before one came), in the desktop's words and
// in the order asked, among the paths this user meets nothing at; the other paths scan on.
TEST_F(CommandsTest, ACustomScanTellsEachPathUnderAnExclusionFromTheServicesWord) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const std::string excluded = (folder.Path() / "excluded").string();
    const std::string below = excluded + "/deeper";
    const std::string kept = (folder.Path() / "kept").string();
    boost::filesystem::create_directories(below);
    boost::filesystem::create_directories(kept);
    const std::string missing = (folder.Path() / "missing").string();
    const std::vector<std::string> asked = {kept, below, missing, excluded};
    const std::string expected = "Not scanned: " + below + ": excluded from scanning: nothing in it was scanned\n" +
                                 "Not scanned: " + missing + ": not there: nothing was scanned\n" +
                                 "Not scanned: " + excluded + ": excluded from scanning: nothing in it was scanned\n";
    const auto word = [&](bool endsBeforeProgress) {
        ScriptedService::Answers answers;
        answers.endsBeforeProgress = endsBeforeProgress;
        answers.pathsNotScanned = {{StringHelper::ToWide(below), L"Excluded"},
                                   {StringHelper::ToWide(missing), L"Missing"},
                                   {StringHelper::ToWide(excluded), L"Excluded"}};
        return answers;
    };
    const std::vector<std::string> configure = {
        "Scanner.ScanRegistry Custom false",
        "Scanner.ScanProcesses Custom false",
        "Scanner.ScanCookies Custom false",
        "Scanner.ClearScanPaths Custom",
        "Scanner.AddScanPaths Custom 4 [" + kept + "|" + below + "|" + missing + "|" + excluded + "]",
        "Scanner.StartScanner Custom " + Pid,
        "ScannerHistory.LastReportId",
        "ScannerHistory.QueryReport 9"};
    std::vector<std::string> words = {"--custom", kept + ";" + below + ";" + missing + ";" + excluded};

    service_.SetAnswers(word(false));
    Outcome outcome = Dispatch(words);
    EXPECT_EQ(outcome.output, expected);
    EXPECT_EQ(outcome.exitCode, ExitCode::Success);
    EXPECT_EQ(service_.TakeCalls(), configure);

    // The run ended before its first progress report reached the program: the report tells the same, and is read
    // once.
    service_.SetAnswers(word(true));
    outcome = Dispatch(words);
    EXPECT_EQ(outcome.output, expected);
    EXPECT_EQ(service_.TakeCalls(), configure);

    // A service that takes no callback connection: what this user meets is still told, and the start goes on.
    service_.scanner.fail<CorvaneServiceKernel::IRpcScanner::Method::Identify>(RCF::RcfError_AccessDenied, "no");
    outcome = Dispatch(words);
    EXPECT_EQ(outcome.output, "Not scanned: " + missing + ": not there: nothing was scanned\n");
    EXPECT_EQ(outcome.exitCode, ExitCode::Success);
}

// A run that ended for want of room in the user's scan history (its report's line HistoryFull) is told at its end, in
// the desktop's words, with how many threats it found and could not record; it is no whole scan.
TEST_F(CommandsTest, ACustomScanThatEndedEarlyForTheUsersHistorySaysSo) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const std::string asked = folder.Path().string();
    const struct {
        std::uint64_t count;
        const char* told;
    } cases[] = {
        {13, "13 more threats found were not recorded."},
        {1, "1 more threat found was not recorded."},
    };
    for (const auto& c : cases) {
        ScriptedService::Answers answers;
        answers.endsBeforeProgress = true;
        answers.end = CorvaneServiceKernel::ScannerHistoryReport::EndedEarly;
        answers.pathsNotScanned = {{L"", L"HistoryFull", c.count}};
        service_.SetAnswers(answers);
        const Outcome outcome = Dispatch({"--custom", asked});
        EXPECT_EQ(outcome.output,
                  std::string("The scan ended early: your scan history holds all it keeps for you, and ") + c.told +
                      " Clean the threats your earlier scans found, or delete their reports, and scan "
                      "again\n");
        EXPECT_EQ(outcome.exitCode, ExitCode::ScanEndedEarly);
        service_.TakeCalls();
    }
}

// The custom scan the program started is followed to its end, among the ends of the other runs the service
// announces to every program (another user's run that held the scanner while this one waited its turn): only a run
// that ran to its end exits as delivered; every other end is told in the desktop's words, with what it covered, and
// exits with its own code, and so does a run whose end the service never told.
TEST_F(CommandsTest, ACustomScanTellsEveryEndThatIsNotWholeAndExitsWithItsCode) {
    using Report = CorvaneServiceKernel::ScannerHistoryReport;
    const CorvaneTestSupport::TemporaryFolder folder;
    const std::string disk = "the scan's report could not be stored: the service's data disk is full";
    const struct {
        std::optional<std::int32_t> end;
        std::uint64_t filesScanned;
        std::string failure;
        std::string told;
        int exitCode;
    } cases[] = {
        {Report::Whole, 40, "", "", ExitCode::Success},
        {Report::Stopped, 12, "",
         "The scan was stopped before its end: 12 files were scanned; the rest was not scanned.",
         ExitCode::ScanStopped},
        {Report::GaveWay, 1, "",
         "The scan was stopped before its end to let an administrator's or the scheduled scan run: 1 file was scanned; "
         "the rest was not scanned.",
         ExitCode::ScanGaveWay},
        {Report::EndedEarly, 3, "",
         "The scan could not go on and ended early: 3 files were scanned; the rest was not "
         "scanned.",
         ExitCode::ScanEndedEarly},
        {Report::EndedEarly, 3, disk, "The scan failed: " + disk, ExitCode::ScanFailed},
        {std::nullopt, 0, "", "The service did not say how the scan ended: its report is in the scan history",
         ExitCode::ScanEndNotHeard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        ScriptedService::Answers answers;
        answers.end = c.end;
        answers.filesScanned = c.filesScanned;
        answers.failure = StringHelper::ToWide(c.failure);
        // Another user's run ended first: not this program's.
        answers.othersEnds = {8};
        service_.SetAnswers(answers);
        const Outcome outcome = Dispatch({"--custom", folder.Path().string()});
        EXPECT_EQ(outcome.output, c.told.empty() ? std::string() : c.told + "\n");
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        service_.TakeCalls();
    }
}

// Without a service every command that needs one says so, and only that.
TEST(NoService, EveryServiceCommandSaysTheServiceIsNotAvailable) {
    const std::vector<std::vector<std::string>> commands = {{"--quick"},
                                                            {"--full"},
                                                            {"--custom", "/srv/a"},
                                                            {"--updatedefs"},
                                                            {"--definitions-info"},
                                                            {"--enabled-realtime-protection"},
                                                            {"--enable-realtime-protection"},
                                                            {"--last-full-scan-time"}};
    for (const auto& words : commands) {
        SCOPED_TRACE(Joined(words));
        const Outcome outcome = Dispatch(words);
        EXPECT_EQ(outcome.output, NotAvailable);
        EXPECT_EQ(outcome.exitCode, ExitCode::ServiceNotAvailable);
    }
}

// Product information needs no service; the language is the one Language.db names.
TEST(ProductInfo, ShowsTheVersionAndTheChosenLanguage) {
    namespace Options = CorvaneCommon::LocalizationOptions;
    const auto logger = boost::make_shared<LoggerTests::RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger);
    const auto info = [](const std::string& language) {
        return "Product Info:\n\tVersion: 11.12.945.9202\n\tLanguage: " + language + "\n";
    };

    // No file: English, and the reason in the log at 2000.
    boost::filesystem::remove(Options::LanguageFile());
    Outcome outcome = Dispatch({"--product-info"});
    EXPECT_EQ(outcome.exitCode, ExitCode::Success);
    EXPECT_EQ(outcome.output, info("English"));
    EXPECT_EQ(logger->Count(Logger::LevelInfo, L"Language.db"), 1u);
    EXPECT_FALSE(boost::filesystem::exists(Options::LanguageFile())) << "read-only: the file is never made";

    const struct {
        std::int64_t localeId;
        std::string language;
    } cases[] = {{0, "English"}, {1, "German"}, {15, "Serbian Latin"}, {21, "Thai"}, {22, "English"}, {-1, "English"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localeId);
        Options::SaveLocale(static_cast<std::uint64_t>(c.localeId));
        EXPECT_EQ(Dispatch({"--product-info"}).output, info(c.language));
    }

    // A file without row 1: English, and nothing logged.
    {
        sqlitepp::session session(Options::LanguageFile().string());
        session.exec("delete from options");
    }
    logger->Clear();
    EXPECT_EQ(Dispatch({"--product-info"}).output, info("English"));
    EXPECT_EQ(logger->Lines().size() - logger->Count(Logger::LevelInfo, L"version="), 0u);
    Logger::LoggerHolder::Instance().Set(nullptr);
}

TEST(UpdateUrls, TheListingIsTheBuildsWhateverTheRunTimeServerSetting) {
    const CorvaneTestSupport::ScopedEnvironment mirror("CORVANE_DEFINITIONS_SERVER", "http://127.0.0.1:9");
    const Outcome outcome = Dispatch({"--update-urls"});
    EXPECT_EQ(outcome.exitCode, ExitCode::Success);
    EXPECT_EQ(outcome.output, UpdateUrls());
    EXPECT_EQ(std::string(CORVANE_DEFINITIONS_SERVER).rfind("http://", 0), 0u);
}

// The command checks the programs beside its own file, so it runs as a copy in a folder of the test's.
class VerifyAuthenticity : public ::testing::Test {
  protected:
    VerifyAuthenticity() {
        boost::filesystem::create_directories(folder_);
        boost::filesystem::copy_file(CORVANE_COMMAND_LINE_PROGRAM, program_);
        authority_.WriteAnchor(anchor_);
    }

    CorvaneCommandLineTests::ConsoleRun Run() const {
        return CorvaneCommandLineTests::RunConsoleProgram(program_, {"--verify-authenticity"},
                                                          {"CORVANE_TRUST_ANCHOR=" + anchor_.string()});
    }

    void Place(const std::string& file) const { std::ofstream((folder_ / file).string()) << "program " << file; }

    const CorvaneTestSupport::TemporaryFolder temporary_;
    const boost::filesystem::path folder_ = temporary_.Path() / "install";
    const boost::filesystem::path program_ = folder_ / "CorvaneCommandLine";
    const boost::filesystem::path anchor_ = temporary_.Path() / "anchor.pem";
    const SigningTests::SigningAuthority authority_;
};

TEST_F(VerifyAuthenticity, EachProgramShowsItsOwnSignatureAndSigner) {
    for (const char* file : {"CorvaneService", "CorvaneDesktop", "CorvaneTray", "CorvaneWscRegistrar"}) Place(file);
    const auto maker = authority_.Issue("Tallomir");
    maker.Sign(folder_ / "CorvaneService");
    maker.Sign(folder_ / "CorvaneDesktop", SigningTests::SigningAuthority::Format::Pem);
    authority_.Issue("Brightwater Tools").Sign(folder_ / "CorvaneTray");
    const auto run = Run();
    EXPECT_EQ(run.exitCode, ExitCode::Success);
    EXPECT_EQ(run.output,
              "Component Name: CorvaneService.exe. Status: Valid. Publisher: Tallomir\n"
              "Component Name: CorvaneDesktop.exe. Status: Valid. Publisher: Tallomir\n"
              "Component Name: CorvaneTray.exe. Status: Valid. Publisher: Brightwater Tools\n"
              "Component Name: CorvaneWscRegistrar.exe. Status: Invalid. Publisher: Unknown\n");
}

TEST_F(VerifyAuthenticity, AloneInItsFolderEveryProgramIsInvalid) {
    const auto run = Run();
    EXPECT_EQ(run.exitCode, ExitCode::Success);
    EXPECT_EQ(run.output,
              "Component Name: CorvaneService.exe. Status: Invalid. Publisher: Unknown\n"
              "Component Name: CorvaneDesktop.exe. Status: Invalid. Publisher: Unknown\n"
              "Component Name: CorvaneTray.exe. Status: Invalid. Publisher: Unknown\n"
              "Component Name: CorvaneWscRegistrar.exe. Status: Invalid. Publisher: Unknown\n");
}

// A signature that names a publisher but does not verify (the file changed after signing) is invalid, and its
// publisher is still shown.
TEST_F(VerifyAuthenticity, AChangedProgramIsInvalidWithItsSignersName) {
    Place("CorvaneService");
    authority_.Issue("Tallomir").Sign(folder_ / "CorvaneService");
    std::ofstream((folder_ / "CorvaneService").string(), std::ios::app) << "changed";
    const auto run = Run();
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
              "Component Name: CorvaneService.exe. Status: Invalid. Publisher: Tallomir");
}

// The build signs every program it installs, against the anchor it installs beside them, with the maker's name;
// its own signer's key stays in the build folder, for its owner alone.
TEST(InstalledPrograms, EachIsSignedByTheMakerAndTheBuildsKeyStaysOutsideTheInstallTree) {
    const auto run = CorvaneCommandLineTests::RunConsoleProgram(CORVANE_COMMAND_LINE_PROGRAM, {"--verify-authenticity"},
                                                                {"CORVANE_TRUST_ANCHOR"});
    EXPECT_EQ(run.exitCode, ExitCode::Success);
    std::string expected;
    for (const char* program : {"CorvaneService", "CorvaneDesktop", "CorvaneTray", "CorvaneWscRegistrar"})
        expected += std::string("Component Name: ") + program +
                    ".exe. Status: Valid. Publisher: " + CORVANE_MAKER_PUBLISHER + "\n";
    EXPECT_EQ(run.output, expected);

    const boost::filesystem::path key = CORVANE_BUILD_SIGNER_KEY;
    if (key.empty()) return;  // a deployment's own signer
    struct stat status {};
    ASSERT_EQ(::stat(key.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    const boost::filesystem::path install = boost::filesystem::path(CORVANE_COMMAND_LINE_PROGRAM).parent_path();
    EXPECT_NE(key.string().rfind(install.parent_path().parent_path().string() + "/", 0), 0u);
}

}  // namespace
