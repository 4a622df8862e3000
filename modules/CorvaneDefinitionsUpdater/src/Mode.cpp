/*
 * Names an update mode for log lines; a value outside the two known modes gives an empty string
 * and, when error logging is on, a log line, not an exception.
 */
#include "CorvaneDefinitionsUpdater/Mode.h"

#include "Logger/ILogger.h"
#include "Logger/LoggerHolder.h"

namespace CorvaneDefinitionsUpdater {

std::wstring Mode::ToString(Enum value) {
    switch (value) {
        case Manual:
            return L"Manual";
        case Automatic:
            return L"Automatic";
    }
    auto& logger = Logger::LoggerHolder::Instance();
    if (logger.IsEnabled(Logger::LevelError)) {
        logger.Write(L"CorvaneDefinitionsUpdater", "CorvaneDefinitionsUpdater::Mode::ToString", __LINE__,
                     Logger::LevelError, L"unknown mode");
    }
    return {};
}

}  // namespace CorvaneDefinitionsUpdater
