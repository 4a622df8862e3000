#pragma once

#include "CorvaneCommon/ScanType.h"

#include <string>

namespace CorvaneDesktop {

// The kind of scan, as the pages show it: the English text translated into the interface language. A value outside the
// table gives empty text.
struct ScanType {
    static std::wstring ToString(CorvaneCommon::ScanType::Enum value);
};

}  // namespace CorvaneDesktop
