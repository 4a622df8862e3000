// Every stub the desktop declares, called against the fake service: what the fake records is what was sent, the
// result and the out-arguments come back, and a remote error arrives as such and changes nothing of the caller's.

#include "StubTableTestSupport.h"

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

// Compares one declaration at compile time, first the name and then the exact signature. The
// variadic part holds the result type followed by the argument types, so "0, Identify, void, u32,
// WText" must match Signature<void, std::uint32_t, const std::wstring&>. rcfSignature stands only
// inside decltype and is never run, while rcfMethodName must be usable in a constant expression.
// The closing semicolon comes from the place of use.
#define CORVANE_EXPECT_METHOD(I, id, Name, ...)                                                      \
    static_assert(SameText(I::RcfClientT::rcfMethodName(RCF::Detail::MethodId<id>()), #Name),        \
                  #I " method " #id " is not " #Name);                                               \
    static_assert(std::is_same_v<decltype(I::RcfClientT::rcfSignature(RCF::Detail::MethodId<id>())), \
                                 RCF::Detail::Signature<__VA_ARGS__>*>,                              \
                  #I " method " #id " " #Name " has other types")

typedef std::uint32_t u32;
typedef std::uint64_t u64;
// The reference belongs to the compared type: a stub that took the text by value would fail the
// signature check.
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
// Ids 10 and 11 share a name, as do 13 with 14 and 17 with 18. The name check alone would pass if
// such a pair were swapped; the signature check tells the setter from the getter.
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
CORVANE_EXPECT_METHOD(IRpcPinCode, 22, LockOutSeconds, std::uint32_t);

// The three QueryObject ids differ in the type of their out-argument alone, so the signature check
// is what ties each record type to its id.
CORVANE_EXPECT_METHOD(IRpcRealTimeProtectionHistory, 5, QueryObject, bool, std::int32_t,
                      CorvaneRealTimeProtectionHistory::RTPInfectedObject&);
CORVANE_EXPECT_METHOD(IRpcRealTimeProtectionHistory, 6, QueryObject, bool, std::int32_t,
                      CorvaneRealTimeProtectionHistory::AvcEngineExploit&);
CORVANE_EXPECT_METHOD(IRpcRealTimeProtectionHistory, 7, QueryObject, bool, std::int32_t,
                      CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess&);

// Initialized is 1 and Installed is 2 here, the reverse of the four protection interfaces below.
// Both return bool without arguments, so only the name check notices if the two orders are mixed
// up.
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
// ProtectionStatus is both the method's name and the scope of its result enum; the macro turns the
// first into text and uses the second as a type.
CORVANE_EXPECT_METHOD(IRpcNotificationCenter, 8, ProtectionStatus, ProtectionStatus::Enum);

// Ids are given explicitly and may leave gaps; these lines compare nothing for an id that is not
// listed.
CORVANE_EXPECT_METHOD(IRpcApplication, 1, Start, void);
CORVANE_EXPECT_METHOD(IRpcApplication, 3, SetLocale, void, u64);
CORVANE_EXPECT_METHOD(IRpcApplication, 4, Restore, void, WText);
CORVANE_EXPECT_METHOD(IRpcApplication, 7, ShowLightbox, void, Lightbox::Enum, bool);
CORVANE_EXPECT_METHOD(IRpcApplication, 8, CallerIsAdministrator, bool);
CORVANE_EXPECT_METHOD(IRpcScanner, 1, Initialized, bool);
CORVANE_EXPECT_METHOD(IRpcWebProtection, 27, AntiPhishingInitialized, bool);
// The result is void despite the name: the call itself hands no number back to its caller.
CORVANE_EXPECT_METHOD(IRpcQuarantine, 2, TotalRecordsCount, void);
CORVANE_EXPECT_METHOD(IRpcIncompatibles, 1, GetIncompatibles, void, std::vector<Incompatible>&);

}  // namespace

namespace StubTableTests {

// The prefix has to differ from that of every other instantiation of this suite linked into the
// same program, since it becomes part of the test names.
INSTANTIATE_TYPED_TEST_SUITE_P(Part0, StubTableTest, InterfacesOfPart<0>);

}  // namespace StubTableTests

namespace {

// The stubs a page calls by name where one name stands for several ids.
class NamedStubTest : public ::testing::Test {
  protected:
    // The interface chooses both the stub class and the pipe, so a client cannot be paired with
    // another interface's pipe by mistake.
    template <class I>
    typename I::RcfClientT Client() {
        return typename I::RcfClientT(RCF::Win32NamedPipeEndpoint(PipeName<I>()));
    }
    // Reduces the records to interface name and method id, in the order the fake holds them, so
    // that a test can compare a whole run of calls at once.
    std::vector<std::pair<std::string, std::int32_t>> Calls() {
        std::vector<std::pair<std::string, std::int32_t>> calls;
        for (const Record& record : fake_.Records()) calls.emplace_back(record.interfaceName, record.methodId);
        return calls;
    }
    // GoogleTest builds a new fixture for each test, so records and scripted replies do not carry
    // over. The clients are locals of the test body and are gone before this member is destroyed.
    FakeService::FakeService fake_;
};

TEST_F(NamedStubTest, OverloadsAndSharedNamesReachTheirOwnIds) {
    // The scripted answer is true so that it cannot be confused with a bool that was merely left
    // at its zero value.
    fake_.Reply<IRpcPinCode::Method::PinSetupCompleted>(true);
    auto pin = Client<IRpcPinCode>();
    // Overload resolution picks the id: without an argument this is the getter, 17, and with a
    // bool it is the setter, 18.
    EXPECT_TRUE(pin.PinSetupCompleted());
    pin.PinSetupCompleted(false);

    auto history = Client<IRpcRealTimeProtectionHistory>();
    CorvaneRealTimeProtectionHistory::RTPInfectedObject infected;
    CorvaneRealTimeProtectionHistory::AvcEngineExploit exploit;
    CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess process;
    // The static type of the second argument selects id 5, 6 or 7. The results are not looked at,
    // because only the ids reached matter here.
    history.QueryObject(1, infected);
    history.QueryObject(2, exploit);
    history.QueryObject(3, process);

    // Enabled has id 4 in both interfaces, so the id alone could not show which service was
    // reached; the expected list therefore pairs it with the interface name.
    auto web = Client<IRpcWebProtection>();
    auto realTime = Client<IRpcRealTimeProtection>();
    (void)web.Enabled();
    (void)realTime.Enabled();

    typedef std::pair<std::string, std::int32_t> Call;
    // Comparing whole vectors checks order and number as well: a call that is missing, doubled or
    // out of turn fails the test.
    EXPECT_EQ(Calls(), (std::vector<Call>{{"IRpcPinCode", 17},
                                          {"IRpcPinCode", 18},
                                          {"IRpcRealTimeProtectionHistory", 5},
                                          {"IRpcRealTimeProtectionHistory", 6},
                                          {"IRpcRealTimeProtectionHistory", 7},
                                          {"IRpcWebProtection", 4},
                                          {"IRpcRealTimeProtection", 4}}));
    // Record 1 is the second call, the setter. Two methods share the name, so Of<void(bool)> names
    // the overload whose arguments are to be unpacked, and element 0 is the false passed above.
    EXPECT_FALSE(
        std::get<0>(FakeService::FakeService::Arguments<IRpcPinCode::Method::PinSetupCompleted::Of<void(bool)>>(
            fake_.Records()[1])));
}

}  // namespace
