#pragma once

#include <boost/filesystem/path.hpp>

#include <sys/types.h>

#include <string>
#include <vector>

namespace CorvaneCommandLineTests {

// One run of a console program: its exit code (128 plus the signal for a program a signal ended), its process
// id and what it wrote on standard output and standard error.
struct ConsoleRun {
    int exitCode = -1;
    pid_t pid = 0;
    std::string output;
    std::string errors;
};

// Runs the program with the arguments (its path comes first by itself) in the test's environment, changed as
// given ("NAME=value" adds or replaces, "NAME" removes), standard input on /dev/null, and waits for its end. The
// output is captured in files of a temporary folder of the test run.
ConsoleRun RunConsoleProgram(const boost::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environmentChanges = {});

}  // namespace CorvaneCommandLineTests
