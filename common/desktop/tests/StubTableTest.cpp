// Every stub the desktop declares, called against the fake service: what the fake records is what was sent, the
// result and the out-arguments come back, and a remote error arrives as such and changes nothing of the caller's.

#include "FakeService/FakeService.h"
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

namespace {

using namespace CorvaneServiceKernel;
using FakeService::Record;

// The declarations the desktop calls, row by row as the service's method tables give them: id, name, result and
// arguments (a trailing & is an out-argument). A declaration that differs fails to compile here.
constexpr bool SameText(const char* a, const char* b) { return *a == *b && (*a == '\0' || SameText(a + 1, b + 1)); }

#define CORVANE_EXPECT_METHOD(I, id, Name, ...)                                                      \
    static_assert(SameText(I::RcfClientT::rcfMethodName(RCF::Detail::MethodId<id>()), #Name),        \
                  #I " method " #id " is not " #Name);                                               \
    static_assert(std::is_same_v<decltype(I::RcfClientT::rcfSignature(RCF::Detail::MethodId<id>())), \
                                 RCF::Detail::Signature<__VA_ARGS__>*>,                              \
                  #I " method " #id " " #Name " has other types")

typedef std::uint32_t u32;
typedef std::uint64_t u64;
typedef const std::wstring& WText;

CORVANE_EXPECT_METHOD(IRpcPinCode, 0, Identify, void, u32, WText);
CORVANE_EXPECT_METHOD(IRpcPinCode, 1, Initialized, bool);
CORVANE_EXPECT_METHOD(IRpcPinCode, 2, EnterPinCode, void, WText);
CORVANE_EXPECT_METHOD(IRpcPinCode, 3, ForcePinCode, void, WText);
CORVANE_EXPECT_METHOD(IRpcPinCode, 4, ResetEnteredPin, void);
CORVANE_EXPECT_METHOD(IRpcPinCode, 5, Cancel, void);
CORVANE_EXPECT_METHOD(IRpcPinCode, 6, Enable, void, bool);
CORVANE_EXPECT_METHOD(IRpcPinCode, 7, EnableWithoutPinRequest, void, bool);
CORVANE_EXPECT_METHOD(IRpcPinCode, 8, Enabled, bool);
CORVANE_EXPECT_METHOD(IRpcPinCode, 9, RetrievalEmailWithoutPinRequest, void, WText);
CORVANE_EXPECT_METHOD(IRpcPinCode, 10, RetrievalEmail, void, WText);
CORVANE_EXPECT_METHOD(IRpcPinCode, 11, RetrievalEmail, std::wstring);
CORVANE_EXPECT_METHOD(IRpcPinCode, 12, SetPinWithoutPinRequest, void, WText);
CORVANE_EXPECT_METHOD(IRpcPinCode, 13, CurrentPinCode, void, WText);
CORVANE_EXPECT_METHOD(IRpcPinCode, 14, CurrentPinCode, std::wstring);
CORVANE_EXPECT_METHOD(IRpcPinCode, 15, PinCodeConfirmed, bool);
CORVANE_EXPECT_METHOD(IRpcPinCode, 16, PinCodeExists, bool);
CORVANE_EXPECT_METHOD(IRpcPinCode, 17, PinSetupCompleted, bool);
CORVANE_EXPECT_METHOD(IRpcPinCode, 18, PinSetupCompleted, void, bool);
CORVANE_EXPECT_METHOD(IRpcPinCode, 19, Reject, void);
CORVANE_EXPECT_METHOD(IRpcPinCode, 20, SendPinCode, void, const std::string&, WText, WText, std::int32_t);
CORVANE_EXPECT_METHOD(IRpcPinCode, 21, RequestPinCodeSetup, void);

CORVANE_EXPECT_METHOD(IRpcRealTimeProtectionHistory, 5, QueryObject, bool, std::int32_t,
                      CorvaneRealTimeProtectionHistory::RTPInfectedObject&);
CORVANE_EXPECT_METHOD(IRpcRealTimeProtectionHistory, 6, QueryObject, bool, std::int32_t,
                      CorvaneRealTimeProtectionHistory::AvcEngineExploit&);
CORVANE_EXPECT_METHOD(IRpcRealTimeProtectionHistory, 7, QueryObject, bool, std::int32_t,
                      CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess&);

CORVANE_EXPECT_METHOD(IRpcAvcEngine, 1, Initialized, bool);
CORVANE_EXPECT_METHOD(IRpcAvcEngine, 2, Installed, bool);
CORVANE_EXPECT_METHOD(IRpcAvcEngine, 3, Enable, void, bool);
CORVANE_EXPECT_METHOD(IRpcAvcEngine, 4, Enabled, bool);

// The shared bodies of the four protection interfaces.
#define CORVANE_EXPECT_PROTECTION(I)                         \
    CORVANE_EXPECT_METHOD(I, 0, Identify, void, u32, WText); \
    CORVANE_EXPECT_METHOD(I, 1, Installed, bool);            \
    CORVANE_EXPECT_METHOD(I, 2, Initialized, bool);          \
    CORVANE_EXPECT_METHOD(I, 3, Enable, void, bool);         \
    CORVANE_EXPECT_METHOD(I, 4, Enabled, bool)
CORVANE_EXPECT_PROTECTION(IRpcRealTimeProtection);
CORVANE_EXPECT_PROTECTION(IRpcNetworkProtection);
CORVANE_EXPECT_PROTECTION(IRpcEmailProtection);
CORVANE_EXPECT_PROTECTION(IRpcWebProtection);

CORVANE_EXPECT_METHOD(IRpcNotificationCenter, 1, Actual, bool, NotificationType::Enum);
CORVANE_EXPECT_METHOD(IRpcNotificationCenter, 2, Action, void, NotificationType::Enum, NotificationAction::Enum);
CORVANE_EXPECT_METHOD(IRpcNotificationCenter, 3, Postponed, bool, NotificationType::Enum);
CORVANE_EXPECT_METHOD(IRpcNotificationCenter, 4, Ignored, bool, NotificationType::Enum);
CORVANE_EXPECT_METHOD(IRpcNotificationCenter, 5, Dismissed, bool, NotificationType::Enum);
CORVANE_EXPECT_METHOD(IRpcNotificationCenter, 6, ActualNotificationsCountIncludePostponed, u64);
CORVANE_EXPECT_METHOD(IRpcNotificationCenter, 7, ActualNotificationsCount, u64);
CORVANE_EXPECT_METHOD(IRpcNotificationCenter, 8, ProtectionStatus, ProtectionStatus::Enum);

CORVANE_EXPECT_METHOD(IRpcApplication, 1, Start, void);
CORVANE_EXPECT_METHOD(IRpcApplication, 3, SetLocale, void, u64);
CORVANE_EXPECT_METHOD(IRpcApplication, 4, Restore, void, WText);
CORVANE_EXPECT_METHOD(IRpcApplication, 7, ShowLightbox, void, Lightbox::Enum, bool);
CORVANE_EXPECT_METHOD(IRpcScanner, 1, Initialized, bool);
CORVANE_EXPECT_METHOD(IRpcWebProtection, 27, AntiPhishingInitialized, bool);
CORVANE_EXPECT_METHOD(IRpcQuarantine, 2, TotalRecordsCount, void);
CORVANE_EXPECT_METHOD(IRpcIncompatibles, 1, GetIncompatibles, void, std::vector<Incompatible>&);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

// A value of T that differs between variants 0 and 1 wherever the type lets it (records stay default, but a list
// of them differs in length).
template <class T>
T Sample(int variant) {
    if constexpr (std::is_same_v<T, bool>) {
        return variant == 0;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(variant);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return static_cast<T>(7 + variant * 35);
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        return variant == 0 ? L"sent \u00e9" : L"returned";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return variant == 0 ? "sent" : "returned";
    } else if constexpr (IsVector<T>::value) {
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
    std::string bytes;
    SF::Archive out(bytes);
    std::apply([&](const auto&... value) { ((void)(out & value), ...); }, values);
    return bytes;
}

template <class P>
constexpr bool IsOut = RCF::Detail::IsOutArgument<P>;

template <class R, class... P, class Values, std::size_t... N>
R CallById(RCF::Detail::Signature<R, P...>*, RCF::ClientStub& stub, int id, Values& values, std::index_sequence<N...>) {
    return RCF::Detail::ClientCall<void>::template Call<R, P...>(stub, id, RCF::CallOptions(), std::get<N>(values)...);
}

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
        typename Traits<Id>::Values values = std::apply(
            [](const auto&... value) { return std::make_tuple(Sample<std::decay_t<decltype(value)>>(0)...); },
            typename Traits<Id>::Values());
        if constexpr (Id == 0) std::get<0>(values) = static_cast<std::uint32_t>(::getpid());
        return values;
    }

    template <int Id>
    void Script() {
        if constexpr (Client::rcfDeclared(RCF::Detail::MethodId<Id>())) {
            typedef typename Traits<Id>::Result R;
            fake_.template On<I, Id>([](auto&... values) -> R {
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
            fake_.ClearRecords();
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
            ASSERT_EQ(records.size(), 1u) << method;
            EXPECT_TRUE(records[0].template Is<I>(Id)) << method;
            EXPECT_EQ(Bytes(FakeService::FakeService::Arguments<I, Id>(records[0])), Bytes(sent)) << method;
            // Out-arguments come back with what the service left in them; in-arguments stay the caller's.
            const auto expectedOut = OutArguments(
                static_cast<SignaturePointer<Id>>(nullptr),
                std::apply(
                    [](const auto&... value) { return std::make_tuple(Sample<std::decay_t<decltype(value)>>(1)...); },
                    sent));
            EXPECT_EQ(Bytes(OutArguments(static_cast<SignaturePointer<Id>>(nullptr), values)), Bytes(expectedOut))
                << method;

            // A remote error: caught as RCF::RemoteException with the service's text, out-arguments untouched.
            fake_.template Fail<I>(Id, RCF::RcfError_FeatureNotAvailable, "scripted for " + method);
            values = sent;
            try {
                CallById(static_cast<SignaturePointer<Id>>(nullptr), client.getClientStub(), Id, values,
                         std::make_index_sequence<std::tuple_size_v<typename Traits<Id>::Values>>());
                ADD_FAILURE() << method << " did not fail";
            } catch (const RCF::RemoteException& e) {
                EXPECT_EQ(e.getErrorId(), RCF::RcfError_FeatureNotAvailable) << method;
                EXPECT_THAT(e.getErrorString(), ::testing::HasSubstr("scripted for " + method));
            } catch (const RCF::Exception& e) {
                ADD_FAILURE() << method << " failed without a remote error: " << e.getErrorString();
            }
            EXPECT_EQ(Bytes(values), Bytes(sent)) << method;
        }
    }

    template <std::size_t... Id>
    void CheckAll(std::index_sequence<Id...>) {
        (Script<static_cast<int>(Id)>(), ...);
        Client client(RCF::Win32NamedPipeEndpoint(PipeName<I>()));
        (CallAndCheck<static_cast<int>(Id)>(client), ...);
    }

    FakeService::FakeService fake_;
};

typedef ::testing::Types<RpcApplicationData, RpcApplicationUpdaterData, RpcAvcEngineData, RpcDefinitionsUpdaterData,
                         RpcDefinitionsUpdaterSchedulerData, RpcEmailProtectionData, RpcFeedbackData, RpcGamingModeData,
                         RpcHalvenetData, RpcIgnoreListData, RpcIncompatiblesData, RpcNetworkProtectionData,
                         RpcNoticeData, RpcNotificationCenterData, RpcPinCodeData, RpcPromoData, RpcQuarantineData,
                         RpcRealTimeProtectionData, RpcRealTimeProtectionHistoryData, RpcResetData, RpcScannerData,
                         RpcScannerHistoryData, RpcScannerSchedulerData, RpcTimeData, RpcWebProtectionData>
    Interfaces;
TYPED_TEST_SUITE(StubTableTest, Interfaces);

TYPED_TEST(StubTableTest, EveryStubCarriesItsIdArgumentsResultAndErrors) {
    this->CheckAll(std::make_index_sequence<RCF::Detail::MaxMethodId + 1>());
}

// The stubs a page calls by name where one name stands for several ids.
class NamedStubTest : public ::testing::Test {
  protected:
    template <class I>
    typename I::RcfClientT Client() {
        return typename I::RcfClientT(RCF::Win32NamedPipeEndpoint(PipeName<I>()));
    }
    std::vector<std::pair<std::string, std::int32_t>> Calls() {
        std::vector<std::pair<std::string, std::int32_t>> calls;
        for (const Record& record : fake_.Records()) calls.emplace_back(record.interfaceName, record.methodId);
        return calls;
    }
    FakeService::FakeService fake_;
};

TEST_F(NamedStubTest, OverloadsAndSharedNamesReachTheirOwnIds) {
    fake_.Reply<IRpcPinCode, 17>(true);
    auto pin = Client<IRpcPinCode>();
    EXPECT_TRUE(pin.PinSetupCompleted());
    pin.PinSetupCompleted(false);

    auto history = Client<IRpcRealTimeProtectionHistory>();
    CorvaneRealTimeProtectionHistory::RTPInfectedObject infected;
    CorvaneRealTimeProtectionHistory::AvcEngineExploit exploit;
    CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess process;
    history.QueryObject(1, infected);
    history.QueryObject(2, exploit);
    history.QueryObject(3, process);

    auto web = Client<IRpcWebProtection>();
    auto realTime = Client<IRpcRealTimeProtection>();
    (void)web.Enabled();
    (void)realTime.Enabled();

    typedef std::pair<std::string, std::int32_t> Call;
    EXPECT_EQ(Calls(), (std::vector<Call>{{"IRpcPinCode", 17},
                                          {"IRpcPinCode", 18},
                                          {"IRpcRealTimeProtectionHistory", 5},
                                          {"IRpcRealTimeProtectionHistory", 6},
                                          {"IRpcRealTimeProtectionHistory", 7},
                                          {"IRpcWebProtection", 4},
                                          {"IRpcRealTimeProtection", 4}}));
    EXPECT_FALSE(std::get<0>(FakeService::FakeService::Arguments<IRpcPinCode, 18>(fake_.Records()[1])));
}

}  // namespace
