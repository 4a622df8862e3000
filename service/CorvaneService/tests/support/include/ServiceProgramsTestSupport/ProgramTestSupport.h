#pragma once

#include "PlatformProcesses/Processes.h"

#include <boost/filesystem/path.hpp>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the tests of the service programs share: running a program from a copy of the install folder and reading
// the log it wrote.
namespace ServiceProgramsTestSupport {

// One line of a program's log.
struct LogEntry {
    std::uint32_t level = 0;
    std::wstring component;
    std::string function;
    std::wstring message;
};

// The folders the run's programs log in: the data folder's Logs (the service's programs), the run's own user's program
// logs (CorvaneCommon::UserStateFolder), and those of the users the tests started programs as
// (CorvaneTestSupport::StateHomeFor).
std::vector<boost::filesystem::path> LogFolders();
// The log a program's process wrote under its log name ("<time>PID<pid>_<name>.log" in one of LogFolders()); empty
// when there is none. Lines that do not read as log lines fail the test.
std::vector<LogEntry> ReadProgramLog(const std::string& logName, pid_t pid);
std::optional<boost::filesystem::path> FindProgramLog(const std::string& logName, pid_t pid);
// The entries of one log file, read as ReadProgramLog reads a program's.
std::vector<LogEntry> ReadLogFile(const boost::filesystem::path& path);
// The parts a program's log file was rotated into ("<name less .log>.<n>.log" beside it), oldest first.
std::vector<boost::filesystem::path> ProgramLogParts(const boost::filesystem::path& file);

// The messages of the entries, in order; of one component's entries only when it is given.
std::vector<std::wstring> Messages(const std::vector<LogEntry>& entries, const std::wstring& component = L"");

// CorvaneTestSupport::PollUntil with the minute a service program may take.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(60));

// The test's own environment with the given entries ("NAME=value") added or replaced; "NAME" alone removes it.
std::vector<std::string> Environment(const std::vector<std::string>& changes);

// Starts a program with the arguments (its path comes first by itself), the changed environment and its
// standard streams on /dev/null.
Platform::Processes::Child StartProgram(const boost::filesystem::path& program,
                                        const std::vector<std::string>& arguments = {},
                                        const std::vector<std::string>& environmentChanges = {});

// Runs it to its end; the exit code (128 plus the signal for a program a signal ended) and its process id.
int RunProgram(const boost::filesystem::path& program, const std::vector<std::string>& arguments = {},
               const std::vector<std::string>& environmentChanges = {}, pid_t* pid = nullptr);

// Waits for a started program's end (within a generous limit); its exit code, or -1 when it did not end.
int WaitForExit(Platform::Processes::Child& child);

}  // namespace ServiceProgramsTestSupport
