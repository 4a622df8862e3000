/*
 * Sets out the contract for web protection and parental control: the calls that read and change
 * the switches, presets and exclusions, the rules that guard them, and the callbacks that announce
 * changes. A preset is named by a wide string in the calls that work on it, and reading is open to
 * everyone while changing presets or exclusions takes an administrator. The handwritten ids leave
 * out 3 to 8, 11 and 12, so look in the settings table before giving one of those to a new method.
 * Whole presets, as `AddPreset` and `UpdatePreset` receive them, are measured by `PresetBounds`.
 */
#pragma once

#include "CorvaneParentalControl/Category.h"
#include "CorvaneParentalControl/ExcludeUrl.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/ParentalControlPreset.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/SettingMethods.h"
#include "CorvaneWebProtection/Settings.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// Which categories a preset blocks.
typedef std::map<CorvaneParentalControl::Category::Enum, bool> CategoryMap;

// Web protection with its phishing, adult-content and malware checks, and parental control: presets, their
// categories and their excluded addresses. The switches and the current preset, a change and a read each, are made
// from the module's table (CorvaneWebProtection/Settings.h), their ids the table's.
RCF_BEGIN(IRpcWebProtection, "IRpcWebProtection")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Installed)
RCF_METHOD_R0(2, bool, Initialized)
CORVANE_WEBPROTECTION_SETTINGS(CORVANE_SETTING_METHODS, _)
RCF_METHOD_R0(9, bool, AdultContentDetectionIgnoreWebProtectionEnabled)
RCF_METHOD_V1(10, CurrentLocale, std::int32_t)
RCF_METHOD_V2(13, QueryPreset, const std::wstring&, ParentalControlPreset&)
RCF_METHOD_V1(14, QueryPresets, std::vector<ParentalControlPreset>&)
RCF_METHOD_V2(15, UpdatePreset, const std::wstring&, const ParentalControlPreset&)
RCF_METHOD_V2(16, UpdatePresetCategories, const std::wstring&, const CategoryMap&)
RCF_METHOD_V2(17, UpdatePresetName, const std::wstring&, const std::wstring&)
RCF_METHOD_V1(18, AddPreset, const ParentalControlPreset&)
RCF_METHOD_V1(19, RemovePreset, const std::wstring&)
RCF_METHOD_R1(20, bool, IsDefaultPreset, const std::wstring&)
RCF_METHOD_R1(21, std::uint64_t, ExcludeUrlsCount, const std::wstring&)
RCF_METHOD_R2(22, bool, ExcludeUrlExsists, const std::wstring&, const std::wstring&)
RCF_METHOD_V4(23, QueryExcludeUrls, const std::wstring&, std::uint64_t, std::uint64_t,
              std::vector<CorvaneParentalControl::ExcludeUrl>&)
RCF_METHOD_V2(24, AddExcludeUrls, const std::wstring&, const std::vector<std::wstring>&)
RCF_METHOD_V2(25, DeleteExcludeUrls, const std::wstring&, const std::vector<std::uint64_t>&)
RCF_METHOD_V1(26, ClearExcludeUrls, const std::wstring&)
RCF_METHOD_R0(27, bool, AntiPhishingInitialized)
RCF_METHOD_R0(28, bool, ParentalControlInitialized)
RCF_METHOD_R0(29, bool, MalwareScannerInitialized)
RCF_METHOD_R0(30, bool, MalwareUrlsInitialized)
RCF_END(IRpcWebProtection)

// The words of the rules several rows below share, each named once.
namespace WebProtectionWords {
// Shared by rows 25 and 26, which delete some exclusions or clear them all. `AddExcludeUrls` needs
// an administrator too, but states its own reason: an excluded address is let through.
inline constexpr char ExclusionsChoice[] = "administrator (the exclusions are an administrator's choice)";
}  // namespace WebProtectionWords

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_WebProtection(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Installed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    CORVANE_WEBPROTECTION_SETTINGS(CORVANE_SETTING_RULES, R) \
    R(9, AdultContentDetectionIgnoreWebProtectionEnabled, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(10, CurrentLocale, ChangesMachineWide, Harmless, Direct, (Languages), NoQuota, \
        "everyone: only the language of the pages the filter shows in place of a blocked one") \
    R(13, QueryPreset, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(14, QueryPresets, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(15, UpdatePreset, ChangesMachineWide, Administrator, PinLockQuiet, (Text<NameBytes>, Checked<PresetBounds>), \
        NoQuota, "administrator") \
    R(16, UpdatePresetCategories, ChangesMachineWide, Administrator, PinLockLogged(PresetIdLog), \
        (Text<NameBytes>, List<IdItems>), NoQuota, "administrator") \
    R(17, UpdatePresetName, ChangesMachineWide, Administrator, PinLockLogged(PresetNameLog), \
        (Text<NameBytes>, Text<NameBytes>), NoQuota, "administrator") \
    R(18, AddPreset, ChangesMachineWide, Administrator, PinLockLogged(NewPresetLog), (Checked<PresetBounds>), \
        NoQuota, "administrator") \
    R(19, RemovePreset, ChangesMachineWide, Administrator, PinLockLogged(PresetIdLog), (Text<NameBytes>), NoQuota, \
        "administrator") \
    R(20, IsDefaultPreset, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(21, ExcludeUrlsCount, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(22, ExcludeUrlExsists, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(23, QueryExcludeUrls, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(24, AddExcludeUrls, ChangesMachineWide, Administrator, PinLockLogged(PresetIdLog), \
        (Text<NameBytes>, List<ListItems, Text<AddressBytes>>), NoQuota, \
        "administrator (an excluded address is let through)") \
    R(25, DeleteExcludeUrls, ChangesMachineWide, Administrator, PinLockLogged(PresetIdLog), \
        (Text<NameBytes>, List<IdItems>), NoQuota, WebProtectionWords::ExclusionsChoice) \
    R(26, ClearExcludeUrls, ChangesMachineWide, Administrator, PinLockQuiet, (Text<NameBytes>), NoQuota, \
        WebProtectionWords::ExclusionsChoice) \
    R(27, AntiPhishingInitialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(28, ParentalControlInitialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(29, MalwareScannerInitialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(30, MalwareUrlsInitialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
// clang-format on

namespace MethodRules {
// A parental-control preset as one request may store it.
struct PresetBounds {
    // Applies to the id as well as the name. It is the same `NameBytes` that bounds the preset id
    // in the rows that change, rename or remove a preset. If it were raised here alone, a preset
    // could pass with an id longer than those rows accept.
    static constexpr std::size_t PresetNameBytes = NameBytes;
    // Compared with `Categories.size()`, and inclusive: 4096 passes and 4097 does not. It covers
    // the categories inside a whole preset only; `UpdatePresetCategories` sends a `CategoryMap`,
    // which its row bounds by a number of items instead.
    static constexpr std::size_t CategoriesBytes = 4096;
    // Puts the limits into words from the same constants that `Fault` compares with, so a changed
    // limit shows up in the text by itself.
    static std::string Describe() {
        // The number has to go through `std::to_string`: adding the constant straight to the
        // literal would move a pointer into the text instead of appending digits.
        return "an id and a name of at most " + std::to_string(PresetNameBytes) +
               " bytes each, categories of at most " + std::to_string(CategoriesBytes);
    }
    // Returns the reason a preset is too large, or an empty string when it fits. Rows 15 and 18
    // name this type in `Checked`, so it judges the preset before the method runs. It looks at
    // sizes only, which means that whether the preset exists or its name is already taken is not
    // decided here.
    static std::string Fault(const ParentalControlPreset& preset) {
        // The id and the name are measured separately, so two texts that are each exactly at the
        // limit pass. One message serves both and doesn't say which was too long.
        if (WireBytes(preset.Id) > PresetNameBytes || WireBytes(preset.Name) > PresetNameBytes)
            return "an id or a name of more than " + std::to_string(PresetNameBytes) + " bytes";
        // Reached only when the id and the name fit, so a preset that breaks both limits is
        // reported for its id or name alone.
        if (preset.Categories.size() > CategoriesBytes)
            return "categories of more than " + std::to_string(CategoriesBytes) + " bytes";
        // Empty means no fault, so a new bound must be tested above this line and must return a
        // text that is not empty.
        return std::string();
    }
};
}  // namespace MethodRules

// The callbacks of `IRpcWebProtectionSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_WebProtection(M) \
    M##_V1(0, Initialized, Everyone, bool) \
    M##_V1(1, Enabled, Everyone, bool) \
    M##_V1(2, PhishingDetectionEnabled, Everyone, bool) \
    M##_V1(3, AdultContentDetectionEnabled, Everyone, bool) \
    M##_V1(4, CurrentPresetChanged, Everyone, const std::wstring&) \
    M##_V1(5, PresetAdded, Everyone, const std::wstring&) \
    M##_V1(6, PresetRemoved, Everyone, const std::wstring&) \
    M##_V1(7, PresetUpdated, Everyone, const std::wstring&) \
    M##_V2(8, ExcludeUrlsAdded, Everyone, const std::wstring&, const std::vector<CorvaneParentalControl::ExcludeUrl>&) \
    M##_V2(9, ExcludeUrlsDeleted, Everyone, const std::wstring&, const std::vector<std::uint64_t>&) \
    M##_V1(10, ExcludeUrlsCleared, Everyone, const std::wstring&) \
    M##_V1(11, MalwareScannerEnabled, Everyone, bool) \
    M##_V1(12, MalwareUrlsDetectionEnabled, Everyone, bool) \
    M##_V1(13, ScanArchivesEnabled, Everyone, bool) \
    M##_V1(14, ScanPackedEnabled, Everyone, bool) \
    M##_V1(15, SmartScanEnabled, Everyone, bool) \
    M##_V1(16, DeepScanEnabled, Everyone, bool) \
    M##_V1(17, MalwareScannerInitialized, Everyone, bool)
// clang-format on

RCF_BEGIN(IRpcWebProtectionSignal, "IRpcWebProtectionSignal")
CORVANE_SIGNAL_METHODS(WebProtection, RCF_METHOD)
RCF_END(IRpcWebProtectionSignal)
CORVANE_SIGNAL_AUDIENCES(WebProtection)

template <>
inline std::wstring PipeName<IRpcWebProtection>() {
    // Identifies this interface alone, so a header copied to start a new interface needs a fresh
    // value here. Changing it cuts off programs built with the old one until they are rebuilt.
    return L"{27CA7DB8-8E05-488F-9A62-0FEFEF496E73}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcWebProtectionData {
    // Includes the methods made from the settings table, so a switch added there becomes part of
    // this type without an edit here.
    typedef IRpcWebProtection Interface;
    // The preset callbacks carry a string and not the preset, so a program reads the new state
    // with `QueryPreset`. `ExcludeUrlsAdded` instead carries full `ExcludeUrl` records, although
    // `AddExcludeUrls` takes plain strings, so a program can extend its list without another
    // query.
    typedef IRpcWebProtectionSignal Signal;
};

}  // namespace CorvaneServiceKernel
