/*
 * Sets up a program's logger from the environment and publishes it through LoggerHolder. Both
 * public creators go through CreateIn and differ in the folder they pass: one below the user's
 * state folder, the other below the data folder. The user variant also clears out old entries once
 * its logger exists.
 */
#include "PlatformHelpers/Logger/ProgramLogger.h"

#include "FileSystemHelper/FolderEntries.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/Logger/LoggerImpl.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/Environment.h"
#include "TimeHelper/Clock.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace Logger {

std::uint32_t ThresholdFromText(const std::string& level) {
    if (level == "Debug") return LevelDebug;
    if (level == "Info") return LevelInfo;
    if (level == "Warning") return LevelWarning;
    if (level == "Error") return LevelError;
    if (level == "Fatal") return LevelFatal;
    return LevelInfo;
}

std::uint32_t ThresholdFromEnvironment() {
    return ThresholdFromText(StringHelper::ToNarrow(SystemHelper::Environment::Variable(L"CORVANE_LOG_LEVEL")));
}

// LoggerImpl shares this total among five files: 20,971,520 gives parts of 4,194,304 bytes, and
// 104,857,600 gives parts of 20,971,520.
std::uint64_t MaximumSizeFor(std::uint32_t threshold) { return threshold == LevelDebug ? 104857600u : 20971520u; }

boost::filesystem::path LogFolder() {
    const boost::filesystem::path state = CorvaneCommon::UserStateFolder();
    // An empty path is passed on as it is, because appending "Logs" to it would give a path
    // relative to the working directory.
    return state.empty() ? state : state / "Logs";
}

boost::filesystem::path ServiceLogFolder() { return CorvaneCommon::DataFolder() / "Logs"; }

namespace {

boost::shared_ptr<ILogger> CreateIn(const boost::filesystem::path& folder, const std::wstring& componentName) {
    const std::uint32_t threshold = ThresholdFromEnvironment();
    boost::shared_ptr<ILogger> logger = LoggerImpl::Create(folder, componentName, threshold, MaximumSizeFor(threshold));
    // Assigned only after Create has returned, so an exception leaves the earlier logger in place.
    LoggerHolder::Instance() = logger;
    return logger;
}

}  // namespace

boost::shared_ptr<ILogger> CreateProgramLogger(const std::wstring& componentName, const TimeHelper::Clock& clock) {
    const boost::filesystem::path state = CorvaneCommon::UserStateFolder();
    // Without a state folder there is nowhere of the user's own to write: no logger, and the lines go nowhere.
    if (state.empty()) return boost::shared_ptr<ILogger>();
    boost::shared_ptr<ILogger> logger = CreateIn(state / "Logs", componentName);
    // If creating the logger throws, this is not reached and the old entries stay.
    for (const char* folder : {"Logs", "CrashDumps"})
        FileSystemHelper::RemoveEntriesOlderThan(clock, state / folder, boost::posix_time::hours(KeptHours));
    return logger;
}

boost::shared_ptr<ILogger> CreateServiceLogger(const std::wstring& componentName) {
    return CreateIn(ServiceLogFolder(), componentName);
}

}  // namespace Logger
