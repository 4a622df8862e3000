#pragma once

#include <cstdint>

namespace CorvaneScannerScheduler {

// How often the scheduled scan runs. The values are the scheduler module's: the kernel and the desktop pass
// the number through unchanged, and the scheduling page shows it by position (its period selector's option
// values are these numbers, and the page's layout follows the number), so they start at 0 and never change.
struct Period {
    enum Enum : std::int32_t {
        Daily = 0,
        Weekly = 1,
        Monthly = 2,
    };
};

}  // namespace CorvaneScannerScheduler
