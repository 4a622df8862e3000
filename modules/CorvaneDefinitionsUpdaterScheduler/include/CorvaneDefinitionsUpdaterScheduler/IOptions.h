#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>

namespace CorvaneDefinitionsUpdaterScheduler {

// The automatic update schedule. Each setter stores the value and raises its signal when it changed; a value the
// store refuses changes nothing, raises nothing and throws CorvaneCommon::StoreWriteFailed with the reason.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    virtual void Enable(bool enable) = 0;
    // Hours between two automatic updates.
    virtual void Interval(std::uint64_t hours) = 0;

    virtual bool Enabled() = 0;
    virtual std::uint64_t Interval() = 0;
};

}  // namespace CorvaneDefinitionsUpdaterScheduler
