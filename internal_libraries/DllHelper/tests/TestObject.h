#pragma once

#include "DllHelper/DllObject.h"

// What the test library hands across its border.
class CORVANE_VISIBLE ITestObject : public DllHelper::IDllObject {
  public:
    virtual int Value() const = 0;
};
