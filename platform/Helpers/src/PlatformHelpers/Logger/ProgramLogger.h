#pragma once

#include "Logger/ILogger.h"
#include "TimeHelper/Clock.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

// The logger set-up every program of the suite runs first thing in its main routine.
namespace Logger {

// The level a text names, compared exactly and case-sensitively: "Debug" 1000, "Info" 2000, "Warning" 3000,
// "Error" 4000, "Fatal" 5000; anything else, the empty text included, 2000.
std::uint32_t ThresholdFromText(const std::string& text);

// ThresholdFromText of CORVANE_LOG_LEVEL (unset is the empty text).
std::uint32_t ThresholdFromEnvironment();

// 104,857,600 bytes when debugging (threshold 1000), else 20,971,520.
std::uint64_t MaximumSizeFor(std::uint32_t threshold);

// Where the user's programs (the desktop, the tray, the command line, the shell extension's handler) log: "Logs" in
// the suite's folder of the user's own state folder (CorvaneCommon::UserStateFolder), which no other user can write
// and the user's own disk and quota hold. Empty when the user has no state folder.
boost::filesystem::path LogFolder();
// Where the service's programs (the service, its helper, the security-center registrar) log: the Logs folder of the
// suite's data folder, the service's own.
boost::filesystem::path ServiceLogFolder();

// How long a user's program keeps its old logs and crash reports: each start removes what is older, as the service
// does with its own.
constexpr std::uint32_t KeptHours = 72;

// Creates a user program's logger in LogFolder() (made, its levels 0700, when missing) with the threshold and size from
// the environment, and hands it to the program's holder; then removes the user's logs and crash reports older than
// KeptHours. A folder that cannot be made loses the lines, as LoggerImpl::Create does; a user without a state folder
// gets no logger (an empty pointer, the holder left as it was). The caller keeps the returned owning pointer for the
// whole main routine. Throws what LoggerImpl::Create throws; the holder is then left as it was.
// `clock` tells the logs' ages.
boost::shared_ptr<ILogger> CreateProgramLogger(const std::wstring& componentName,
                                               const TimeHelper::Clock& clock = *TimeHelper::Clock::System());
// The same for a program of the service's, in ServiceLogFolder(), whose old logs the service's start-up clears.
boost::shared_ptr<ILogger> CreateServiceLogger(const std::wstring& componentName);

}  // namespace Logger
