// The stub table test over one interface: every stub the desktop declares for it, called against the fake service.
// Three test files instantiate it, each for its share of the rows of the kernel's interface table (Part<N>): in one
// file the table was the longest compile of the build.

#pragma once

#include "FakeService/FakeService.h"
#include "FakeService/InterfaceList.h"
#include "SF/Archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <unistd.h>

namespace StubTableTests {

using namespace CorvaneServiceKernel;
using FakeService::Record;

// Matches std::vector with whatever element type and allocator; Sample uses it to choose a branch
// at compile time.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
// Matches std::map alone. Another associative container would fall through to the default value in
// Sample.
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

// A value of T that differs between variants 0 and 1 wherever the type lets it (records stay default, but a list
// of them differs in length).
template <class T>
T Sample(int variant) {
    // bool must come before the arithmetic branch, because it is an arithmetic type too: 7 and 42
    // would both convert to true and the variants would no longer differ.
    if constexpr (std::is_same_v<T, bool>) {
        return variant == 0;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(variant);
    } else if constexpr (std::is_arithmetic_v<T>) {
        // Gives 7 for variant 0 and 42 for variant 1, both small enough for a signed 8-bit type.
        return static_cast<T>(7 + variant * 35);
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        // The non-ASCII letter makes the sent text depend on wide characters surviving the trip.
        return variant == 0 ? L"sent \u00e9" : L"returned";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return variant == 0 ? "sent" : "returned";
    } else if constexpr (IsVector<T>::value) {
        // The parentheses select the count-and-value constructor. For std::vector<std::uint32_t>
        // the variants are {7} and {42, 42}.
        return T(static_cast<std::size_t>(1 + variant), Sample<typename T::value_type>(variant));
    } else if constexpr (IsMap<T>::value) {
        T map;
        map.emplace(Sample<typename T::key_type>(variant), Sample<typename T::mapped_type>(variant));
        return map;
    } else {
        return T();
    }
}

// The bytes values travel as: equal bytes, equal values.
template <class... T>
std::string Bytes(const std::tuple<T...>& values) {
    // Serialising lets the tests compare records without needing operator== for them. The comma
    // fold writes the values from left to right, so equal tuples are written in the same order.
    std::string bytes;
    SF::Archive out(bytes);
    std::apply([&](const auto&... value) { ((void)(out & value), ...); }, values);
    return bytes;
}

// Ask this with the declared parameter type: std::decay_t removes the reference that marks an
// out-argument.
template <class P>
constexpr bool IsOut = RCF::Detail::IsOutArgument<P>;

// The signature pointer serves only to deduce R and P; callers pass null and it is not
// dereferenced. std::get yields lvalues of the caller's tuple, so whatever the call writes to an
// out-argument lands in values.
template <class R, class... P, class Values, std::size_t... N>
R CallById(RCF::Detail::Signature<R, P...>*, RCF::ClientStub& stub, int id, Values& values, std::index_sequence<N...>) {
    return RCF::Detail::ClientCall<void>::template Call<R, P...>(stub, id, RCF::CallOptions(), std::get<N>(values)...);
}

// Keeps the out-arguments and drops the rest: each parameter becomes a tuple of one or an empty
// tuple, and tuple_cat joins them. For (std::int32_t, AvcEngineExploit&) a tuple holding just the
// AvcEngineExploit remains.
template <class R, class... P>
auto OutArguments(RCF::Detail::Signature<R, P...>*, const std::tuple<std::decay_t<P>...>& values) {
    return std::apply(
        [](const auto&... value) {
            return std::tuple_cat(std::conditional_t<IsOut<P>, std::tuple<std::decay_t<P>>, std::tuple<>>([&] {
                if constexpr (IsOut<P>)
                    return std::tuple<std::decay_t<P>>(value);
                else
                    return std::tuple<>();
            }())...);
        },
        values);
}

template <class Data>
class StubTableTest : public ::testing::Test {
  protected:
    typedef typename Data::Interface I;
    typedef typename I::RcfClientT Client;

    template <int Id>
    using Traits = FakeService::Detail::MethodTraits<I, Id>;
    template <int Id>
    using SignaturePointer = decltype(Client::rcfSignature(RCF::Detail::MethodId<Id>()));

    template <int Id>
    typename Traits<Id>::Values Sent() {
        // The default-constructed tuple supplies only the types; each element is replaced by its
        // variant 0 sample.
        typename Traits<Id>::Values values = std::apply(
            [](const auto&... value) { return std::make_tuple(Sample<std::decay_t<decltype(value)>>(0)...); },
            typename Traits<Id>::Values());
        // Id 0 carries this process's own id in place of the sample 7. The if constexpr keeps
        // std::get<0> from being compiled for methods without arguments.
        if constexpr (Id == 0) std::get<0>(values) = static_cast<std::uint32_t>(::getpid());
        return values;
    }

    template <int Id>
    void Script() {
        if constexpr (Client::rcfDeclared(RCF::Detail::MethodId<Id>())) {
            typedef typename Traits<Id>::Result R;
            // The handler overwrites all its values with variant 1, in-arguments included, and
            // returns variant 1 as well, so what comes back can be told from what was sent.
            fake_.template On<RCF::MethodWithId<I, Id>>([](auto&... values) -> R {
                ((values = Sample<std::decay_t<decltype(values)>>(1)), ...);
                if constexpr (!std::is_void_v<R>) return Sample<R>(1);
            });
        }
    }

    template <int Id>
    void CallAndCheck(Client& client) {
        if constexpr (Client::rcfDeclared(RCF::Detail::MethodId<Id>())) {
            typedef typename Traits<Id>::Result R;
            const std::string method = std::string(I::getInterfaceName()) + " " + std::to_string(Id) + " " +
                                       Client::rcfMethodName(RCF::Detail::MethodId<Id>());
            const typename Traits<Id>::Values sent = Sent<Id>();
            typename Traits<Id>::Values values = sent;
            // Drops the records of earlier ids, so that exactly one is expected after the call.
            fake_.ClearRecords();
            // A void result cannot be stored in a variable, hence the two branches around the same
            // call.
            if constexpr (std::is_void_v<R>) {
                CallById(static_cast<SignaturePointer<Id>>(nullptr), client.getClientStub(), Id, values,
                         std::make_index_sequence<std::tuple_size_v<typename Traits<Id>::Values>>());
            } else {
                const R result =
                    CallById(static_cast<SignaturePointer<Id>>(nullptr), client.getClientStub(), Id, values,
                             std::make_index_sequence<std::tuple_size_v<typename Traits<Id>::Values>>());
                EXPECT_EQ(Bytes(std::make_tuple(result)), Bytes(std::make_tuple(Sample<R>(1)))) << method;
            }
            const std::vector<Record> records = fake_.Records();
            // Stops before records[0] is read if there is none. ASSERT leaves only this function,
            // so the remaining ids are still checked.
            ASSERT_EQ(records.size(), 1u) << method;
            EXPECT_TRUE(records[0].template Is<I>(Id)) << method;
            EXPECT_EQ(Bytes(FakeService::FakeService::Arguments<RCF::MethodWithId<I, Id>>(records[0])), Bytes(sent))
                << method;
            // Out-arguments come back with what the service left in them; in-arguments stay the caller's.
            const auto expectedOut = OutArguments(
                static_cast<SignaturePointer<Id>>(nullptr),
                std::apply(
                    [](const auto&... value) { return std::make_tuple(Sample<std::decay_t<decltype(value)>>(1)...); },
                    sent));
            // A std::uint32_t& that went out as 7 must have come back as 42.
            EXPECT_EQ(Bytes(OutArguments(static_cast<SignaturePointer<Id>>(nullptr), values)), Bytes(expectedOut))
                << method;

            // A remote error: caught as RCF::RemoteException with the service's text, out-arguments untouched.
            fake_.template Fail<I>(Id, RCF::RcfError_FeatureNotAvailable, "scripted for " + method);
            // The successful call left variant 1 in the out-arguments; without this reset the last
            // comparison would fail.
            values = sent;
            try {
                CallById(static_cast<SignaturePointer<Id>>(nullptr), client.getClientStub(), Id, values,
                         std::make_index_sequence<std::tuple_size_v<typename Traits<Id>::Values>>());
                // Reached only if the call returned normally, since the scripted failure has to
                // arrive as an exception.
                ADD_FAILURE() << method << " did not fail";
            } catch (const RCF::RemoteException& e) {
                EXPECT_EQ(e.getErrorId(), RCF::RcfError_FeatureNotAvailable) << method;
                EXPECT_THAT(e.getErrorString(), ::testing::HasSubstr("scripted for " + method));
            } catch (const RCF::Exception& e) {
                // RemoteException derives from Exception and so is caught first; what arrives here
                // failed without an answer from the service.
                ADD_FAILURE() << method << " failed without a remote error: " << e.getErrorString();
            }
            EXPECT_EQ(Bytes(values), Bytes(sent)) << method;
        }
    }

    // Handlers are in place before the client exists. One client then serves the ids in ascending
    // order, so each declared id after the first also shows that the client still works after a
    // remote error.
    template <std::size_t... Id>
    void CheckAll(std::index_sequence<Id...>) {
        (Script<static_cast<int>(Id)>(), ...);
        Client client(RCF::Win32NamedPipeEndpoint(PipeName<I>()));
        (CallAndCheck<static_cast<int>(Id)>(client), ...);
    }

    FakeService::FakeService fake_;
};

TYPED_TEST_SUITE_P(StubTableTest);

// The sequence runs from 0 to MaxMethodId inclusive; ids without a declaration compile to empty
// bodies. The fixture is a dependent base, so CheckAll needs this->.
TYPED_TEST_P(StubTableTest, EveryStubCarriesItsIdArgumentsResultAndErrors) {
    this->CheckAll(std::make_index_sequence<RCF::Detail::MaxMethodId + 1>());
}

// Each TYPED_TEST_P of the suite must be listed here, ahead of the instantiations in the files
// that include this header.
REGISTER_TYPED_TEST_SUITE_P(StubTableTest, EveryStubCarriesItsIdArgumentsResultAndErrors);

// Apply wants a template to run over the rows; this one passes each row's data type on unchanged.
template <class Data>
using Itself = Data;
// The rows of the interface table that test file `Part` of the three instantiates the test for.
template <std::size_t Part>
using InterfacesOfPart =
    typename FakeService::Apply<::testing::Types, Itself,
                                typename FakeService::PartOf<Part, 3, FakeService::InterfaceData>::Type>::Type;

}  // namespace StubTableTests
