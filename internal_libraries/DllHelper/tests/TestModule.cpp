/*
 * Acts as a small feature module: CreateParameters hands out parameters, the caller may set their
 * value, and CreateDirector copies that value into a new director. Two statics serve the tests,
 * one counting calls and one making CreateParameters return nothing.
 */
#include "TestModule.h"
#include "CorvaneCommon/Visibility.h"

namespace {

int parametersMade = 0;
bool parametersMissing = false;

class TestParametersImpl : public ITestParameters {
  public:
    void Value(int value) override { value_ = value; }
    int Value() const override { return value_; }

  private:
    int value_ = -1;
};

class TestDirectorImpl : public ITestDirector {
  public:
    explicit TestDirectorImpl(const boost::intrusive_ptr<ITestParameters>& parameters) : value_(parameters->Value()) {}
    int Value() const override { return value_; }

  private:
    int value_;
};

}  // namespace

CORVANE_EXPORT boost::intrusive_ptr<ITestParameters> CreateParameters() {
    // Counted before the switch is looked at, so a call that returns nothing counts too.
    ++parametersMade;
    if (parametersMissing) return nullptr;
    return DllHelper::Create<TestParametersImpl>();
}

// The incomplete build of the module lacks this entry point.
#if !defined(CORVANE_TEST_MODULE_WITHOUT_CREATE_DIRECTOR)
CORVANE_EXPORT boost::intrusive_ptr<ITestDirector> CreateDirector(boost::intrusive_ptr<ITestParameters> parameters) {
    return DllHelper::Create<TestDirectorImpl>(parameters);
}
#endif

CORVANE_EXPORT int ParametersMade() { return parametersMade; }
CORVANE_EXPORT void ParametersMissing(bool missing) { parametersMissing = missing; }
