/*
 * Makes reference-counted test objects and counts their destructions in a static, so that a caller
 * can tell when the last reference went.
 */
#include "TestObject.h"

namespace {

int destroyed = 0;

class TestObjectImpl : public ITestObject {
  public:
    explicit TestObjectImpl(int value) : value_(value) {}
    ~TestObjectImpl() override { ++destroyed; }
    int Value() const override { return value_; }

  private:
    int value_;
};

}  // namespace

CORVANE_EXPORT boost::intrusive_ptr<ITestObject> CreateTestObject(int value) {
    return DllHelper::Create<TestObjectImpl>(value);
}

CORVANE_EXPORT int DestroyedObjects() { return destroyed; }
