#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace CorvaneDesktop {

// The component name of every log line of the desktop program, and the name of its log file.
extern const wchar_t* const Component;
// The program's file name as the suite names it; the user name followed by it is the restore text.
extern const wchar_t* const ExecutableName;

// The Logs folder of the suite's data folder.
boost::filesystem::path LogFolderPath();

// The desktop program's start-up.
class Main {
  public:
    // "Debug" 1000, "Info" 2000, "Warning" 3000, "Error" 4000, "Fatal" 5000, compared exactly; anything else 2000.
    static int LogLevelFromText(const std::string& text);
    // LogLevelFromText of CORVANE_LOG_LEVEL (unset is the empty text).
    static int LogLevelFromEnvironment();

    // The first lines of the log: the version at 2000, and at 1000 the program's command line.
    static void LogVersionAndCommandLine();
};

}  // namespace CorvaneDesktop
