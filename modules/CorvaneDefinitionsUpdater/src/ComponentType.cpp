/*
 * Gives each engine component the fixed name that the log lines show for it.
 */
#include "CorvaneDefinitionsUpdater/ComponentType.h"

#include "Logger/Log.h"

namespace CorvaneDefinitionsUpdater {

std::wstring ComponentType::ToString(Enum value) {
    // There is no default label, so a compiler can warn when a new enumerator lacks a name; a
    // foreign number falls through to the log.
    switch (value) {
        case AntiMalware:
            return L"AntiMalware";
        case AntiSpam:
            return L"AntiSpam";
        case AntiPhishing:
            return L"AntiPhishing";
        case Avc:
            return L"Avc";
    }
    // The misspelt word is what readers of the log search for.
    CORVANE_LOG_FUNCTION(L"CorvaneDefinitionsUpdater", "CorvaneDefinitionsUpdater::ComponentType::ToString",
                         Logger::LevelError,
                         L"unknown defs updater component. comnponent=" << static_cast<std::int32_t>(value));
    return {};
}

}  // namespace CorvaneDefinitionsUpdater
