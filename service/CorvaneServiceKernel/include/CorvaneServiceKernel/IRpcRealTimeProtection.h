#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// Real-time (on-access) protection: its switch and scan settings, and the threats it dealt with. Two methods of
// one name are the setter (first) and the getter.
RCF_BEGIN(IRpcRealTimeProtection, "IRpcRealTimeProtection")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Installed)
RCF_METHOD_R0(2, bool, Initialized)
RCF_METHOD_V1(3, Enable, bool)
RCF_METHOD_R0(4, bool, Enabled)
RCF_METHOD_V1(5, ScanNetworkFiles, bool)
RCF_METHOD_R0(6, bool, ScanNetworkFiles)
RCF_METHOD_V1(7, ScanAction, CorvaneAntiMalwareEngine::ScanAction::Enum)
RCF_METHOD_R0(8, CorvaneAntiMalwareEngine::ScanAction::Enum, ScanAction)
RCF_METHOD_V1(9, ScanArchivedFiles, bool)
RCF_METHOD_R0(10, bool, ScanArchivedFiles)
RCF_METHOD_V1(11, ScanEmails, bool)
RCF_METHOD_R0(12, bool, ScanEmails)
RCF_METHOD_V1(13, DeepScan, bool)
RCF_METHOD_R0(14, bool, DeepScan)
RCF_METHOD_V1(15, SmartScan, bool)
RCF_METHOD_R0(16, bool, SmartScan)
RCF_METHOD_V1(17, ScanBootSectors, bool)
RCF_METHOD_R0(18, bool, ScanBootSectors)
RCF_METHOD_R0(19, bool, FileSizeLimitEnabled)
RCF_METHOD_V1(20, EnableFileSizeLimit, bool)
RCF_METHOD_V1(21, MaxFileSize, std::uint64_t)
RCF_METHOD_R0(22, std::uint64_t, MaxFileSize)
RCF_END(IRpcRealTimeProtection)

// The words of the rules several rows below share, each named once.
namespace RealTimeProtectionWords {
inline constexpr char SwitchOff[] = "administrator to switch it off";
}  // namespace RealTimeProtectionWords

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_RealTimeProtection(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Installed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(3, Enable, ChangesMachineWide, AdministratorIf(SwitchesOff), PinLock, (), NoQuota, \
        RealTimeProtectionWords::SwitchOff) \
    R(4, Enabled, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(5, ScanNetworkFiles, ChangesMachineWide, AdministratorIf(SwitchesOff), PinLock, (), NoQuota, \
        RealTimeProtectionWords::SwitchOff) \
    R(6, ScanNetworkFiles, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(7, ScanAction, ChangesMachineWide, AdministratorIf(LeavesDetections), PinLock, \
        (Range<CorvaneAntiMalwareEngine::ScanAction::Default, CorvaneAntiMalwareEngine::ScanAction::Skip>), NoQuota, \
        "administrator to choose an action but the quarantine or deletion") \
    R(8, ScanAction, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(9, ScanArchivedFiles, ChangesMachineWide, AdministratorIf(SwitchesOff), PinLock, (), NoQuota, \
        RealTimeProtectionWords::SwitchOff) \
    R(10, ScanArchivedFiles, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(11, ScanEmails, ChangesMachineWide, AdministratorIf(SwitchesOff), PinLock, (), NoQuota, \
        RealTimeProtectionWords::SwitchOff) \
    R(12, ScanEmails, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(13, DeepScan, ChangesMachineWide, AdministratorIf(SwitchesOff), PinLock, (), NoQuota, \
        RealTimeProtectionWords::SwitchOff) \
    R(14, DeepScan, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(15, SmartScan, ChangesMachineWide, Administrator, PinLock, (), NoQuota, \
        "administrator (it decides which opens every user's files are scanned at)") \
    R(16, SmartScan, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(17, ScanBootSectors, ChangesMachineWide, AdministratorIf(SwitchesOff), PinLock, (), NoQuota, \
        RealTimeProtectionWords::SwitchOff) \
    R(18, ScanBootSectors, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(19, FileSizeLimitEnabled, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(20, EnableFileSizeLimit, ChangesMachineWide, AdministratorIf(SwitchesOn), PinLock, (), NoQuota, \
        "administrator to switch the limit on") \
    R(21, MaxFileSize, ChangesMachineWide, AdministratorIf(SetsLimit), PinLock, \
        (Range<std::uint64_t{0}, LargestFileSizeLimit>), NoQuota, "administrator to set a limit") \
    R(22, MaxFileSize, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
// clang-format on

namespace MethodRules {
// The largest file size limit real-time protection keeps, in bytes (9999 MiB): the module reads a larger stored one
// as this, so a larger one asked for would be stored and not be what is in force.
constexpr std::uint64_t LargestFileSizeLimit = 9999ull * 1048576ull;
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
