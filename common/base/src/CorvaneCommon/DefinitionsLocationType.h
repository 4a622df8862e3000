#pragma once

#include <cstdint>
#include <string>

namespace CorvaneCommon {

// One of an engine's three definitions folders. It crosses library borders (engine module parameters, the
// definitions updater's component-updated signal) and the definitions updater stores the number.
struct DefinitionsLocationType {
    enum Enum : std::int32_t {
        loc1 = 0,
        loc2 = 1,
        loc3 = 2,
    };

    // The text is also the folder's name below "definitions" in the engine folder. A number outside the table
    // is logged (it would otherwise name no folder silently) and gives empty text.
    static std::wstring ToString(Enum value);
};

}  // namespace CorvaneCommon
