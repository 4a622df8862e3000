#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>

namespace CorvaneDefinitionsUpdaterScheduler {

// The automatic update schedule. Each setter stores the value.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    virtual void Enable(bool enable) = 0;
    // Hours between two automatic updates.
    virtual void Interval(std::uint64_t hours) = 0;
};

}  // namespace CorvaneDefinitionsUpdaterScheduler
