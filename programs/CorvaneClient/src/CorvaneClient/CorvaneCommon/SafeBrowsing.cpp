/*
 * Writes the web-protection choice into the user's registry store. Opening the store, creating the
 * key and setting the value run in that order, and each must return 0: the first failure skips the
 * rest and is logged.
 */
#include "CorvaneClient/CorvaneCommon/SafeBrowsing.h"

#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "Logger/Log.h"
#include "PlatformRegistry/Registry.h"

namespace CorvaneCommon {
namespace SafeBrowsing {

void Enable(bool enabled) {
    const wchar_t* const key = L"Software\\AppDataLow\\Software\\corvanebp\\na";
    Platform::Registry::Store store;
    if (store.OpenUser() == 0 && store.CreateKey(key) == 0 &&
        store.SetValue(key, L"ne", Platform::Registry::Value::Dword(enabled ? 0 : 1)) == 0)
        return;
    CORVANE_LOG_FUNCTION(LogComponent(), "CorvaneCommon::SafeBrowsing::Enable", Logger::LevelError,
                         L"Couldn't set safe browsing parameters to the registry");
}

}  // namespace SafeBrowsing
}  // namespace CorvaneCommon
