#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>

namespace CorvaneNetworkProtection {

// A range of ports of a rule, both bounds included. The bounds are never compared: a reversed range is kept as
// it was given.
class CORVANE_VISIBLE IPortRange : public DllHelper::IDllObject {
  public:
    virtual std::uint32_t MinValue() = 0;
    virtual void MinValue(std::uint32_t value) = 0;
    virtual std::uint32_t MaxValue() = 0;
    virtual void MaxValue(std::uint32_t value) = 0;
};

}  // namespace CorvaneNetworkProtection
