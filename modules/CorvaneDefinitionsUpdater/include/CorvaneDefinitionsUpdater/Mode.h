#pragma once

#include <cstdint>
#include <string>

namespace CorvaneDefinitionsUpdater {

// How an update was started.
struct Mode {
    enum Enum : std::int32_t {
        Manual = 0,
        Automatic = 1,
    };

    // A number outside the table is logged and gives empty text.
    static std::wstring ToString(Enum value);
};

}  // namespace CorvaneDefinitionsUpdater
