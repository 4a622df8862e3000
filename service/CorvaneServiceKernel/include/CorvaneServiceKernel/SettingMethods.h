#pragma once

#include "CorvaneServiceKernel/MethodRules.h"
#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"

#include <string>
#include <vector>

// The remote methods of a module's settings, made from the module's table (PlatformHelpers/CorvaneCommon/
// SettingsTable.h gives its columns): their declarations in the interface, their rows among the interface's rows,
// and the kernel's read and change bodies of them. A table's methods take the value alone, or a key before it (the
// scanner's scan type); the expansion says which.
//
// In the interface's declaration, between RCF_BEGIN and RCF_END:
//     CORVANE_<MODULE>_SETTINGS(CORVANE_SETTING_METHODS, _)
//     CORVANE_<MODULE>_SETTINGS(CORVANE_SETTING_KEYED_METHODS, Key)
// Among the interface's rows (`CORVANE_METHOD_RULES_<Name>(R)`), the change's row and the read's:
//     CORVANE_<MODULE>_SETTINGS(CORVANE_SETTING_RULES, R)
//     CORVANE_<MODULE>_SETTINGS(CORVANE_SETTING_KEYED_RULES, (R, KeyBound, ReadWords))
// The change is the row's Who and Lock with its Bound, the read everyone's, directly; a per-user setting reads and
// changes per-user state, a machine-wide one machine-wide state.
// In the server object's class (Rpc/Rpc<Name>.h), the methods of every row whose Kernel is Made or Absent:
//     CORVANE_<MODULE>_SETTINGS(CORVANE_SETTING_BODIES, _)
//     CORVANE_<MODULE>_SETTINGS(CORVANE_SETTING_KEYED_BODIES, Key)
// over the object's own `ReadSetting<T>([key,] read, absent)`, which answers `read(module)` or `absent` without the
// module, and `WriteSetting([key,] write)`, which runs `write(module)` or answers "feature not available" (39) (the
// kernel's Rpc/ModuleRequired.h makes both of one module object: CORVANE_SETTINGS_THROUGH).

// clang-format off
#define CORVANE_SETTING_METHODS(x_, setId_, setter_, getId_, getter_, type_, ...) \
    RCF_METHOD_V1(setId_, setter_, ::CorvaneCommon::Settings::In<type_>) \
    RCF_METHOD_R0(getId_, type_, getter_)
#define CORVANE_SETTING_KEYED_METHODS(key_, setId_, setter_, getId_, getter_, type_, ...) \
    RCF_METHOD_V2(setId_, setter_, key_, ::CorvaneCommon::Settings::In<type_>) \
    RCF_METHOD_R1(getId_, type_, getter_, key_)

#define CORVANE_SETTING_RULES(r_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, who_, lock_, \
                              kernel_, announce_, words_, module_) \
    r_(setId_, setter_, CORVANE_DETAIL_SETTING_CHANGES_##scope_, who_, lock_, bound_, NoQuota, words_) \
    r_(getId_, getter_, CORVANE_DETAIL_SETTING_READS_##scope_, Everyone, Direct, (), NoQuota, "everyone")
#define CORVANE_SETTING_KEYED_RULES(x_, ...) \
    CORVANE_SETTING_CALL(CORVANE_DETAIL_SETTING_KEYED_RULES, CORVANE_SETTING_EXPAND x_, __VA_ARGS__)
#define CORVANE_DETAIL_SETTING_KEYED_RULES(r_, keyBound_, readWords_, setId_, setter_, getId_, getter_, type_, \
                                           default_, scope_, bound_, who_, lock_, kernel_, announce_, words_, \
                                           module_) \
    r_(setId_, setter_, CORVANE_DETAIL_SETTING_CHANGES_##scope_, who_, lock_, \
       (keyBound_, CORVANE_SETTING_EXPAND bound_), NoQuota, words_) \
    r_(getId_, getter_, CORVANE_DETAIL_SETTING_READS_##scope_, Everyone, Direct, (keyBound_), NoQuota, readWords_)
#define CORVANE_DETAIL_SETTING_CHANGES_Machine ChangesMachineWide
#define CORVANE_DETAIL_SETTING_CHANGES_PerUser ChangesPerUser
#define CORVANE_DETAIL_SETTING_READS_Machine ReadsMachineWide
#define CORVANE_DETAIL_SETTING_READS_PerUser ReadsPerUser

#define CORVANE_SETTING_BODIES(x_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, who_, lock_, \
                               kernel_, ...) \
    CORVANE_SETTING_CAT(CORVANE_DETAIL_SETTING_BODIES_, CORVANE_DETAIL_SETTING_KIND_##kernel_) \
    (setter_, getter_, type_, CORVANE_DETAIL_SETTING_ABSENT_##kernel_)
#define CORVANE_SETTING_KEYED_BODIES(key_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, who_, \
                                     lock_, kernel_, ...) \
    CORVANE_SETTING_CAT(CORVANE_DETAIL_SETTING_KEYED_BODIES_, CORVANE_DETAIL_SETTING_KIND_##kernel_) \
    (key_, setter_, getter_, type_, CORVANE_DETAIL_SETTING_ABSENT_##kernel_)
#define CORVANE_DETAIL_SETTING_KIND_Made MADE
#define CORVANE_DETAIL_SETTING_KIND_Absent(value_) MADE
#define CORVANE_DETAIL_SETTING_KIND_Own OWN
#define CORVANE_DETAIL_SETTING_ABSENT_Made {}
#define CORVANE_DETAIL_SETTING_ABSENT_Absent(value_) (value_)
#define CORVANE_DETAIL_SETTING_ABSENT_Own {}
#define CORVANE_DETAIL_SETTING_BODIES_MADE(setter_, getter_, type_, absent_) \
    type_ getter_() { \
        return ReadSetting<type_>([](auto& module) -> type_ { return module.getter_(); }, type_ absent_); \
    } \
    void setter_(::CorvaneCommon::Settings::In<type_> value) { \
        WriteSetting([&value](auto& module) { module.setter_(value); }); \
    }
#define CORVANE_DETAIL_SETTING_BODIES_OWN(...)
#define CORVANE_DETAIL_SETTING_KEYED_BODIES_MADE(key_, setter_, getter_, type_, absent_) \
    type_ getter_(key_ key) { \
        return ReadSetting<type_>(key, [](auto& module) -> type_ { return module.getter_(); }, type_ absent_); \
    } \
    void setter_(key_ key, ::CorvaneCommon::Settings::In<type_> value) { \
        WriteSetting(key, [&value](auto& module) { module.setter_(value); }); \
    }
#define CORVANE_DETAIL_SETTING_KEYED_BODIES_OWN(...)
// clang-format on

namespace CorvaneServiceKernel {
namespace MethodRules {

// What the README's table of a module's settings and the tests know of one row.
struct SettingFacts {
    int setId;
    const char* setter;
    int getId;
    const char* getter;
    const char* type;
    const char* defaultValue;
    CorvaneCommon::Settings::Scope scope;
    // The bound of the value in a change, in words (empty for any value).
    std::string (*bound)();
    const char* who;
    const char* lock;
    const char* kernel;
    const char* announce;
    const char* words;
};

template <class Tag>
std::vector<SettingFacts> SettingFactsOf();

// The bound of a change's value in words, for the facts.
template <class Bound>
std::string DescribeSettingBound() {
    return Bound::Describe();
}

}  // namespace MethodRules
}  // namespace CorvaneServiceKernel

// `MethodRules::SettingFactsOf<Tag>()`, the facts of every row of a table in row order, for a program that reads the
// rows (the README's table of the module's settings, the tests); placed once, where the table and the bounds' names
// are in sight, with a tag type of the caller's that names the table.
// clang-format off
#define CORVANE_SETTING_FACTS_OF(tag_, table_) \
    namespace CorvaneServiceKernel { \
    namespace MethodRules { \
    template <> \
    inline std::vector<SettingFacts> SettingFactsOf<tag_>() { \
        return {table_(CORVANE_DETAIL_SETTING_FACTS, _)}; \
    } \
    } \
    }
#define CORVANE_DETAIL_SETTING_FACTS(x_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, who_, \
                                     lock_, kernel_, announce_, words_, module_) \
    ::CorvaneServiceKernel::MethodRules::SettingFacts{ \
        setId_, #setter_, getId_, #getter_, #type_, #default_, ::CorvaneCommon::Settings::Scope::scope_, \
        &::CorvaneServiceKernel::MethodRules::DescribeSettingBound<CORVANE_SETTING_EXPAND bound_>, #who_, #lock_, \
        #kernel_, #announce_, words_},
// clang-format on
