#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>

namespace CorvaneIgnoreList {

// The paths excluded from scanning.
class CORVANE_VISIBLE IExcludePaths : public DllHelper::IDllObject {
  public:
    virtual std::uint64_t Count() = 0;
    // Removes every entry; never raises.
    virtual void Clear() = 0;
};

}  // namespace CorvaneIgnoreList
