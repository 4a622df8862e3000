#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>
#include <string>

namespace CorvaneEmailProtection {

// One sender of the safe list: a plain value object, changed only by its setters.
class CORVANE_VISIBLE IWhiteListElement : public DllHelper::IDllObject {
  public:
    virtual void Email(const std::wstring& email) = 0;
    virtual std::wstring Email() const = 0;
    virtual void Description(const std::wstring& description) = 0;
    virtual std::wstring Description() const = 0;
    // The row id; 0 for an element that was never stored.
    virtual void Id(std::uint64_t id) = 0;
    virtual std::uint64_t Id() const = 0;
    // The user who listed the sender, kept by Add and left as it is by Update; 0 (root) for an element listed
    // before the list kept its owners.
    virtual void Owner(std::uint32_t owner) = 0;
    virtual std::uint32_t Owner() const = 0;
};

}  // namespace CorvaneEmailProtection
