#pragma once

#include "CorvaneAntiSpam/ProtectionLevel.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/WhiteListElement.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// E-mail protection: its switch, the anti-spam level, the interface language it tags mail in, and the safe list
// of senders whose mail is let through unscanned.
RCF_BEGIN(IRpcEmailProtection, "IRpcEmailProtection")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Installed)
RCF_METHOD_R0(2, bool, Initialized)
RCF_METHOD_V1(3, Enable, bool)
RCF_METHOD_R0(4, bool, Enabled)
RCF_METHOD_V1(5, AggresivityLevel, CorvaneAntiSpam::ProtectionLevel::Enum)
RCF_METHOD_R0(6, CorvaneAntiSpam::ProtectionLevel::Enum, AggresivityLevel)
RCF_METHOD_V1(7, CurrentLocale, std::int32_t)
RCF_METHOD_V3(8, QueryWhiteList, std::uint64_t, std::uint64_t, std::vector<WhiteListElement>&)
RCF_METHOD_R0(9, std::uint64_t, WhiteListElementsCount)
RCF_METHOD_V2(10, QueryWhiteListElement, std::uint64_t, WhiteListElement&)
RCF_METHOD_V1(11, UpdateWhiteListElement, const WhiteListElement&)
RCF_METHOD_V1(12, AddToWhiteList, const WhiteListElement&)
RCF_METHOD_V1(13, RemoveFromWhiteList, const std::vector<std::uint64_t>&)
RCF_METHOD_R1(14, bool, ElementInWhiteList, const WhiteListElement&)
RCF_END(IRpcEmailProtection)

// The callbacks of `IRpcEmailProtectionSignal`, one M##_V<n>(id, Name, arguments) each: the declaration below and the
// programs' callback objects are both made from this list (CallBackList.h).
// clang-format off
#define CORVANE_SIGNAL_METHODS_EmailProtection(M) \
    M##_V1(0, Initialized, bool) \
    M##_V1(1, Enabled, bool) \
    M##_V1(2, AggresivityLevelChanged, CorvaneAntiSpam::ProtectionLevel::Enum) \
    M##_V1(3, WhiteListElementAdded, std::uint64_t) \
    M##_V1(4, WhiteListElementsRemoved, const std::vector<std::uint64_t>&) \
    M##_V1(5, WhiteListElementUpdated, std::uint64_t) \
    M##_V0(6, WhiteListCleared)
// clang-format on

RCF_BEGIN(IRpcEmailProtectionSignal, "IRpcEmailProtectionSignal")
CORVANE_SIGNAL_METHODS(EmailProtection, RCF_METHOD)
RCF_END(IRpcEmailProtectionSignal)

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
