#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneRealTimeProtection/Settings.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/SettingMethods.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// Real-time (on-access) protection: its settings, whose methods (ids 3 to 22) are made from the module's table
// (CorvaneRealTimeProtection/Settings.h), and the threats it dealt with.
RCF_BEGIN(IRpcRealTimeProtection, "IRpcRealTimeProtection")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Installed)
RCF_METHOD_R0(2, bool, Initialized)
CORVANE_REALTIMEPROTECTION_SETTINGS(CORVANE_SETTING_METHODS, _)
RCF_END(IRpcRealTimeProtection)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_RealTimeProtection(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Installed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    CORVANE_REALTIMEPROTECTION_SETTINGS(CORVANE_SETTING_RULES, R)
// clang-format on

namespace MethodRules {
// The largest file size limit real-time protection keeps (CorvaneRealTimeProtection/Settings.h).
constexpr std::uint64_t LargestFileSizeLimit = CorvaneRealTimeProtection::LargestFileSizeLimit;
}  // namespace MethodRules

// The callbacks of `IRpcRealTimeProtectionSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h):
// the declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_RealTimeProtection(M) \
    M##_V1(0, Initialized, Everyone, bool) \
    M##_V1(1, Enabled, Everyone, bool) \
    M##_V1(2, ScanNetworkFiles, Everyone, bool) \
    M##_V2(3, ThreatQuarantined, OwnerAndAdministrators, const std::wstring&, const std::wstring&) \
    M##_V2(4, ThreatDisinfected, OwnerAndAdministrators, const std::wstring&, const std::wstring&) \
    M##_V2(5, ThreatDeleted, OwnerAndAdministrators, const std::wstring&, const std::wstring&) \
    M##_V3(6, ScanFailed, OwnerAndAdministrators, CorvaneAntiMalwareEngine::ScanAction::Enum, const std::wstring&, \
        const std::wstring&) \
    M##_V1(7, ScanArchivedFiles, Everyone, bool) \
    M##_V1(8, ScanEmails, Everyone, bool) \
    M##_V1(9, DeepScan, Everyone, bool) \
    M##_V1(10, SmartScan, Everyone, bool) \
    M##_V1(11, ScanBootSectors, Everyone, bool) \
    M##_V1(12, ScanActionChanged, Everyone, CorvaneAntiMalwareEngine::ScanAction::Enum) \
    M##_V1(13, FileSizeLimit, Everyone, bool) \
    M##_V1(14, MaxFileSize, Everyone, std::uint64_t)
// clang-format on

RCF_BEGIN(IRpcRealTimeProtectionSignal, "IRpcRealTimeProtectionSignal")
CORVANE_SIGNAL_METHODS(RealTimeProtection, RCF_METHOD)
RCF_END(IRpcRealTimeProtectionSignal)
CORVANE_SIGNAL_AUDIENCES(RealTimeProtection)

template <>
inline std::wstring PipeName<IRpcRealTimeProtection>() {
    return L"{11F921E3-69B0-4E43-A7D7-BBF14286EDCC}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcRealTimeProtectionData {
    typedef IRpcRealTimeProtection Interface;
    typedef IRpcRealTimeProtectionSignal Signal;
};

}  // namespace CorvaneServiceKernel
