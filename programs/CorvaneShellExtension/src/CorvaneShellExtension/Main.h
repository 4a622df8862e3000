#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace CorvaneShellExtension {

// The command line's codes, which scripts of the suite already read.
namespace ExitCode {
constexpr int Success = 0;
// The service could not be reached (or a registration could not be written): the reason was written.
constexpr int Failed = 1;
// The command line was refused, or it named no path to scan: the usage was written.
constexpr int InvalidCommandLine = 2;
// The service turned the scan down and said why, which was written.
constexpr int Refused = 4;
}  // namespace ExitCode

// The file managers' scan action. The arguments as the process received them, its own path first:
//   --scan PATH...              the context-menu scan of the paths, then the desktop opened on its scan page;
//   --register [--user]         the file managers' entries written, machine-wide or for this user;
//   --unregister [--user]       those entries removed;
// anything else writes the usage on `errors`. Writes no log; everything it has to say goes to `errors`.
int Run(const std::vector<std::string>& arguments, std::ostream& errors);

}  // namespace CorvaneShellExtension
