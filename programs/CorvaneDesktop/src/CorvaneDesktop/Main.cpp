/*
 * Holds the names and logging helpers of the program that need neither the page model nor the
 * service connections.
 */
#include "CorvaneDesktop/Main.h"

#include "CorvaneDesktop/CommandLine.h"
#include "Logger/Log.h"
#include "PlatformHelpers/Logger/ProgramLogger.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/Environment.h"

namespace CorvaneDesktop {

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to this source file.
const wchar_t* const Component = L"CorvaneDesktop";
const wchar_t* const ExecutableName = L"CorvaneDesktop.exe";

boost::filesystem::path LogFolderPath() { return Logger::LogFolder(); }

int Main::LogLevelFromText(const std::string& text) { return static_cast<int>(Logger::ThresholdFromText(text)); }

// The variable is read afresh on each call, and its wide text is narrowed because the level names
// are compared as narrow strings.
int Main::LogLevelFromEnvironment() {
    return LogLevelFromText(StringHelper::ToNarrow(SystemHelper::Environment::Variable(L"CORVANE_LOG_LEVEL")));
}

void Main::LogVersionAndCommandLine() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::Run", Logger::LevelInfo,
                         L"version=" << CORVANE_VERSION_TEXT);
    CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::Run", Logger::LevelDebug,
                         L"command_line=" << StringHelper::ToWide(CommandLine::ProcessCommandLineText()));
}

}  // namespace CorvaneDesktop
