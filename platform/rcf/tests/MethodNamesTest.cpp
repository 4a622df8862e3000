#include "TestInterfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace RcfTest {

// Something else takes counter values between the declarations of two methods, and a name comes back after
// another: the chain of names bridges the one and keeps the family of the other.
RCF_BEGIN(IGapped, "IGapped")
RCF_METHOD_V1(0, Store, std::int32_t)
static constexpr int gapOne = __COUNTER__;
static constexpr int gapTwo = __COUNTER__;
RCF_METHOD_R0(1, std::int32_t, Other)
RCF_METHOD_R0(2, std::int32_t, Store)
RCF_END(IGapped)

namespace {

using RCF::Detail::DeclaredMethod;
using RCF::Detail::MethodList;
using RCF::Detail::Signature;

template <class M, class = void>
constexpr bool HasId = false;
template <class M>
constexpr bool HasId<M, std::void_t<decltype(M::id)>> = true;

template <class I, int Id>
using Declared = DeclaredMethod<typename I::RcfClientT, Id>;

TEST(MethodNamesTest, ANameOfOneMethodCarriesItsIdSignatureAndInterface) {
    using Add = ITest::Method::Add;
    static_assert(Add::id == 1);
    static_assert(std::is_same_v<Add::Interface, ITest>);
    static_assert(std::is_same_v<Add::Signature, Signature<std::int32_t, std::int32_t, std::int32_t>>);
    static_assert(std::is_same_v<Add::Result, std::int32_t>);
    static_assert(std::is_same_v<ITest::Method::QueryItems::Signature,
                                 Signature<void, std::uint64_t, std::uint64_t, std::vector<Item>&>>);
    static_assert(ITest::Method::Join8::id == 15 && ITest::Method::Block::id == 11);
    // The same method as the walk over every id reaches.
    static_assert(std::is_base_of_v<RCF::MethodWithId<ITest, 1>, Add>);
    // A callback is named through its signal interface, whose ids are its own.
    static_assert(ITestSignal::Method::Event::id == 0 &&
                  std::is_same_v<ITestSignal::Method::Event::Interface, ITestSignal>);
    EXPECT_EQ(std::string(Add::name()), "Add");
    EXPECT_EQ(std::string(ITest::Method::Identify::name()), "Identify");
    // The interface's name, which travels, is the declared one.
    EXPECT_EQ(std::string(ITest::getInterfaceName()), "ITest");
    EXPECT_EQ(std::string(IGapped::getInterfaceName()), "IGapped");
}

TEST(MethodNamesTest, ANameOfSeveralMethodsHasNoIdAndPicksOneBySignature) {
    // A setter and its getter.
    static_assert(!HasId<ITest::Method::Label>);
    static_assert(std::is_same_v<ITest::Method::Label::Methods, MethodList<Declared<ITest, 6>, Declared<ITest, 7>>>);
    static_assert(ITest::Method::Label::Of<void(const std::wstring&)>::id == 6);
    static_assert(ITest::Method::Label::Of<std::wstring()>::id == 7);
    // Overloads told apart by an out-argument's type.
    static_assert(ITest::Method::QueryItem::Of<bool(std::int32_t, Item&)>::id == 4);
    static_assert(ITest::Method::QueryItem::Of<bool(std::int32_t, std::wstring&)>::id == 5);
    // Of on a name of one method is that method.
    static_assert(ITest::Method::Echo::Of<std::wstring(const std::wstring&)>::id == 2);
    SUCCEED();
}

TEST(MethodNamesTest, CounterValuesTakenBetweenDeclarationsLoseNoName) {
    static_assert(RcfClient<IGapped>::gapTwo == RcfClient<IGapped>::gapOne + 1);
    static_assert(IGapped::Method::Other::id == 1);
    static_assert(!HasId<IGapped::Method::Store>);
    static_assert(IGapped::Method::Store::Of<void(std::int32_t)>::id == 0);
    static_assert(IGapped::Method::Store::Of<std::int32_t()>::id == 2);
    SUCCEED();
}

}  // namespace
}  // namespace RcfTest
