#pragma once

#include <cstdint>

namespace CorvaneParentalControl {

// One web-content category, 0 to 99, which is also its position in a preset's category selection text. The
// numbering belongs to this module and the desktop's category page; the records name no categories.
struct Category {
    enum Enum : std::int32_t {};
};

}  // namespace CorvaneParentalControl
