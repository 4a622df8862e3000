#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScannerScheduler/Period.h"
#include "CorvaneScannerScheduler/Settings.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/ScannerSchedule.h"
#include "CorvaneServiceKernel/SettingMethods.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The schedule of automatic scans: its settings, whose methods (ids 2 to 9) are made from the scheduler's table
// (CorvaneScannerScheduler/Settings.h), its days, and the whole schedule in one answer (QuerySchedule). The scan time
// travels as ISO basic text ("20020131T120000"); day lists hold one entry per day, 1 for an enabled day.
RCF_BEGIN(IRpcScannerScheduler, "IRpcScannerScheduler")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
CORVANE_SCANNERSCHEDULER_SETTINGS(CORVANE_SETTING_METHODS, _)
RCF_METHOD_V2(10, EnableWeekDay, std::uint64_t, bool)
RCF_METHOD_V2(11, EnableMonthDay, std::uint64_t, bool)
RCF_METHOD_V1(12, QueryWeekDays, std::vector<std::int32_t>&)
RCF_METHOD_V1(13, QueryMonthDays, std::vector<std::int32_t>&)
RCF_METHOD_V1(14, QuerySchedule, ScannerSchedule&)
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
    CORVANE_SCANNERSCHEDULER_SETTINGS(CORVANE_SETTING_RULES, R) \
    R(10, EnableWeekDay, ChangesMachineWide, AdministratorIf(SwitchesDayOff), PinLock, \
        (Range<std::uint64_t{0}, std::uint64_t{6}>, Any), NoQuota, ScannerSchedulerWords::DayOff) \
    R(11, EnableMonthDay, ChangesMachineWide, AdministratorIf(SwitchesDayOff), PinLock, \
        (Range<std::uint64_t{0}, std::uint64_t{30}>, Any), NoQuota, ScannerSchedulerWords::DayOff) \
    R(12, QueryWeekDays, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(13, QueryMonthDays, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(14, QuerySchedule, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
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
