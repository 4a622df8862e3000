#pragma once

#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneScanner/ScanPath.h"
#include "CorvaneScanner/State.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/ScannerProgress.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The on-demand scanner and its cleaner: scan options and scan paths per scan type, starting, pausing and
// stopping scans and cleanings, and every event of both. The option methods come in pairs of one name: the
// setter (scan type and value) first, the getter right after it.
RCF_BEGIN(IRpcScanner, "IRpcScanner")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
RCF_METHOD_V2(2, DatabaseInfo, std::uint32_t&, std::wstring&)
RCF_METHOD_V2(3, ScanArchives, CorvaneCommon::ScanType::Enum, bool)
RCF_METHOD_R1(4, bool, ScanArchives, CorvaneCommon::ScanType::Enum)
RCF_METHOD_V2(5, ScanEmail, CorvaneCommon::ScanType::Enum, bool)
RCF_METHOD_R1(6, bool, ScanEmail, CorvaneCommon::ScanType::Enum)
RCF_METHOD_V2(7, DeepScan, CorvaneCommon::ScanType::Enum, bool)
RCF_METHOD_R1(8, bool, DeepScan, CorvaneCommon::ScanType::Enum)
RCF_METHOD_V2(9, ScanProcesses, CorvaneCommon::ScanType::Enum, bool)
RCF_METHOD_R1(10, bool, ScanProcesses, CorvaneCommon::ScanType::Enum)
RCF_METHOD_V2(11, ScanCookies, CorvaneCommon::ScanType::Enum, bool)
RCF_METHOD_R1(12, bool, ScanCookies, CorvaneCommon::ScanType::Enum)
RCF_METHOD_V2(13, ScanRegistry, CorvaneCommon::ScanType::Enum, bool)
RCF_METHOD_R1(14, bool, ScanRegistry, CorvaneCommon::ScanType::Enum)
RCF_METHOD_V2(15, ScanRootkits, CorvaneCommon::ScanType::Enum, bool)
RCF_METHOD_R1(16, bool, ScanRootkits, CorvaneCommon::ScanType::Enum)
RCF_METHOD_V2(17, SmartScan, CorvaneCommon::ScanType::Enum, bool)
RCF_METHOD_R1(18, bool, SmartScan, CorvaneCommon::ScanType::Enum)
RCF_METHOD_V2(19, ScanBootSectors, CorvaneCommon::ScanType::Enum, bool)
RCF_METHOD_R1(20, bool, ScanBootSectors, CorvaneCommon::ScanType::Enum)
RCF_METHOD_R1(21, std::uint64_t, ScanPathsCount, CorvaneCommon::ScanType::Enum)
RCF_METHOD_V4(22, QueryScanPaths, CorvaneCommon::ScanType::Enum, std::uint64_t, std::uint64_t,
              std::vector<CorvaneScanner::ScanPath>&)
RCF_METHOD_V2(23, AddScanPaths, CorvaneCommon::ScanType::Enum, const std::vector<std::wstring>&)
RCF_METHOD_V2(24, DeleteScanPaths, CorvaneCommon::ScanType::Enum, const std::vector<std::uint64_t>&)
RCF_METHOD_V1(25, ClearScanPaths, CorvaneCommon::ScanType::Enum)
RCF_METHOD_R0(26, CorvaneScanner::State::Enum, CurrentState)
RCF_METHOD_V2(27, StartScanner, CorvaneCommon::ScanType::Enum, std::uint32_t)
RCF_METHOD_V3(28, StartScanner, CorvaneCommon::ScanMode::Enum, CorvaneCommon::ScanType::Enum, std::uint32_t)
RCF_METHOD_V0(29, StopScanner)
RCF_METHOD_V0(30, PauseScanner)
RCF_METHOD_V0(31, ResumeScanner)
RCF_METHOD_V2(32, StartCleaner, std::uint64_t, std::uint32_t)
RCF_METHOD_V0(33, StopCleaner)
RCF_METHOD_V0(34, PauseCleaner)
RCF_METHOD_V0(35, ResumeCleaner)
RCF_METHOD_V1(36, ConfirmEmailClean, bool)
RCF_METHOD_R0(37, std::wstring, DefinitionsVersion)
RCF_END(IRpcScanner)

// The callbacks of `IRpcScannerSignal`, one M##_V<n>(id, Name, arguments) each: the declaration below and the
// programs' callback objects are both made from this list (CallBackList.h).
// clang-format off
#define CORVANE_SIGNAL_METHODS_Scanner(M) \
    M##_V1(0, Initialized, bool) \
    M##_V0(1, ScannerBusy) \
    M##_V1(2, ConfigurationChanged, CorvaneCommon::ScanType::Enum) \
    M##_V2(3, ScanPathsAdded, CorvaneCommon::ScanType::Enum, const std::vector<CorvaneScanner::ScanPath>&) \
    M##_V2(4, ScanPathsDeleted, CorvaneCommon::ScanType::Enum, const std::vector<std::uint64_t>&) \
    M##_V1(5, ScanPathsCleared, CorvaneCommon::ScanType::Enum) \
    M##_V2(6, ScanStarted, CorvaneCommon::ScanMode::Enum, CorvaneCommon::ScanType::Enum) \
    M##_V1(7, ScanProgressChanged, const ScannerProgress&) \
    M##_V0(8, ScanPaused) \
    M##_V0(9, ScanResumed) \
    M##_V1(10, ScanStopped, std::uint64_t) \
    M##_V1(11, ScanDone, std::uint64_t) \
    M##_V0(12, ScanFailed) \
    M##_V0(13, ScanReseted) \
    M##_V0(14, CleanStarted) \
    M##_V1(15, CleanProgressChanged, const ScannerProgress&) \
    M##_V0(16, CleanPaused) \
    M##_V0(17, CleanResumed) \
    M##_V1(18, CleanStopped, std::uint64_t) \
    M##_V1(19, CleanDone, std::uint64_t) \
    M##_V0(20, CleanFailed) \
    M##_V0(21, ThreatDetected) \
    M##_V0(22, EmailCleanConfirmation)
// clang-format on

RCF_BEGIN(IRpcScannerSignal, "IRpcScannerSignal")
CORVANE_SIGNAL_METHODS(Scanner, RCF_METHOD)
RCF_END(IRpcScannerSignal)

template <>
inline std::wstring PipeName<IRpcScanner>() {
    return L"{A2F45D53-4F62-47CC-9051-E7A766726367}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcScannerData {
    typedef IRpcScanner Interface;
    typedef IRpcScannerSignal Signal;
};

}  // namespace CorvaneServiceKernel
