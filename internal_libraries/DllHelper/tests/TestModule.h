#pragma once

#include "DllHelper/DllObject.h"

// What the test module hands across its border: parameters the caller fills, and the director made from them.
class CORVANE_VISIBLE ITestParameters : public DllHelper::IDllObject {
  public:
    virtual void Value(int value) = 0;
    virtual int Value() const = 0;
};

class CORVANE_VISIBLE ITestDirector : public DllHelper::IDllObject {
  public:
    // The parameters' value when the director was made.
    virtual int Value() const = 0;
};
