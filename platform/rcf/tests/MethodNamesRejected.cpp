// Names of methods that must not compile (the ctest entry rcf_method_names_rejected compiles each case).
#include "TestInterfaces.h"

namespace RcfTest {

#if REJECTED_CASE == 0
constexpr int named = ITest::Method::Add::id + ITest::Method::Label::Of<std::wstring()>::id;
#elif REJECTED_CASE == 1  // "Subtract"
// No method of that name.
constexpr int named = ITest::Method::Subtract::id;
#elif REJECTED_CASE == 2  // "is not a member of"
// A name of a setter and its getter, used as one method.
constexpr int named = ITest::Method::Label::id;
#elif REJECTED_CASE == 3  // "no method of this name has that signature"
constexpr int named = ITest::Method::Label::Of<int()>::id;
#elif REJECTED_CASE == 4  // "the interface declares no method with this id"
constexpr int named = RCF::MethodWithId<ITest, 99>::id;
#elif REJECTED_CASE == 5  // "Event"
// A callback is not a method of the interface it calls back for.
constexpr int named = ITest::Method::Event::id;
#endif

}  // namespace RcfTest
