#include "PlatformHelpers/Logger/ProgramLogger.h"

#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/Logger/LoggerImpl.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/Environment.h"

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

std::uint64_t MaximumSizeFor(std::uint32_t threshold) { return threshold == LevelDebug ? 104857600u : 20971520u; }

boost::filesystem::path LogFolder() { return CorvaneCommon::DataFolder() / "Logs"; }

boost::shared_ptr<ILogger> CreateProgramLogger(const std::wstring& componentName) {
    const std::uint32_t threshold = ThresholdFromEnvironment();
    boost::shared_ptr<ILogger> logger =
        LoggerImpl::Create(LogFolder(), componentName, threshold, MaximumSizeFor(threshold));
    LoggerHolder::Instance() = logger;
    return logger;
}

}  // namespace Logger
