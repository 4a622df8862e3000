#pragma once

#include "CorvaneCommon/ScanMode.h"

#include <string>

namespace CorvaneDesktop {

// How a scan was started, as the pages show it: the English text translated into the interface language. A value
// outside the table gives empty text.
struct ScanMode {
    static std::wstring ToString(CorvaneCommon::ScanMode::Enum value);
};

}  // namespace CorvaneDesktop
