#pragma once

#include "CorvaneAntiSpam/ProtectionLevel.h"
#include "CorvaneEmailProtection/Settings.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/SettingMethods.h"
#include "CorvaneServiceKernel/WhiteListElement.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// E-mail protection: its switch and the anti-spam level, whose methods (ids 3 to 6) are made from the module's table
// (CorvaneEmailProtection/Settings.h), the interface language it tags mail in, and the safe list of senders whose
// mail is let through unscanned.
RCF_BEGIN(IRpcEmailProtection, "IRpcEmailProtection")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Installed)
RCF_METHOD_R0(2, bool, Initialized)
CORVANE_EMAILPROTECTION_SETTINGS(CORVANE_SETTING_METHODS, _)
RCF_METHOD_V1(7, CurrentLocale, std::int32_t)
RCF_METHOD_V3(8, QueryWhiteList, std::uint64_t, std::uint64_t, std::vector<WhiteListElement>&)
RCF_METHOD_R0(9, std::uint64_t, WhiteListElementsCount)
RCF_METHOD_V2(10, QueryWhiteListElement, std::uint64_t, WhiteListElement&)
RCF_METHOD_V1(11, UpdateWhiteListElement, const WhiteListElement&)
RCF_METHOD_V1(12, AddToWhiteList, const WhiteListElement&)
RCF_METHOD_V1(13, RemoveFromWhiteList, const std::vector<std::uint64_t>&)
RCF_METHOD_R1(14, bool, ElementInWhiteList, const WhiteListElement&)
RCF_END(IRpcEmailProtection)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_EmailProtection(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Installed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    CORVANE_EMAILPROTECTION_SETTINGS(CORVANE_SETTING_RULES, R) \
    R(7, CurrentLocale, ChangesMachineWide, Harmless, Direct, (Languages), NoQuota, \
        "everyone: only the language the module writes its notes in") \
    R(8, QueryWhiteList, ReadsPerUser, Everyone, Direct, (), NoQuota, "everyone, filtered: only their own senders") \
    R(9, WhiteListElementsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: counts their own senders") \
    R(10, QueryWhiteListElement, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: another's element reads empty") \
    R(11, UpdateWhiteListElement, ChangesPerUser, AdministratorOr(OwnsElement), PinLock, \
        (Checked<WhiteListElementBounds>), NoQuota, "administrator, or the element's owner") \
    R(12, AddToWhiteList, ChangesPerUser, Everyone, PinLock, (Checked<WhiteListElementBounds>), \
        Quota(OwnSenders, SafeList), "everyone; the element is the caller's") \
    R(13, RemoveFromWhiteList, ChangesPerUser, AdministratorOr(OwnsElements), PinLock, (List<IdItems>), NoQuota, \
        "administrator, or the elements' owner") \
    R(14, ElementInWhiteList, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: answers for their own senders only")
// clang-format on

namespace MethodRules {
// A safe-list sender as one request may store it.
struct WhiteListElementBounds {
    static constexpr std::size_t AddressBytes = EmailBytes;
    static constexpr std::size_t DescriptionBytes = NameBytes;
    static std::string Describe() {
        return "an address of at most " + std::to_string(AddressBytes) + " bytes and a description of at most " +
               std::to_string(DescriptionBytes);
    }
    static std::string Fault(const WhiteListElement& element) {
        if (WireBytes(element.Email) > AddressBytes)
            return "an address of more than " + std::to_string(AddressBytes) + " bytes";
        if (WireBytes(element.Description) > DescriptionBytes)
            return "a description of more than " + std::to_string(DescriptionBytes) + " bytes";
        return std::string();
    }
};
}  // namespace MethodRules

// The callbacks of `IRpcEmailProtectionSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_EmailProtection(M) \
    M##_V1(0, Initialized, Everyone, bool) \
    M##_V1(1, Enabled, Everyone, bool) \
    M##_V1(2, AggresivityLevelChanged, Everyone, CorvaneAntiSpam::ProtectionLevel::Enum) \
    M##_V1(3, WhiteListElementAdded, OwnerAndAdministrators, std::uint64_t) \
    M##_V1(4, WhiteListElementsRemoved, Everyone, const std::vector<std::uint64_t>&) \
    M##_V1(5, WhiteListElementUpdated, OwnerAndAdministrators, std::uint64_t) \
    M##_V0(6, WhiteListCleared, Everyone)
// clang-format on

RCF_BEGIN(IRpcEmailProtectionSignal, "IRpcEmailProtectionSignal")
CORVANE_SIGNAL_METHODS(EmailProtection, RCF_METHOD)
RCF_END(IRpcEmailProtectionSignal)
CORVANE_SIGNAL_AUDIENCES(EmailProtection)

template <>
inline std::wstring PipeName<IRpcEmailProtection>() {
    return L"{7F134F23-7FE1-4E86-A54F-C0BB2017F053}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcEmailProtectionData {
    typedef IRpcEmailProtection Interface;
    typedef IRpcEmailProtectionSignal Signal;
};

}  // namespace CorvaneServiceKernel
