#pragma once

#include "Console.h"

#include <string>
#include <vector>

namespace CorvaneCommandLine {

// The program's exit codes. A run that delivered its request ends with 0 even though the work goes on in the
// service; a script can tell the other outcomes apart.
namespace ExitCode {
// The command ran (or the help text was shown, or no command was given).
constexpr int Success = 0;
// The service could not be reached or failed the call: "Corvane Service is not available" was written.
constexpr int ServiceNotAvailable = 1;
// The command line was refused: the parser's error text and the help text were written.
constexpr int InvalidCommandLine = 2;
// The command is not part of this build, or the service's build has no module for it: nothing was carried out.
constexpr int CommandNotAvailable = 3;
// The service turned the request down and said why, which was written.
constexpr int Refused = 4;
// A custom scan started and failed on its way; why was written.
constexpr int ScanFailed = 5;
// A custom scan started and did not run to its end, each with its words written: it was stopped (by its user or an
// administrator), it was stopped to let an administrator's or the scheduled scan run, it ended early (its user's scan
// history full), or the service never said how it ended.
constexpr int ScanStopped = 6;
constexpr int ScanGaveWay = 7;
constexpr int ScanEndedEarly = 8;
constexpr int ScanEndNotHeard = 9;
}  // namespace ExitCode

namespace Main {

// The whole run: the program's log (the run goes on without one when the log cannot be created), the version
// line, then Dispatch on standard output. Returns the exit code.
int Run(const std::vector<std::string>& arguments);

// Reads the command line (the program's own path first) and carries out what it asks on `console`: the help
// text, or the first command present in the fixed order, after the user's locale was made the process's
// default. Returns the exit code.
int Dispatch(const std::vector<std::string>& arguments, Console& console);

}  // namespace Main
}  // namespace CorvaneCommandLine
