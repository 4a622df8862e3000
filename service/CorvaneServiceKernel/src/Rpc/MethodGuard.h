#pragma once

#include "CorvaneServiceKernel/MethodRules.h"
#include "RCF/Exception.h"
#include "RCF/Interface.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ProtectedChange.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

// Where the kernel enforces each remote method's row (CorvaneServiceKernel/MethodRules.h) before the method runs:
// every interface server binds its object through MethodGuard, so a call reaches the object's method only once the
// caller, the arguments and the quota kept the row, and a change the row puts behind the PIN lock reaches it only
// from the lock's worker. The method bodies keep what is particular to them.
namespace CorvaneServiceKernel {
namespace Detail {

// A value out of its bound: error 38 with the method, the argument's place and what is wrong.
[[noreturn]] void RefuseValue(const char* method, std::size_t argument, const std::string& fault);

// A row that needs an administrator refused this caller: error 13, as RequireAdministrator answers, with the row's
// condition in the log line.
void RequireAdministratorFor(const char* method, const char* condition);

// A row that lets an administrator or a caller for whom `holds(caller)` is true (the owner of what the call names):
// error 13 for anyone else, with the row's condition in the log line.
template <class Holds>
void RequireAdministratorOr(const char* method, const char* condition, Holds holds) {
    const CallerIdentity caller = CurrentCaller();
    if (IsAdministrator(caller) || holds(caller)) return;
    RefuseCaller(method, caller,
                 std::wstring(condition, condition + std::strlen(condition)) +
                     L" does not hold and the caller is no administrator");
}

// What a caller holds in a store that has a quota, and what a call would add to it; and what every user who may not
// use the data folder's reserve holds in it together, where the store is theirs (their own lists, their senders).
struct QuotaUse {
    std::uint64_t heldCount = 0;
    std::uint64_t heldBytes = 0;
    std::uint64_t addedCount = 0;
    std::uint64_t addedBytes = 0;
    std::optional<std::uint64_t> usersBytes;
};

// Error 38 when what the caller holds and the call adds would pass the count or bytes of the store's row of the table
// of what each user may make the service keep (`check` names the server object's reading in the refusal); for a
// caller who is no administrator also when the bytes would pass what that user's part of the data disk leaves the
// store (CorvaneCommon::UserBytesOn), when all users' bytes with it would pass their total in the store
// (CorvaneCommon::UsersBytesOn, refused in the words of the users' total), or what the call adds would reach into the
// data folder's reserve (RequireDataFolderRoom). Nothing is written.
void CheckQuota(const char* method, const char* check, CorvaneCommon::UserStore store, const QuotaUse& use);

// What one user's changes of an interface's quota stores take while their quota is read and their entries written,
// so that two calls of that user cannot both pass the count the first one is about to raise. Per user: another
// user's changes never wait for these.
std::mutex& QuotaWrites(const char* interface, std::uint32_t uid);

template <class... B, class... A, std::size_t... I>
void CheckBoundsAt(const char* method, std::index_sequence<I...>, const A&... arguments) {
    std::string fault;
    std::size_t at = 0;
    // The first argument out of its bound names the refusal; the ones after it are not looked at.
    (void)(((fault = B::Fault(arguments)), (at = I + 1), fault.empty()) && ...);
    if (!fault.empty()) RefuseValue(method, at, fault);
}

template <class... B, class... A>
void CheckBounds(const char* method, const A&... arguments) {
    if constexpr (sizeof...(B) > 0) {
        static_assert(sizeof...(B) == sizeof...(A), "a row gives one bound for every argument of its method, or none");
        CheckBoundsAt<B...>(method, std::index_sequence_for<A...>(), arguments...);
    }
}

// The guard of every interface server (RCF/ServerStub.h): the row of method `Id`, then the method.
// The rows of the interface come from CORVANE_METHOD_GUARD_RULES(Name), placed at the end of the interface's server
// object header (Rpc/Rpc<Name>.h) so that every server of the interface has them.
template <class Rows, class = void>
struct RowsInSight : std::false_type {};
template <class Rows>
struct RowsInSight<Rows, std::void_t<decltype(sizeof(Rows))>> : std::true_type {};

template <class Interface>
struct MethodGuard {
    using Rules = MethodRules::RulesOf<Interface>;
    // Without this the missing rows show as a page of errors about the method's arguments.
    static_assert(RowsInSight<Rules>::value,
                  "the interface's rows are not in sight here: include its server object's header, Rpc/Rpc<Name>.h");

    template <class Client, int Id, class Servant, class Body, class... A>
    static decltype(auto) Run(Servant& servant, Body body, A&... arguments) {
        using Tag = ::RCF::Detail::MethodId<Id>;
        static_assert(Rules::Declared(Tag()),
                      "every remote method has its row: add it to the interface's CORVANE_METHOD_RULES_<Name>");
        static_assert(std::string_view(Rules::Name(Tag())) == std::string_view(Client::rcfMethodName(Tag())),
                      "a row names its method as the interface declares it");
        static const std::string method = std::string(Interface::getInterfaceName()) + "::" + Rules::Name(Tag());
        Rules::Check(Tag(), servant, method.c_str(), std::as_const(arguments)...);
        constexpr MethodRules::Lock lock = Rules::LockOf(Tag());
        // The quota is read and the entries written under one user's lock: a change that runs now holds it for both;
        // one queued behind the PIN lock is refused now when it would pass the quota already, and read again, and
        // written, under the lock when it runs (a refusal then reaches its requester as a failed protected change).
        const auto direct = [&]() -> decltype(auto) {
            if constexpr (Rules::HasQuota(Tag())) {
                const std::lock_guard<std::mutex> writing(
                    QuotaWrites(Interface::getInterfaceName(), CurrentCaller().uid));
                Rules::CheckQuotaOf(Tag(), servant, method.c_str(), std::as_const(arguments)...);
                return body(servant, arguments...);
            } else {
                return body(servant, arguments...);
            }
        };
        if constexpr (lock == MethodRules::Lock::Direct) {
            return direct();
        } else if constexpr (lock == MethodRules::Lock::PinConfirmed) {
            RequirePinConfirmed(servant, method.c_str());
            return direct();
        } else {
            if constexpr (lock == MethodRules::Lock::PinLockWhen)
                if (!Rules::LockWhen(Tag(), servant, std::as_const(arguments)...)) return direct();
            if constexpr (Rules::HasQuota(Tag()))
                Rules::CheckQuotaOf(Tag(), servant, method.c_str(), std::as_const(arguments)...);
            static_assert(std::is_void_v<decltype(body(servant, arguments...))>,
                          "a change behind the PIN lock answers nothing: it runs after the call");
            // The names the lock's lines give the change: "CorvaneServiceKernel::Rpc<Name>::<Method>" and the method.
            static const std::string function =
                "CorvaneServiceKernel::" + std::string(Interface::getInterfaceName() + 1) + "::" + Rules::Name(Tag());
            static const std::wstring name(Rules::Name(Tag()), Rules::Name(Tag()) + std::strlen(Rules::Name(Tag())));
            ProtectedChangeLog log = Rules::Log(Tag(), servant, std::as_const(arguments)...);
            auto change = [body, values = std::make_tuple(std::decay_t<A>(arguments)...),
                           requester = CurrentCaller()](Servant& self) {
                const ActingFor acting(requester);
                std::apply(
                    [&](auto&... copies) {
                        if constexpr (Rules::HasQuota(Tag())) {
                            const std::lock_guard<std::mutex> writing(
                                QuotaWrites(Interface::getInterfaceName(), requester.uid));
                            Rules::CheckQuotaOf(Tag(), self, method.c_str(), std::as_const(copies)...);
                            body(self, copies...);
                        } else {
                            body(self, copies...);
                        }
                    },
                    values);
            };
            if constexpr (lock == MethodRules::Lock::PinLockSetting)
                QueueProtectedChange(servant, function.c_str(), name.c_str(), std::move(log), true, std::move(change));
            else
                RequestProtectedChange(servant, function.c_str(), name.c_str(), std::move(log), std::move(change));
        }
    }
};

}  // namespace Detail
}  // namespace CorvaneServiceKernel

// The rows of CORVANE_METHOD_RULES_<Name> as the guard reads them. Placed once in Rpc/Rpc<Name>.h, after the
// server object's class: the predicates a row names are the server object's members.
#define CORVANE_METHOD_GUARD_RULES(Name)                                             \
    namespace CorvaneServiceKernel {                                                 \
    namespace MethodRules {                                                          \
    template <>                                                                      \
    struct RulesOf<IRpc##Name> {                                                     \
        using Client = RcfClient<IRpc##Name>;                                        \
        static constexpr bool Declared(::RCF::Detail::AnyMethodId) { return false; } \
        static constexpr const char* Name(::RCF::Detail::AnyMethodId) { return ""; } \
        CORVANE_METHOD_RULES_##Name(CORVANE_DETAIL_GUARD_ROW)                        \
    };                                                                               \
    }                                                                                \
    }

#define CORVANE_DETAIL_GUARD_ROW(id, name, state, who, lock, bounds, quota, words)                                   \
    static_assert(Client::rcfDeclared(::RCF::Detail::MethodId<id>()),                                                \
                  "a row names a method id its interface does not declare");                                         \
    static_assert(CORVANE_DETAIL_RULE_WHO_KIND_##who != ::CorvaneServiceKernel::MethodRules::Who::Everyone ||        \
                      ::CorvaneServiceKernel::MethodRules::State::state !=                                           \
                          ::CorvaneServiceKernel::MethodRules::State::ChangesMachineWide,                            \
                  "a change of machine-wide state is an administrator's, or Harmless with the reason in its words"); \
    static constexpr bool Declared(::RCF::Detail::MethodId<id>) { return true; }                                     \
    static constexpr const char* Name(::RCF::Detail::MethodId<id>) { return #name; }                                 \
    static constexpr ::CorvaneServiceKernel::MethodRules::Lock LockOf(::RCF::Detail::MethodId<id>) {                 \
        return CORVANE_DETAIL_RULE_LOCK_KIND_##lock;                                                                 \
    }                                                                                                                \
    template <class Servant, class... A>                                                                             \
    static void Check(::RCF::Detail::MethodId<id>, [[maybe_unused]] Servant& servant,                                \
                      [[maybe_unused]] const char* method, [[maybe_unused]] const A&... arguments) {                 \
        CORVANE_DETAIL_GUARD_FIRST_##who;                                                                            \
        ::CorvaneServiceKernel::Detail::CheckBounds<CORVANE_DETAIL_RULE_EXPAND bounds>(method, arguments...);        \
        CORVANE_DETAIL_GUARD_THEN_##who;                                                                             \
        CORVANE_DETAIL_GUARD_MODULE_CHECK_##quota;                                                                   \
    }                                                                                                                \
    static constexpr bool HasQuota(::RCF::Detail::MethodId<id>) { return CORVANE_DETAIL_GUARD_HAS_QUOTA_##quota; }   \
    template <class Servant, class... A>                                                                             \
    static void CheckQuotaOf(::RCF::Detail::MethodId<id>, [[maybe_unused]] Servant& servant,                         \
                             [[maybe_unused]] const char* method, [[maybe_unused]] const A&... arguments) {          \
        CORVANE_DETAIL_GUARD_QUOTA_##quota;                                                                          \
    }                                                                                                                \
    template <class Servant, class... A>                                                                             \
    static bool LockWhen(::RCF::Detail::MethodId<id>, [[maybe_unused]] Servant& servant,                             \
                         [[maybe_unused]] const A&... arguments) {                                                   \
        return CORVANE_DETAIL_GUARD_LOCK_WHEN_##lock;                                                                \
    }                                                                                                                \
    template <class Servant, class... A>                                                                             \
    static ::CorvaneServiceKernel::Detail::ProtectedChangeLog Log(                                                   \
        ::RCF::Detail::MethodId<id>, [[maybe_unused]] Servant& servant, [[maybe_unused]] const A&... arguments) {    \
        return CORVANE_DETAIL_GUARD_LOG_##lock;                                                                      \
    }

// What is checked before the bounds: a caller every call of the method needs.
#define CORVANE_DETAIL_GUARD_FIRST_Everyone (void)0
#define CORVANE_DETAIL_GUARD_FIRST_Harmless (void)0
#define CORVANE_DETAIL_GUARD_FIRST_Administrator \
    ::CorvaneServiceKernel::Detail::RequireAdministratorFor(method, "Administrator")
#define CORVANE_DETAIL_GUARD_FIRST_RootOrServiceUser ::CorvaneServiceKernel::Detail::RequireRootOrServiceUser(method)
#define CORVANE_DETAIL_GUARD_FIRST_AdministratorIf(P) (void)0
#define CORVANE_DETAIL_GUARD_FIRST_AdministratorOr(P) (void)0

// What is checked once the arguments are known to be in bounds: a caller some values need.
#define CORVANE_DETAIL_GUARD_THEN_Everyone (void)0
#define CORVANE_DETAIL_GUARD_THEN_Harmless (void)0
#define CORVANE_DETAIL_GUARD_THEN_Administrator (void)0
#define CORVANE_DETAIL_GUARD_THEN_RootOrServiceUser (void)0
#define CORVANE_DETAIL_GUARD_THEN_AdministratorIf(P) \
    if (servant.P(arguments...))                     \
    ::CorvaneServiceKernel::Detail::RequireAdministratorFor(method, "AdministratorIf(" #P ")")
#define CORVANE_DETAIL_GUARD_THEN_AdministratorOr(P)        \
    ::CorvaneServiceKernel::Detail::RequireAdministratorOr( \
        method, "AdministratorOr(" #P ")", [&](const auto& caller) { return servant.P(caller, arguments...); })

// The module's own check runs with the row's other checks; a quota is read where the guard writes (Run).
// The reserve of a row without a quota is kept with the row's other checks, so that a change behind the PIN lock is
// refused before it is queued.
#define CORVANE_DETAIL_GUARD_MODULE_CHECK_NoQuota (void)0
#define CORVANE_DETAIL_GUARD_MODULE_CHECK_ModuleCheck(Check, Reasons) servant.Check(arguments...)
#define CORVANE_DETAIL_GUARD_MODULE_CHECK_Quota(Check, Store) (void)0
#define CORVANE_DETAIL_GUARD_MODULE_CHECK_Reserve(Bytes)                                                           \
    ::CorvaneServiceKernel::Detail::RequireDataFolderRoom(method, ::CorvaneServiceKernel::Detail::CurrentCaller(), \
                                                          servant.Bytes(arguments...))
#define CORVANE_DETAIL_GUARD_HAS_QUOTA_NoQuota false
#define CORVANE_DETAIL_GUARD_HAS_QUOTA_ModuleCheck(Check, Reasons) false
#define CORVANE_DETAIL_GUARD_HAS_QUOTA_Quota(Check, Store) true
#define CORVANE_DETAIL_GUARD_HAS_QUOTA_Reserve(Bytes) false
#define CORVANE_DETAIL_GUARD_QUOTA_NoQuota (void)0
#define CORVANE_DETAIL_GUARD_QUOTA_ModuleCheck(Check, Reasons) (void)0
#define CORVANE_DETAIL_GUARD_QUOTA_Reserve(Bytes) (void)0
#define CORVANE_DETAIL_GUARD_QUOTA_Quota(Check, Store)     \
    ::CorvaneServiceKernel::Detail::CheckQuota(            \
        method, #Check, ::CorvaneCommon::UserStore::Store, \
        servant.Check(::CorvaneServiceKernel::Detail::CurrentCaller(), arguments...))

#define CORVANE_DETAIL_GUARD_LOG_Direct ::CorvaneServiceKernel::Detail::ProtectedChangeLog::NoLines()
#define CORVANE_DETAIL_GUARD_LOG_PinLock ::CorvaneServiceKernel::Detail::ProtectedChangeLog::Lines()
#define CORVANE_DETAIL_GUARD_LOG_PinLockQuiet ::CorvaneServiceKernel::Detail::ProtectedChangeLog::NoLines()
#define CORVANE_DETAIL_GUARD_LOG_PinLockLogged(L) servant.L(arguments...)
#define CORVANE_DETAIL_GUARD_LOG_PinLockSetting ::CorvaneServiceKernel::Detail::ProtectedChangeLog::Lines()
#define CORVANE_DETAIL_GUARD_LOG_PinLockWhen(P) ::CorvaneServiceKernel::Detail::ProtectedChangeLog::Lines()
#define CORVANE_DETAIL_GUARD_LOG_PinConfirmed ::CorvaneServiceKernel::Detail::ProtectedChangeLog::NoLines()

#define CORVANE_DETAIL_GUARD_LOCK_WHEN_Direct false
#define CORVANE_DETAIL_GUARD_LOCK_WHEN_PinLock true
#define CORVANE_DETAIL_GUARD_LOCK_WHEN_PinLockQuiet true
#define CORVANE_DETAIL_GUARD_LOCK_WHEN_PinLockLogged(L) true
#define CORVANE_DETAIL_GUARD_LOCK_WHEN_PinLockSetting true
#define CORVANE_DETAIL_GUARD_LOCK_WHEN_PinLockWhen(P) servant.P(arguments...)
#define CORVANE_DETAIL_GUARD_LOCK_WHEN_PinConfirmed false
