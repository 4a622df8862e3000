/*
 * Reads the stored interface language for the program's start and turns any standard exception on
 * the way into a log line and a usable number.
 */
#include "CorvaneClient/CorvaneCommon/LoadLocale.h"

#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"
#include "StringHelper/StringHelper.h"

#include <exception>

namespace CorvaneCommon {
namespace LocalizationOptions {

std::uint64_t LoadLocale() {
    const char* const function = "CorvaneCommon::LocalizationOptions::LoadLocale";
    CORVANE_LOG_FUNCTION(CorvaneCommon::LogComponent(), function, Logger::LevelInfo, L"reading new locale");
    // Set before the read, so a ReadLocale that throws before writing it leaves 0.
    std::int64_t localeId = 0;
    try {
        ReadLocale(localeId);
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(CorvaneCommon::LogComponent(), function, Logger::LevelInfo,
                             StringHelper::ToWide(error.what()));
    }
    // A stored -1 comes out as 18446744073709551615, so callers must range-check the number before
    // using it as an index.
    return static_cast<std::uint64_t>(localeId);
}

}  // namespace LocalizationOptions
}  // namespace CorvaneCommon
