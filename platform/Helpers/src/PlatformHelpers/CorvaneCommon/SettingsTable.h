#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

// Each module's settings, declared once as data: one row a setting, in the module's public include
// (`CORVANE_<MODULE>_SETTINGS(S, X)`, beside the module's interfaces), in the style of the remote methods' rows
// (CorvaneServiceKernel/MethodRules.h). Everything else is made from the rows: the module's store columns and their
// migration, its typed getters and setters and their reset to the defaults, its one change signal, the kernel's
// remote methods of the setting with their guarded bodies and their rules rows, the desktop's binding of a control
// to the setting by name, and the table of the module's settings in its README (tools/method-table).
//
// A row: S(X, SetId, Setter, GetId, Getter, Type, Default, Scope, Bound, Who, Lock, Kernel, Announce, Words, Module)
// - X: whatever the expansion passes through (a key's type, the rules' row macro); the rows hand it on untouched.
// - SetId, Setter, GetId, Getter: the remote methods that change and read the setting, with their ids and names as
//   the module's interface declares them. The setting's name is its getter's.
// - Type: the value's type, in the module and on the wire.
// - Default: what it is until it is set, and after a reset to the defaults (the product's own first values).
// - Scope: `Machine`, one value every user's protection reads, or `PerUser`, each user's own.
// - Bound: the bound of the value in a change, in parentheses, as the kernel's rows write bounds (`(Any)`,
//   `(Range<low, high>)`, ...).
// - Who: who may change it, the word the kernel's guard reads (`Everyone`, `Administrator`,
//   `AdministratorIf(SwitchesOff)` ...): lowering protection is the administrators'.
// - Lock: `Direct`, or `PinLock` and its kinds: a change behind the PIN lock.
// - Kernel: `Made`, the kernel's read and change bodies made from the row, a read without the module answering the
//   type's empty value; `Absent(value)`, the same answering `value`; `Own`, bodies of the kernel's own, where the
//   setting has another shape on the wire than in the module (said beside the row).
// - Announce: the callback of the module's interface that tells the programs of a change; `Unannounced` for a setting
//   whose change the module tells no one (no signal, no callback: said beside the row).
// - Words: who may change it, in words (a constant when several rows share them).
// - Module: the module's own columns, in parentheses (where it is stored, what it does), read by the module alone.
//
// Each expansion takes the row whole, so a row read by one layer is the same row the others read.
namespace CorvaneCommon {
namespace Settings {

enum class Scope : std::int32_t { Machine, PerUser };

// How a value is handed to a setter: a number or an enumeration as it is, anything else by constant reference.
template <class T>
using In = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

// The settings of a table as types, in row order (CORVANE_SETTING_LIST).
template <class... Rows>
struct List {};

// Runs `each(Row{})` for every row of the list, in order.
template <class... Rows, class Each>
void ForEach(List<Rows...>, Each&& each) {
    (each(Rows{}), ...);
}

// The number of rows of a list.
template <class... Rows>
constexpr std::size_t Count(List<Rows...>) {
    return sizeof...(Rows);
}

namespace Detail {
struct End {};
template <class Made, class... Rest>
struct WithoutEnd;
template <class... Made>
struct WithoutEnd<List<Made...>, End> {
    using Type = List<Made...>;
};
template <class... Made, class Next, class... Rest>
struct WithoutEnd<List<Made...>, Next, Rest...> : WithoutEnd<List<Made..., Next>, Rest...> {};
}  // namespace Detail

}  // namespace Settings
}  // namespace CorvaneCommon

#define CORVANE_SETTING_EXPAND(...) __VA_ARGS__
#define CORVANE_SETTING_CAT(a, b) CORVANE_DETAIL_SETTING_CAT(a, b)
#define CORVANE_DETAIL_SETTING_CAT(a, b) a##b
// Calls `macro` with the arguments after it, a parenthesised group among them unpacked first.
#define CORVANE_SETTING_CALL(macro, ...) macro(__VA_ARGS__)
// Calls `x_` with the row's setting name and its module columns unpacked: how a module makes what it keeps of each
// setting from its own column. `CORVANE_<MODULE>_SETTINGS(CORVANE_SETTING_MODULE_COLUMNS, <macro>)`.
#define CORVANE_SETTING_MODULE_COLUMNS(x_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, who_, \
                                       lock_, kernel_, announce_, words_, module_)                                 \
    CORVANE_SETTING_CALL(x_, getter_, CORVANE_SETTING_EXPAND module_)
// Where a module's column is one name, the key the module stores the setting under (a recorded state's key): beside
// the rows' types, `CORVANE_<MODULE>_SETTINGS(CORVANE_SETTING_MODULE_COLUMNS, CORVANE_SETTING_STORED_KEY)` makes
// `StoredKey(Row{})`, the key as text.
#define CORVANE_SETTING_STORED_KEY(getter_, key_) \
    constexpr const char* StoredKey(getter_) { return #key_; }

// One type a row, in the namespace where the table is expanded, named after the setting: what every layer may know
// of it without the module. `CORVANE_<MODULE>_SETTINGS(CORVANE_SETTING_ROW, _)`.
#define CORVANE_SETTING_ROW(x_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, who_, lock_,   \
                            kernel_, announce_, words_, module_)                                                  \
    struct getter_ {                                                                                              \
        using Value = type_;                                                                                      \
        static constexpr const char* name = #getter_;                                                             \
        static constexpr const char* setter = #setter_;                                                           \
        static constexpr int setId = setId_;                                                                      \
        static constexpr int getId = getId_;                                                                      \
        static constexpr ::CorvaneCommon::Settings::Scope scope = ::CorvaneCommon::Settings::Scope::scope_;       \
        static Value DefaultValue() { return default_; }                                                          \
        static constexpr const char* typeText = #type_;                                                           \
        static constexpr const char* defaultText = #default_;                                                     \
        static constexpr const char* whoText = #who_;                                                             \
        static constexpr const char* lockText = #lock_;                                                           \
        static constexpr const char* kernelText = #kernel_;                                                       \
        static constexpr const char* announce = #announce_;                                                       \
        static constexpr const char* words = words_;                                                              \
        /* The getter and the setter of any object that has the row's methods (the module's, a client stub), with \
           the arguments before the value (a key) as the object takes them. */                                    \
        template <class Object, class... Arguments>                                                               \
        static decltype(auto) Read(Object& object, Arguments&&... arguments) {                                    \
            return object.getter_(std::forward<Arguments>(arguments)...);                                         \
        }                                                                                                         \
        template <class Object, class... Arguments>                                                               \
        static void Write(Object& object, Arguments&&... arguments) {                                             \
            object.setter_(std::forward<Arguments>(arguments)...);                                                \
        }                                                                                                         \
        /* The setting's member of what a service answers of several settings in one round trip (a structure      \
           with a member of the setting's name). */                                                               \
        template <class Whole>                                                                                    \
        static const auto& Of(const Whole& whole) {                                                               \
            return whole.getter_;                                                                                 \
        }                                                                                                         \
        /* Connects `slot` to the row's callback on a program's callback object (its Connect<Announce>). */       \
        template <class CallBack, class Slot>                                                                     \
        static decltype(auto) Follow(CallBack& callBack, const Slot& slot) {                                      \
            return callBack.Connect##announce_(slot);                                                             \
        }                                                                                                         \
        /* Connects `slot` to the module's signal of the row (its signal object's <Announce>), which carries the  \
           new value. */                                                                                          \
        template <class Signals, class Slot>                                                                      \
        static decltype(auto) Listen(Signals& signals, const Slot& slot) {                                        \
            return signals.announce_(slot);                                                                       \
        }                                                                                                         \
        /* The row's callback, as the callback interface `Signal` names it, and its call on a program's stub. */  \
        template <class Signal>                                                                                   \
        using AnnounceOf = typename Signal::Method::announce_;                                                    \
        template <class Client, class Options, class... Arguments>                                                \
        static void Tell(Client& client, const Options& options, Arguments&&... arguments) {                      \
            client.announce_(options, std::forward<Arguments>(arguments)...);                                     \
        }                                                                                                         \
    };

// The list of a table's row types, in row order: `CORVANE_SETTING_LIST(CORVANE_<MODULE>_SETTINGS)`, where the rows'
// types were made (CORVANE_SETTING_ROW).
#define CORVANE_SETTING_LIST(table)                                                       \
    ::CorvaneCommon::Settings::Detail::WithoutEnd<::CorvaneCommon::Settings::List<>,      \
                                                  table(CORVANE_DETAIL_SETTING_LIST_ITEM, \
                                                        _)::CorvaneCommon::Settings::Detail::End>::Type
#define CORVANE_DETAIL_SETTING_LIST_ITEM(x_, setId_, setter_, getId_, getter_, ...) getter_,

// A module interface's getter and setter of each row, pure: `CORVANE_<MODULE>_SETTINGS(CORVANE_SETTING_VIRTUALS, _)`.
#define CORVANE_SETTING_VIRTUALS(x_, setId_, setter_, getId_, getter_, type_, ...) \
    virtual type_ getter_() = 0;                                                   \
    virtual void setter_(::CorvaneCommon::Settings::In<type_> value) = 0;

// A module's signal of each row, carrying the new value, pure (a signal object's connector named after the row's
// Announce, as the programs' callback is): `CORVANE_<MODULE>_SETTINGS(CORVANE_SETTING_SIGNALS, _)`, where
// boost::signals2 and boost::function are in sight.
#define CORVANE_SETTING_SIGNALS(x_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, who_, lock_, \
                                kernel_, announce_, ...)                                                            \
    virtual boost::signals2::connection announce_(const boost::function<void(type_)>& handler) = 0;
