/*
 * Maps a definitions location to its folder name, logging an error for a number that has none.
 */
#include "CorvaneCommon/DefinitionsLocationType.h"

#include "Logger/ILogger.h"
#include "Logger/LoggerHolder.h"

namespace CorvaneCommon {

std::wstring DefinitionsLocationType::ToString(Enum value) {
    switch (value) {
        case loc1:
            return L"loc1";
        case loc2:
            return L"loc2";
        case loc3:
            return L"loc3";
    }
    // Reached by a number such as 3, which the enum's 32-bit type can hold. The message is built
    // only when error logging is enabled.
    auto& logger = Logger::LoggerHolder::Instance();
    if (logger.IsEnabled(Logger::LevelError)) {
        logger.Write(L"CorvaneDefinitionsUpdater", "CorvaneCommon::DefinitionsLocationType::ToString", __LINE__,
                     Logger::LevelError, L"unknown defs location type. type=" + std::to_wstring(value));
    }
    return {};
}

}  // namespace CorvaneCommon
