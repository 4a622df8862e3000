#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>
#include <string>

namespace CorvaneIncompatibles {

// One installed product that conflicts with the suite, as the detection library described it. Never changes.
class CORVANE_VISIBLE IIncompatible : public DllHelper::IDllObject {
  public:
    // The product's name; programs show it first.
    virtual std::wstring Text1() const = 0;
    // A second text; programs show it after the name.
    virtual std::wstring Text2() const = 0;
    // A third text, carried for the record; no program shows it.
    virtual std::wstring Text3() const = 0;
    // A number, carried for the record.
    virtual std::int32_t Number() const = 0;
};

}  // namespace CorvaneIncompatibles
