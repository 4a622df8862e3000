#pragma once

#include "CorvaneNetworkProtection/IPortRange.h"

namespace CorvaneNetworkProtection {
namespace Detail {

// A port range as given, unchecked. Not locked: one thread changes it at a time.
class PortImpl : public IPortRange {
  public:
    std::uint32_t MinValue() override { return min_; }
    void MinValue(std::uint32_t value) override { min_ = value; }
    std::uint32_t MaxValue() override { return max_; }
    void MaxValue(std::uint32_t value) override { max_ = value; }

  private:
    std::uint32_t min_ = 0;
    std::uint32_t max_ = 0;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
