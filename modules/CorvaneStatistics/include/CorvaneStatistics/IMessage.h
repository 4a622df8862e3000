#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>

namespace CorvaneStatistics {

// What the kernel adds to one active-use report before it is built: the product code (0 until set).
class CORVANE_VISIBLE IMessage : public DllHelper::IDllObject {
  public:
    virtual std::int32_t Product() const = 0;
    virtual void Product(std::int32_t value) = 0;
};

}  // namespace CorvaneStatistics
