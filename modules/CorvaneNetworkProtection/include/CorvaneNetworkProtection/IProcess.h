#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <string>

namespace CorvaneNetworkProtection {

// The program a rule is for.
class CORVANE_VISIBLE IProcess : public DllHelper::IDllObject {
  public:
    // Full path of the program's file; empty when the rule names no program.
    virtual std::wstring Path() = 0;
    virtual void Path(const std::wstring& path) = 0;
};

}  // namespace CorvaneNetworkProtection
