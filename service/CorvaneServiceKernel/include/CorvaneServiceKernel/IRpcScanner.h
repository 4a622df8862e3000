#pragma once

#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneScanner/ScanPath.h"
#include "CorvaneScanner/Settings.h"
#include "CorvaneScanner/State.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/ScannerProgress.h"
#include "CorvaneServiceKernel/SettingMethods.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The on-demand scanner and its cleaner: scan options and scan paths per scan type, starting, pausing and
// stopping scans and cleanings, and every event of both. The option methods, ids 3 to 20, are made from the scanner's
// table of options (CorvaneScanner/Settings.h): for each a setter (scan type and value), then its getter.
RCF_BEGIN(IRpcScanner, "IRpcScanner")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
RCF_METHOD_V2(2, DatabaseInfo, std::uint32_t&, std::wstring&)
CORVANE_SCANNER_SETTINGS(CORVANE_SETTING_KEYED_METHODS, CorvaneCommon::ScanType::Enum)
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

// The sub-system error of StartScanner's error 38 when the caller's start waits its turn at the scanner (another
// user's scan has it): nothing started now, yet the scan starts by itself when its turn comes, so a program tells it
// as waiting, never as refused. The text says so, with how many scans wait before it. MethodRules'
// ValueOutOfBoundsError is 38001.
constexpr int ScanWaitsItsTurnError = 38002;

// The words of the rules several rows below share, each named once.
namespace ScannerWords {
inline constexpr char OwnSetRead[] = "everyone; the custom and context-menu sets read are the caller's own";
inline constexpr char OwnListRead[] = "everyone; the custom and context-menu lists read are the caller's own";
inline constexpr char OwnOrSharedList[] =
    "everyone for the caller's own custom and context-menu lists; the quick and full lists an administrator's";
inline constexpr char ScanStarter[] = "the scan's starter or an administrator";
inline constexpr char CleanStarter[] = "the clean's starter or an administrator";
}  // namespace ScannerWords

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_Scanner(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, DatabaseInfo, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    CORVANE_SCANNER_SETTINGS(CORVANE_SETTING_KEYED_RULES, (R, ScanTypes, ScannerWords::OwnSetRead)) \
    R(21, ScanPathsCount, ReadsPerUser, Everyone, Direct, (ScanTypes), NoQuota, ScannerWords::OwnListRead) \
    R(22, QueryScanPaths, ReadsPerUser, Everyone, Direct, (ScanTypes, Any, Any, Any), NoQuota, \
        ScannerWords::OwnListRead) \
    R(23, AddScanPaths, ChangesPerUser, AdministratorIf(SharedSet), Direct, \
        (ScanTypes, List<ListItems, Text<PathBytes>>), Quota(OwnScanPaths, ScanPaths), \
        "everyone for the caller's own custom and context-menu lists; the quick and full lists, which every user's " \
        "scans read, an administrator's") \
    R(24, DeleteScanPaths, ChangesPerUser, AdministratorIf(SharedSet), Direct, (ScanTypes, List<IdItems>), NoQuota, \
        ScannerWords::OwnOrSharedList) \
    R(25, ClearScanPaths, ChangesPerUser, AdministratorIf(SharedSet), Direct, (ScanTypes), NoQuota, \
        ScannerWords::OwnOrSharedList) \
    R(26, CurrentState, ReadsCallers, Everyone, Direct, (), NoQuota, \
        "everyone; the waiting threats counted are the caller's own") \
    R(27, StartScanner, ChangesMachineWide, Harmless, Direct, (ScanTypes, Any), Reserve(ReportBytes), \
        "everyone: a scan raises protection; custom and context-menu scans run with the caller's access on the " \
        "caller's own list, and a scan of the shared lists names only what the caller could read") \
    R(28, StartScanner, ChangesMachineWide, Harmless, Direct, \
        (Range<CorvaneCommon::ScanMode::Manual, CorvaneCommon::ScanMode::Automatic>, ScanTypes, Any), \
        Reserve(ReportBytes), \
        "everyone: as the other StartScanner") \
    R(29, StopScanner, ChangesMachineWide, AdministratorOr(OwnsScan), Direct, (), NoQuota, ScannerWords::ScanStarter) \
    R(30, PauseScanner, ChangesMachineWide, AdministratorOr(OwnsScan), Direct, (), NoQuota, ScannerWords::ScanStarter) \
    R(31, ResumeScanner, ChangesMachineWide, AdministratorOr(OwnsScan), Direct, (), NoQuota, \
        ScannerWords::ScanStarter) \
    R(32, StartCleaner, ChangesPerUser, AdministratorOr(OwnsReport), Direct, (), NoQuota, \
        "administrator, or the report's owner") \
    R(33, StopCleaner, ChangesMachineWide, AdministratorOr(OwnsClean), Direct, (), NoQuota, \
        ScannerWords::CleanStarter) \
    R(34, PauseCleaner, ChangesMachineWide, AdministratorOr(OwnsClean), Direct, (), NoQuota, \
        ScannerWords::CleanStarter) \
    R(35, ResumeCleaner, ChangesMachineWide, AdministratorOr(OwnsClean), Direct, (), NoQuota, \
        ScannerWords::CleanStarter) \
    R(36, ConfirmEmailClean, ChangesPerUser, Everyone, Direct, (), NoQuota, \
        "everyone; the answer is the caller's own, taken by the next clean the caller starts") \
    R(37, DefinitionsVersion, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
// clang-format on

// The callbacks of `IRpcScannerSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list. ScanFailed
// carries the failed run's report id (0 when it failed before its report was stored) and why it could not go on, in the
// words its user is told; a program that declares it without them reads none (the wire's trailing arguments).
// clang-format off
#define CORVANE_SIGNAL_METHODS_Scanner(M) \
    M##_V1(0, Initialized, Everyone, bool) \
    M##_V0(1, ScannerBusy, Everyone) \
    M##_V1(2, ConfigurationChanged, Requesters, CorvaneCommon::ScanType::Enum) \
    M##_V2(3, ScanPathsAdded, Requesters, CorvaneCommon::ScanType::Enum, const std::vector<CorvaneScanner::ScanPath>&) \
    M##_V2(4, ScanPathsDeleted, Requesters, CorvaneCommon::ScanType::Enum, const std::vector<std::uint64_t>&) \
    M##_V1(5, ScanPathsCleared, Requesters, CorvaneCommon::ScanType::Enum) \
    M##_V2(6, ScanStarted, Everyone, CorvaneCommon::ScanMode::Enum, CorvaneCommon::ScanType::Enum) \
    M##_V1(7, ScanProgressChanged, ViewersOwn, const ScannerProgress&) \
    M##_V0(8, ScanPaused, Everyone) \
    M##_V0(9, ScanResumed, Everyone) \
    M##_V1(10, ScanStopped, Everyone, std::uint64_t) \
    M##_V1(11, ScanDone, Everyone, std::uint64_t) \
    M##_V2(12, ScanFailed, ViewersOwn, std::uint64_t, const std::wstring&) \
    M##_V0(13, ScanReseted, Everyone) \
    M##_V0(14, CleanStarted, Everyone) \
    M##_V1(15, CleanProgressChanged, ViewersOwn, const ScannerProgress&) \
    M##_V0(16, CleanPaused, Everyone) \
    M##_V0(17, CleanResumed, Everyone) \
    M##_V1(18, CleanStopped, Everyone, std::uint64_t) \
    M##_V1(19, CleanDone, Everyone, std::uint64_t) \
    M##_V0(20, CleanFailed, Everyone) \
    M##_V0(21, ThreatDetected, Everyone) \
    M##_V0(22, EmailCleanConfirmation, Requesters)
// clang-format on

RCF_BEGIN(IRpcScannerSignal, "IRpcScannerSignal")
CORVANE_SIGNAL_METHODS(Scanner, RCF_METHOD)
RCF_END(IRpcScannerSignal)
CORVANE_SIGNAL_AUDIENCES(Scanner)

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
