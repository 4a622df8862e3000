#pragma once

#include <cstdint>
#include <string>

namespace CorvaneDefinitionsUpdater {

// An engine whose definitions the updater keeps. The updater stores the number as the component's row in its
// location table, and its signals carry it to the kernel.
struct ComponentType {
    enum Enum : std::int32_t {
        AntiMalware = 0,
        AntiSpam = 1,
        AntiPhishing = 2,
        Avc = 3,
    };

    // A number outside the table is logged and gives empty text.
    static std::wstring ToString(Enum value);
};

}  // namespace CorvaneDefinitionsUpdater
