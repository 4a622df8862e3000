// The built program: its exit codes, its output on standard output only, its log, and what reaches a service
// from a real process.
#include "ConsoleRun.h"
#include "Main.h"
#include "ScriptedService.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ServiceProgramsTestSupport;
using CorvaneCommandLineTests::ScriptedService;
using CorvaneTestSupport::TemporaryFolder;
namespace ExitCode = CorvaneCommandLine::ExitCode;

typedef CorvaneCommandLineTests::ConsoleRun ProgramRun;

// Runs the built program in place; a test that needs it away from its module library uses
// RunLoneCommandLine instead.
ProgramRun RunCommandLine(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environmentChanges = {}) {
    return CorvaneCommandLineTests::RunConsoleProgram(CORVANE_COMMAND_LINE_PROGRAM, arguments, environmentChanges);
}

// The program copied alone into a folder of the test's: no module library beside it.
ProgramRun RunLoneCommandLine(const TemporaryFolder& folder, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environmentChanges = {}) {
    const boost::filesystem::path program = folder.Path() / "CorvaneCommandLine";
    // The copy is made once for each folder, so a second run in the same folder reuses it;
    // copy_file would throw on a target that exists.
    if (!boost::filesystem::exists(program)) boost::filesystem::copy_file(CORVANE_COMMAND_LINE_PROGRAM, program);
    return CorvaneCommandLineTests::RunConsoleProgram(program, arguments, environmentChanges);
}

// No ScriptedService is created here, so nothing answers the program's calls.
TEST(Program, WithoutAServiceAScanSaysSoAndFails) {
    // Only the first list names its type: the element type is deduced from it, and the other lists
    // convert to it.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--quick"}, {"--full"}, {"--custom", "/srv/a"}, {"--definitions-info"}}) {
        const ProgramRun run = RunCommandLine(arguments);
        EXPECT_EQ(run.output, "Corvane Service is not available\n");
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.exitCode, ExitCode::ServiceNotAvailable);
    }
}

TEST(Program, HelpNothingAndARefusedCommandLine) {
    const ProgramRun nothing = RunCommandLine({});
    EXPECT_EQ(nothing.output, "");
    EXPECT_EQ(nothing.exitCode, ExitCode::Success);

    const ProgramRun help = RunCommandLine({"--help"});
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // check that leaves the rest of the help free to change.
    EXPECT_EQ(help.output.rfind("Allowed options:\n  --help ", 0), 0u) << help.output;
    EXPECT_EQ(help.exitCode, ExitCode::Success);

    const ProgramRun refused = RunCommandLine({"--foo"});
    // The refusal is expected to be one line followed by the very text that --help printed in the
    // run above.
    EXPECT_EQ(refused.output, "unrecognised option '--foo'\n" + help.output);
    EXPECT_EQ(refused.exitCode, ExitCode::InvalidCommandLine);

    // Without its module the application update cannot check, and writes nothing.
    const TemporaryFolder lone;
    const ProgramRun unchecked = RunLoneCommandLine(lone, {"--updateapp"});
    EXPECT_EQ(unchecked.output, "");
    EXPECT_EQ(unchecked.exitCode, ExitCode::ServiceNotAvailable);

    for (const ProgramRun* run : {&nothing, &help, &refused, &unchecked}) EXPECT_EQ(run->errors, "");
}

TEST(Program, LogsItsVersionAndWhatItCouldNotDo) {
    const ProgramRun run = RunCommandLine({"--updatedefs"}, {"CORVANE_LOG_LEVEL=Debug"});
    const std::vector<LogEntry> log = ReadProgramLog("CorvaneCommandLine", run.pid);
    // A shorter log has to end the test here, because the lines below index both entries.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].level, 2000u);
    EXPECT_EQ(log[0].component, L"CorvaneCommandLine");
    EXPECT_EQ(log[0].function, "CorvaneCommandLine::Main::Run");
    EXPECT_EQ(log[0].message, L"version=11,12,945,9202");
    EXPECT_EQ(log[1].level, 4000u);
    EXPECT_EQ(log[1].function, "CorvaneCommandLine::Slave::UpdateDefinitions");

    // A level name in the wrong case is no level: the default, info, applies.
    const TemporaryFolder lone;
    const ProgramRun info = RunLoneCommandLine(lone, {"--updateapp"}, {"CORVANE_LOG_LEVEL=debug"});
    const std::vector<LogEntry> infoLog = ReadProgramLog("CorvaneCommandLine", info.pid);
    ASSERT_EQ(infoLog.size(), 2u);
    EXPECT_EQ(infoLog[1].level, 4000u);
    EXPECT_EQ(infoLog[1].function, "CorvaneCommandLine::Slave::NewVersionAvailable");
    // Only the library's file name is looked for, so the wording around it may change.
    EXPECT_NE(infoLog[1].message.find(L"libCorvaneApplicationUpdater.so"), std::wstring::npos);
}

TEST(Program, RunsWithoutALogWhereNoLogCanBeWritten) {
    const TemporaryFolder folder;
    // An ordinary file stands where the data folder should be, so no folder or log can be created
    // beneath it.
    CorvaneTestSupport::WriteFile(folder.Path() / "not a folder", "");
    const ProgramRun run =
        RunCommandLine({"--quick"}, {"CORVANE_COMMON_APPDATA=" + (folder.Path() / "not a folder").string()});
    EXPECT_EQ(run.output, "Corvane Service is not available\n");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exitCode, ExitCode::ServiceNotAvailable);
}

// The default answers name no left-out paths and end the run as Whole, so the "not there" lines
// come from the program itself and the exit code is still Success.
TEST(Program, ACustomScanReachesTheServiceWithTheProgramsProcessAndThePathsBytes) {
    ScriptedService service;
    // These bytes are not valid UTF-8: 0xE9 lacks its continuation bytes and 0xFF never occurs in
    // it. They come back unchanged only if each conversion on the way carries raw bytes through.
    const std::string odd = "/srv/caf\xE9 \xFF";
    // One argument holds two paths: it is split at the semicolon and the blanks around "/srv/a"
    // are dropped, while the blank inside the second path stays. AddScanPaths below therefore
    // shows a count of 2.
    const ProgramRun run = RunCommandLine({"--custom", " /srv/a ;" + odd});
    // Neither path is there: each is told, its bytes as they were given.
    EXPECT_EQ(run.output, "Not scanned: /srv/a: not there: nothing was scanned\nNot scanned: " + odd +
                              ": not there: nothing was scanned\n");
    EXPECT_EQ(run.exitCode, ExitCode::Success);
    // The comparison covers order as well as content: the old paths must be cleared before the new
    // ones are added, and both come before the start. LastReportId answers 9, hence the query for
    // report 9.
    EXPECT_EQ(service.TakeCalls(),
              (std::vector<std::string>{"Scanner.ScanRegistry Custom false", "Scanner.ScanProcesses Custom false",
                                        "Scanner.ScanCookies Custom false", "Scanner.ClearScanPaths Custom",
                                        "Scanner.AddScanPaths Custom 2 [/srv/a|" + odd + "]",
                                        "Scanner.StartScanner Custom " + std::to_string(run.pid),
                                        "ScannerHistory.LastReportId", "ScannerHistory.QueryReport 9"}))
        << "the run's end is looked up as this user's newest report";
}

TEST(Program, TheReleaseDateFollowsTheUsersTimeZone) {
    ScriptedService service;
    ScriptedService::Answers answers;
    answers.signatureCount = 3;
    answers.releaseTime = L"2016-07-21T10:00:00";
    service.SetAnswers(answers);
    // Gives the release date line without its newline, or empty text when there is none. If no
    // newline follows, the length becomes huge and substr cuts it at the end of the output.
    auto releaseDateLine = [](const ProgramRun& run) {
        const std::string::size_type start = run.output.find("\tRelease Date: ");
        return start == std::string::npos ? std::string()
                                          : run.output.substr(start, run.output.find('\n', start) - start);
    };
    // Both runs use the same locale, so the time zone is the only thing that can make their lines
    // differ.
    const ProgramRun utc = RunCommandLine({"--definitions-info"}, {"TZ=UTC", "LC_ALL=en_US.UTF-8"});
    const ProgramRun tokyo = RunCommandLine({"--definitions-info"}, {"TZ=Asia/Tokyo", "LC_ALL=en_US.UTF-8"});
    EXPECT_EQ(utc.exitCode, ExitCode::Success);
    EXPECT_NE(releaseDateLine(utc), "");
    EXPECT_EQ(releaseDateLine(utc).find("N/A"), std::string::npos) << utc.output;
    // Taken as UTC, 10:00 is 19:00 in Tokyo on the same day, so the lines differ only if the time
    // of day is shown and converted.
    EXPECT_NE(releaseDateLine(utc), releaseDateLine(tokyo));
}

}  // namespace
