#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScannerScheduler/Period.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The schedule of automatic scans. The scan time travels as ISO basic text ("20020131T120000"); day lists hold
// one entry per day, 1 for an enabled day.
RCF_BEGIN(IRpcScannerScheduler, "IRpcScannerScheduler")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
RCF_METHOD_V1(2, Enable, bool)
RCF_METHOD_R0(3, bool, Enabled)
RCF_METHOD_V1(4, Period, CorvaneScannerScheduler::Period::Enum)
RCF_METHOD_R0(5, CorvaneScannerScheduler::Period::Enum, Period)
RCF_METHOD_V1(6, ScanType, CorvaneCommon::ScanType::Enum)
RCF_METHOD_R0(7, CorvaneCommon::ScanType::Enum, ScanType)
RCF_METHOD_V1(8, ScanTime, const std::string&)
RCF_METHOD_R0(9, std::string, ScanTime)
RCF_METHOD_V2(10, EnableWeekDay, std::uint64_t, bool)
RCF_METHOD_V2(11, EnableMonthDay, std::uint64_t, bool)
RCF_METHOD_V1(12, QueryWeekDays, std::vector<std::int32_t>&)
RCF_METHOD_V1(13, QueryMonthDays, std::vector<std::int32_t>&)
RCF_END(IRpcScannerScheduler)

// The words of the rules several rows below share, each named once.
namespace ScannerSchedulerWords {
inline constexpr char DayOff[] = "administrator to switch a day off";
}  // namespace ScannerSchedulerWords

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_ScannerScheduler(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, Enable, ChangesMachineWide, AdministratorIf(SwitchesOff), PinLock, (), NoQuota, \
        "administrator to switch it off") \
    R(3, Enabled, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(4, Period, ChangesMachineWide, AdministratorIf(LengthensPeriod), PinLock, \
        (Range<CorvaneScannerScheduler::Period::Daily, CorvaneScannerScheduler::Period::Monthly>), NoQuota, \
        "administrator to lengthen it") \
    R(5, Period, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(6, ScanType, ChangesMachineWide, AdministratorIf(ScansLess), PinLock, (ScanTypes), NoQuota, \
        "administrator to choose a type but Full or the current") \
    R(7, ScanType, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(8, ScanTime, ChangesMachineWide, Administrator, PinLock, (IsoTime), NoQuota, \
        "administrator (any other time may put a scan off or skip one)") \
    R(9, ScanTime, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(10, EnableWeekDay, ChangesMachineWide, AdministratorIf(SwitchesDayOff), PinLock, \
        (Range<std::uint64_t{0}, std::uint64_t{6}>, Any), NoQuota, ScannerSchedulerWords::DayOff) \
    R(11, EnableMonthDay, ChangesMachineWide, AdministratorIf(SwitchesDayOff), PinLock, \
        (Range<std::uint64_t{0}, std::uint64_t{30}>, Any), NoQuota, ScannerSchedulerWords::DayOff) \
    R(12, QueryWeekDays, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(13, QueryMonthDays, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
// clang-format on

// The callbacks of `IRpcScannerSchedulerSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_ScannerScheduler(M) \
    M##_V1(0, Initialized, Everyone, bool) \
    M##_V1(1, Enabled, Everyone, bool) \
    M##_V1(2, PeriodChanged, Everyone, CorvaneScannerScheduler::Period::Enum) \
    M##_V1(3, ScanTypeChanged, Everyone, CorvaneCommon::ScanType::Enum) \
    M##_V1(4, ScanTimeChanged, Everyone, const std::string&) \
    M##_V2(5, WeekDayEnabled, Everyone, std::uint64_t, bool) \
    M##_V2(6, MonthDayEnabled, Everyone, std::uint64_t, bool)
// clang-format on

RCF_BEGIN(IRpcScannerSchedulerSignal, "IRpcScannerSchedulerSignal")
CORVANE_SIGNAL_METHODS(ScannerScheduler, RCF_METHOD)
RCF_END(IRpcScannerSchedulerSignal)
CORVANE_SIGNAL_AUDIENCES(ScannerScheduler)

template <>
inline std::wstring PipeName<IRpcScannerScheduler>() {
    return L"{07EB1150-DC60-4404-B352-B592E9C37BFC}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcScannerSchedulerData {
    typedef IRpcScannerScheduler Interface;
    typedef IRpcScannerSchedulerSignal Signal;
};

}  // namespace CorvaneServiceKernel
