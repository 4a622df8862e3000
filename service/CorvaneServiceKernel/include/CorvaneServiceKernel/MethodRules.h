#pragma once

#include "CorvaneCommon/ScanType.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

// Who may call each remote method, what it touches, whether it waits for the PIN lock and how large its arguments
// may be: one row a method, in its interface's header (`CORVANE_METHOD_RULES_<Name>(R)`, beside the interface's
// declaration), as the callbacks are listed (CallBackList.h). The kernel refuses a call against its row before the
// method runs (src/Rpc/MethodGuard.h), and a method without a row does not build there; the kernel README's table of
// every remote method and the walk of every method as another user are made from the same rows.
//
// A row: R(id, Name, State, Who, Lock, Bounds, Quota, "who may call it, in words"), on lines of at most 120 columns
// (a row goes on over several, its words as adjacent literals); words that several rows of a header share are a
// constant of that header's, named once (`<Name>Words::...`) and given by name in each of those rows
// (MethodRules.EveryRowFitsAScreenAndARepeatedRuleIsNamedOnce).
// - State: what the method reads or changes (`State` below).
// - Who: `Everyone`; `Harmless`, a change of machine-wide state open to every user, whose words say why it cannot
//   harm another user (a change of machine-wide state is otherwise an administrator's); `Administrator`;
//   `RootOrServiceUser`; `AdministratorIf(Predicate)`, an administrator when the server object's `Predicate(
//   arguments...)` is true (a switch turned off, a laxer value than the one in force, a scan list every scan
//   reads); `AdministratorOr(Predicate)`, an administrator, or a caller for whom `Predicate(caller, arguments...)` is
//   true (the caller's own report, record, run or entries).
// - Lock: `Direct` (runs as it comes); `PinLock`, `PinLockQuiet` (without the request and execute lines) or
//   `PinLockLogged(Log)` (with the server object's `Log(arguments...)`), queued behind the PIN lock with the
//   arguments copied, as the requester; `PinLockSetting`, a change of the lock's own settings; `PinLockWhen(
//   Predicate)`, behind the PIN lock when the server object's `Predicate(arguments...)` is true, else direct;
//   `PinConfirmed`, direct, but while a PIN is stored only for a caller who confirmed it (whoever confirmed the PIN
//   may make the changes the PIN guards; what replaces the lock itself is an administrator's besides).
// - Bounds: one bound an argument, in parentheses, `()` for a method whose arguments all take any value: `Any`,
//   `Text<bytes>` (UTF-8 bytes, as the wire carries a wide text), `List<count, element bound>`, `Range<low, high>`
//   (numbers and enumerations), `IsoTime` (a time text that names a real instant), `Checked<Checker>` (a record).
// - Quota: `NoQuota`; `Quota(Check, Store)`, what one user may hold in the store the method adds to, a row of the
//   table of what each user may make the service keep (`CorvaneCommon::UserStore::Store`,
//   PlatformHelpers/CorvaneCommon/UserStores.h, which gives its records and bytes): the server object's
//   `Check(caller, arguments...)` answers what the caller holds and what the call adds; the guard reads it and runs
//   the change under one lock of the caller's, so two calls cannot both pass one count, and for a caller who is no
//   administrator it also keeps the bytes within what that user's part of the data disk leaves the store and out of
//   the data folder's reserve; `Reserve(Bytes)`, what a caller who is no administrator has the service write on its
//   data folder outside those stores (the server object's `Bytes(arguments...)`: a scan's report, an export written
//   there first), refused when it would reach into the reserve; or `ModuleCheck(Check, "reason|reason")`, the server
//   object's `Check(arguments...)`, which refuses what its module cannot take, with the start of each text it refuses
//   with (the walk takes a refusal of no other text for a fault).
//
// The kernel answers a value out of bounds, a quota passed and the reserve reached with error 38 and the reason, and
// a caller the row refuses with error 13, before anything is done or queued.
namespace CorvaneServiceKernel {
namespace MethodRules {

enum class State : std::int32_t {
    Connection,          // the connection's own identity (Identify)
    ReadsCallers,        // an answer worked out for the caller alone
    ReadsPerUser,        // entries that belong to users or name their files: filtered for who asks
    ReadsMachineWide,    // the machine's settings and states
    ChangesPerUser,      // the caller's own entries, options or requests
    ChangesMachineWide,  // what every user's protection reads
};

enum class Who : std::int32_t {
    Everyone,
    Harmless,
    Administrator,
    RootOrServiceUser,
    AdministratorIf,
    AdministratorOr
};

enum class Lock : std::int32_t { Direct, PinLock, PinLockSetting, PinLockWhen, PinConfirmed };

inline const char* StateText(State state) {
    switch (state) {
        case State::Connection:
            return "its connection";
        case State::ReadsCallers:
            return "reads the caller's";
        case State::ReadsPerUser:
            return "reads per-user";
        case State::ReadsMachineWide:
            return "reads machine-wide";
        case State::ChangesPerUser:
            return "changes per-user";
        case State::ChangesMachineWide:
            return "changes machine-wide";
    }
    return "";
}

// The bytes a text takes on the wire: a wide text travels as UTF-8, where a byte that was no UTF-8 (carried as
// U+DC80-U+DCFF) is that one byte again.
inline std::size_t WireBytes(const std::string& text) { return text.size(); }
inline std::size_t WireBytes(const std::wstring& text) {
    std::size_t bytes = 0;
    for (const wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        bytes += code < 0x80 ? 1 : (code >= 0xDC80 && code <= 0xDCFF) ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }
    return bytes;
}

// Bounds. Fault(value) is empty when the value keeps the bound, otherwise what is wrong with it; Describe() is the
// bound in words, for the kernel README.
struct Any {
    static std::string Describe() { return std::string(); }
    template <class T>
    static std::string Fault(const T&) {
        return std::string();
    }
};

template <std::size_t Bytes>
struct Text {
    static constexpr std::size_t bytes = Bytes;
    static std::string Describe() { return "at most " + std::to_string(Bytes) + " bytes"; }
    template <class T>
    static std::string Fault(const T& text) {
        return WireBytes(text) > Bytes ? "a text of more than " + std::to_string(Bytes) + " bytes" : std::string();
    }
};

template <std::size_t Count, class Element = Any>
struct List {
    static constexpr std::size_t count = Count;
    using Item = Element;
    static std::string Describe() {
        const std::string element = Element::Describe();
        return "at most " + std::to_string(Count) + " items" + (element.empty() ? "" : ", each " + element);
    }
    template <class Items>
    static std::string Fault(const Items& items) {
        if (items.size() > Count) return "a list of more than " + std::to_string(Count) + " items";
        std::size_t place = 0;
        for (const auto& item : items) {
            ++place;
            const std::string fault = Element::Fault(item);
            if (!fault.empty()) return "item " + std::to_string(place) + ": " + fault;
        }
        return std::string();
    }
};

// What an exclusion must be to exclude anything: a path from "/" (`AbsolutePath`) or a file name's ending, one
// leading dot aside (`Extension`), of at most `Bytes` bytes, not empty, without a NUL character, and UTF-8 alone: the
// on-access filter takes its exclusions as UTF-16, which has no form for a byte of a name that is not UTF-8 (the
// wire carries one as U+DC80-U+DCFF), so such an item could never match.
namespace Detail {
template <class T>
std::string ExclusionFault(const T& text, std::size_t bytes, bool path) {
    if (WireBytes(text) > bytes) return "a text of more than " + std::to_string(bytes) + " bytes";
    const std::size_t dot = !path && !text.empty() && text[0] == '.' ? 1 : 0;
    if (text.size() == dot) return path ? "an empty path" : "an empty extension";
    if (path && text[0] != '/') return "a relative path";
    for (const auto c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code == 0) return "a text with a NUL character";
        if (sizeof(c) > 1 && code >= 0xDC80 && code <= 0xDCFF) return "a text that is not UTF-8";
    }
    return std::string();
}
}  // namespace Detail

template <std::size_t Bytes>
struct AbsolutePath {
    static constexpr std::size_t bytes = Bytes;
    static std::string Describe() { return "an absolute path of at most " + std::to_string(Bytes) + " bytes of UTF-8"; }
    template <class T>
    static std::string Fault(const T& text) {
        return Detail::ExclusionFault(text, Bytes, true);
    }
};

template <std::size_t Bytes>
struct Extension {
    static constexpr std::size_t bytes = Bytes;
    static std::string Describe() {
        return "a file name's ending of at most " + std::to_string(Bytes) + " bytes of UTF-8";
    }
    template <class T>
    static std::string Fault(const T& text) {
        return Detail::ExclusionFault(text, Bytes, false);
    }
};

// The ends are taken as the argument's type (an enumeration's values, or numbers).
template <auto Low, auto High>
struct Range {
    static_assert(std::is_same_v<decltype(Low), decltype(High)>, "a range's ends are of one type");
    static std::string Describe() {
        return std::to_string(static_cast<std::int64_t>(Low)) + " to " +
               std::to_string(static_cast<std::int64_t>(High));
    }
    template <class T>
    static std::string Fault(const T& value) {
        static_assert(std::is_enum_v<T> == std::is_enum_v<decltype(Low)>, "an enumeration's range is of its values");
        if (value >= static_cast<T>(Low) && value <= static_cast<T>(High)) return std::string();
        // An unsigned number as itself: 2^64-1, not -1.
        if constexpr (std::is_unsigned_v<T>)
            return std::to_string(static_cast<std::uint64_t>(value)) + " is not within " + Describe();
        else
            return std::to_string(static_cast<std::int64_t>(value)) + " is not within " + Describe();
    }
};

// A time text in the basic form, YYYYMMDDTHHMMSS with at most six digits of a second after a ".", that names a real
// instant from 1970 to 2199 (no 24th hour, no 61st minute, no 30 February): a text the calendar would carry over to
// another instant is refused, not moved.
struct IsoTime {
    static std::string Describe() { return "a time from 1970 to 2199 as YYYYMMDDTHHMMSS"; }
    static std::string Fault(const std::string& text);
};

// A record, judged by `Checker::Fault(record)`, described by `Checker::Describe()`.
template <class Checker>
struct Checked {
    using Record = Checker;
    static std::string Describe() { return Checker::Describe(); }
    template <class T>
    static std::string Fault(const T& record) {
        return Checker::Fault(record);
    }
};

inline std::string IsoTime::Fault(const std::string& text) {
    const std::string wanted = "not a time from 1970 to 2199 in the form YYYYMMDDTHHMMSS";
    if (text.size() < 15 || text[8] != 'T') return wanted;
    if (text.size() > 15 && (text[15] != '.' || text.size() < 17 || text.size() > 22)) return wanted;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != 8 && i != 15 && (text[i] < '0' || text[i] > '9')) return wanted;
    const auto number = [&text](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    const int hour = number(9, 2), minute = number(11, 2), second = number(13, 2);
    if (year < 1970 || year > 2199 || month < 1 || month > 12) return wanted;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int inMonth = days[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day < 1 || day > inMonth || hour > 23 || minute > 59 || second > 59) return "not a real instant: " + text;
    return std::string();
}

// The sizes the rows give texts and lists. A remote call's frame is at most 16 MiB whatever a row says; these are
// what one request may store or queue.
constexpr std::size_t PathBytes = 4096;     // a file or folder name, as the system takes one (PATH_MAX)
constexpr std::size_t NameBytes = 1024;     // a preset's or a rule's name, a language, a product version
constexpr std::size_t AddressBytes = 2048;  // a web address
constexpr std::size_t EmailBytes = 1024;    // an e-mail address with its description
constexpr std::size_t PinBytes = 256;       // a PIN as typed
constexpr std::size_t ListItems = 1000;     // paths, extensions or addresses added by one request
constexpr std::size_t IdItems = 100000;     // ids named by one request

// The sub-system error of the kernel's error 38 for a value out of its row's bound, so that a program can tell it from
// a module's own failure and say it in its own words (the kernel's text names the method and the argument, for the
// log).
constexpr int ValueOutOfBoundsError = 38001;

// The languages the programs offer: the ids of their language table (CorvaneCommon::LanguageTable), 0 to 21.
constexpr std::int64_t LanguageCount = 22;
using Languages = Range<std::int64_t{0}, LanguageCount - 1>;

// The scan types there are.
using ScanTypes = Range<CorvaneCommon::ScanType::Quick, CorvaneCommon::ScanType::ContextMenu>;

// The rows of interface `I` as the kernel's guard reads them (src/Rpc/MethodGuard.h), and their facts
// (CORVANE_METHOD_RULE_FACTS_OF), each made in this namespace so the rows name bounds without a prefix.
template <class I>
struct RulesOf;
template <class I>
struct FactsOf;

// The bounds of one row's arguments in their order, as BoundsOf gives them.
template <class... B>
struct BoundList {};
template <class I>
struct BoundsOf;

template <std::size_t Index, class Bounds>
struct NthBound;
template <class First, class... Rest>
struct NthBound<0, BoundList<First, Rest...>> {
    using Type = First;
};
template <std::size_t Index, class First, class... Rest>
struct NthBound<Index, BoundList<First, Rest...>> : NthBound<Index - 1, BoundList<Rest...>> {};

// The bound the row of `Method` (I::Method::<Name>, or its Of<...>) gives its argument `Argument`, counted from 1 as
// the kernel's refusals count them: Text<bytes>, List<count, item>, Checked<record> ... A program's form reads its
// limits from here, so the form and the service's refusal can never disagree.
template <class Method, std::size_t Argument>
using BoundOf = typename NthBound<Argument - 1, decltype(BoundsOf<typename Method::Interface>::Of(
                                                    std::integral_constant<int, Method::id>()))>::Type;

// Who the row of `Method` lets call it (Everyone, Administrator, AdministratorIf ...), for a program that offers
// what only an administrator may do to administrators alone, from the same rows the guard enforces.
template <class Method>
constexpr Who WhoMayCall() {
    return BoundsOf<typename Method::Interface>::WhoOf(std::integral_constant<int, Method::id>());
}

// The predicate of the row of `Method` when it is AdministratorIf or AdministratorOr ("SwitchesOff", "OwnsScan"),
// else empty: a program that offers a switch reads from it which way of the switch is an administrator's.
template <class Method>
constexpr const char* PredicateOf() {
    return BoundsOf<typename Method::Interface>::PredicateOf(std::integral_constant<int, Method::id>());
}

// What the walk, the README's table and the kernel know of one row without the server object.
struct RowFacts {
    int id;
    const char* method;
    State state;
    Who who;
    const char* predicate;  // the predicate of AdministratorIf and AdministratorOr, else empty
    Lock lock;
    const char* words;
    // The bounds of the arguments in words, one a bounded argument ("argument 2: at most 4096 bytes"), joined.
    std::string (*bounds)();
    const char* quotaStore;  // the server object's reading of what the caller holds; empty without a quota
    std::uint64_t quotaCount;
    std::uint64_t quotaBytes;
    const char* moduleCheck;  // the server object's check of what its module cannot take, or empty
    // The reasons that check refuses with, each the start of a refusal's text, separated by "|"; empty without one.
    const char* moduleReasons;
    // The store of the table of what each user may make the service keep that a quota counts in, or empty.
    const char* userStore;
    // Whether the row keeps the data folder's reserve free of a caller who is no administrator (every quota does).
    bool keepsReserve;
};

template <class... B>
std::string DescribeBounds() {
    std::string text;
    int argument = 0;
    for (const std::string& bound : {std::string(), B::Describe()...}) {
        if (argument++ == 0 || bound.empty()) continue;
        text += (text.empty() ? "" : "; ") + std::string("argument ") + std::to_string(argument - 1) + ": " + bound;
    }
    return text;
}

}  // namespace MethodRules
}  // namespace CorvaneServiceKernel

// FactsOf<IRpc<Name>>::Rows(), the facts of every row of `CORVANE_METHOD_RULES_<Name>` in row order, for a program
// that reads the rows (the README's table, the walk); placed once per interface, where IRpc<Name>.h is included.
#define CORVANE_METHOD_RULE_FACTS_OF(Name)                                                                       \
    namespace CorvaneServiceKernel {                                                                             \
    namespace MethodRules {                                                                                      \
    template <>                                                                                                  \
    struct FactsOf<IRpc##Name> {                                                                                 \
        static std::vector<RowFacts> Rows() { return {CORVANE_METHOD_RULES_##Name(CORVANE_DETAIL_RULE_FACTS)}; } \
    };                                                                                                           \
    }                                                                                                            \
    }
#define CORVANE_DETAIL_RULE_FACTS(id, name, state, who, lock, bounds, quota, words)              \
    ::CorvaneServiceKernel::MethodRules::RowFacts{                                               \
        id,                                                                                      \
        #name,                                                                                   \
        ::CorvaneServiceKernel::MethodRules::State::state,                                       \
        CORVANE_DETAIL_RULE_WHO_KIND_##who,                                                      \
        CORVANE_DETAIL_RULE_WHO_PREDICATE_##who,                                                 \
        CORVANE_DETAIL_RULE_LOCK_KIND_##lock,                                                    \
        words,                                                                                   \
        &::CorvaneServiceKernel::MethodRules::DescribeBounds<CORVANE_DETAIL_RULE_EXPAND bounds>, \
        CORVANE_DETAIL_RULE_QUOTA_FACTS_##quota},
#define CORVANE_DETAIL_RULE_EXPAND(...) __VA_ARGS__

// BoundsOf<IRpc<Name>>, the bounds of every row of `CORVANE_METHOD_RULES_<Name>` as types, for the programs whose
// forms take what the service takes (BoundOf); placed once per interface, where IRpc<Name>.h is included.
#define CORVANE_METHOD_RULE_BOUNDS_OF(Name)                     \
    namespace CorvaneServiceKernel {                            \
    namespace MethodRules {                                     \
    template <>                                                 \
    struct BoundsOf<IRpc##Name> {                               \
        CORVANE_METHOD_RULES_##Name(CORVANE_DETAIL_RULE_BOUNDS) \
    };                                                          \
    }                                                           \
    }
#define CORVANE_DETAIL_RULE_BOUNDS(id, name, state, who, lock, bounds, quota, words)                          \
    static BoundList<CORVANE_DETAIL_RULE_EXPAND bounds> Of(std::integral_constant<int, id>);                  \
    static constexpr Who WhoOf(std::integral_constant<int, id>) { return CORVANE_DETAIL_RULE_WHO_KIND_##who; } \
    static constexpr const char* PredicateOf(std::integral_constant<int, id>) {                               \
        return CORVANE_DETAIL_RULE_WHO_PREDICATE_##who;                                                       \
    }

#define CORVANE_DETAIL_RULE_WHO_KIND_Everyone ::CorvaneServiceKernel::MethodRules::Who::Everyone
#define CORVANE_DETAIL_RULE_WHO_KIND_Harmless ::CorvaneServiceKernel::MethodRules::Who::Harmless
#define CORVANE_DETAIL_RULE_WHO_KIND_Administrator ::CorvaneServiceKernel::MethodRules::Who::Administrator
#define CORVANE_DETAIL_RULE_WHO_KIND_RootOrServiceUser ::CorvaneServiceKernel::MethodRules::Who::RootOrServiceUser
#define CORVANE_DETAIL_RULE_WHO_KIND_AdministratorIf(P) ::CorvaneServiceKernel::MethodRules::Who::AdministratorIf
#define CORVANE_DETAIL_RULE_WHO_KIND_AdministratorOr(P) ::CorvaneServiceKernel::MethodRules::Who::AdministratorOr
#define CORVANE_DETAIL_RULE_WHO_PREDICATE_Everyone ""
#define CORVANE_DETAIL_RULE_WHO_PREDICATE_Harmless ""
#define CORVANE_DETAIL_RULE_WHO_PREDICATE_Administrator ""
#define CORVANE_DETAIL_RULE_WHO_PREDICATE_RootOrServiceUser ""
#define CORVANE_DETAIL_RULE_WHO_PREDICATE_AdministratorIf(P) #P
#define CORVANE_DETAIL_RULE_WHO_PREDICATE_AdministratorOr(P) #P

#define CORVANE_DETAIL_RULE_LOCK_KIND_Direct ::CorvaneServiceKernel::MethodRules::Lock::Direct
#define CORVANE_DETAIL_RULE_LOCK_KIND_PinLock ::CorvaneServiceKernel::MethodRules::Lock::PinLock
#define CORVANE_DETAIL_RULE_LOCK_KIND_PinLockQuiet ::CorvaneServiceKernel::MethodRules::Lock::PinLock
#define CORVANE_DETAIL_RULE_LOCK_KIND_PinLockLogged(L) ::CorvaneServiceKernel::MethodRules::Lock::PinLock
#define CORVANE_DETAIL_RULE_LOCK_KIND_PinLockSetting ::CorvaneServiceKernel::MethodRules::Lock::PinLockSetting
#define CORVANE_DETAIL_RULE_LOCK_KIND_PinLockWhen(P) ::CorvaneServiceKernel::MethodRules::Lock::PinLockWhen
#define CORVANE_DETAIL_RULE_LOCK_KIND_PinConfirmed ::CorvaneServiceKernel::MethodRules::Lock::PinConfirmed

#define CORVANE_DETAIL_RULE_QUOTA_FACTS_NoQuota "", 0, 0, "", "", "", false
#define CORVANE_DETAIL_RULE_QUOTA_FACTS_Quota(Check, Store)                                \
#Check, ::CorvaneCommon::BoundOf(::CorvaneCommon::UserStore::Store).records,           \
        ::CorvaneCommon::BoundOf(::CorvaneCommon::UserStore::Store).bytes, "", "", #Store, \
        ::CorvaneCommon::BoundOf(::CorvaneCommon::UserStore::Store).onDataDisk
#define CORVANE_DETAIL_RULE_QUOTA_FACTS_Reserve(Bytes) "", 0, 0, "", "", "", true
#define CORVANE_DETAIL_RULE_QUOTA_FACTS_ModuleCheck(Check, Reasons) "", 0, 0, #Check, Reasons, "", false
