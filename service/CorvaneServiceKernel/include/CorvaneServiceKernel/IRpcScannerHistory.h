/*
 * Sets out the contract through which programs read, change and export the scan history, and the
 * callbacks that tell them of changes. A method stands twice under one id, in the RCF declaration
 * and in the rule table, so adding or changing a method means editing both. `LastScan` has two
 * rows because it is overloaded, and the ids 25 and 26 tell the overloads apart. A rule row that
 * lists argument bounds has one entry for each argument in order: row 29 has five, with the set of
 * fates second. The rules are a macro, so the names in them are looked up where the table is
 * expanded.
 */
#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/ScannerHistoryFate.h"
#include "CorvaneServiceKernel/ScannerHistoryInfectedObject.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The scan reports and their detections, by kind (all, not processed, ignored, quarantined, failed, deleted,
// disinfected) and by fate (each object once: ScannerHistoryFate), the scan action of detections, and the export of a
// report. The lists come a page at a time, which may be shorter than asked (a bound of rows and bytes per reply):
// a reader goes on from the offset it reached.
RCF_BEGIN(IRpcScannerHistory, "IRpcScannerHistory")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
RCF_METHOD_R0(2, std::uint64_t, ReportsCount)
RCF_METHOD_V3(3, QueryReports, std::uint64_t, std::uint64_t, std::vector<ScannerHistoryReport>&)
RCF_METHOD_V2(4, QueryReport, std::uint64_t, ScannerHistoryReport&)
RCF_METHOD_V1(5, DeleteReports, const std::vector<std::uint64_t>&)
RCF_METHOD_V0(6, DeleteAllReports)
RCF_METHOD_R1(7, std::uint64_t, TotalInfectedObjectsCount, std::uint64_t)
RCF_METHOD_V4(8, QueryTotalInfectedObjects, std::uint64_t, std::uint64_t, std::uint64_t,
              std::vector<ScannerHistoryInfectedObject>&)
RCF_METHOD_R1(9, std::uint64_t, NonProcessedInfectedObjectsCount, std::uint64_t)
RCF_METHOD_V4(10, QueryNonProcessedInfectedObjects, std::uint64_t, std::uint64_t, std::uint64_t,
              std::vector<ScannerHistoryInfectedObject>&)
RCF_METHOD_R1(11, std::uint64_t, IgnoredInfectedObjectsCount, std::uint64_t)
RCF_METHOD_V4(12, QueryIgnoredInfectedObjects, std::uint64_t, std::uint64_t, std::uint64_t,
              std::vector<ScannerHistoryInfectedObject>&)
RCF_METHOD_R1(13, std::uint64_t, QuarantinedInfectedObjectsCount, std::uint64_t)
RCF_METHOD_V4(14, QueryQuarantinedInfectedObjects, std::uint64_t, std::uint64_t, std::uint64_t,
              std::vector<ScannerHistoryInfectedObject>&)
RCF_METHOD_R1(15, std::uint64_t, FailedInfectedObjectsCount, std::uint64_t)
RCF_METHOD_V4(16, QueryFailedInfectedObjects, std::uint64_t, std::uint64_t, std::uint64_t,
              std::vector<ScannerHistoryInfectedObject>&)
RCF_METHOD_R1(17, std::uint64_t, DeletedInfectedObjectsCount, std::uint64_t)
RCF_METHOD_V4(18, QueryDeletedInfectedObjects, std::uint64_t, std::uint64_t, std::uint64_t,
              std::vector<ScannerHistoryInfectedObject>&)
RCF_METHOD_R1(19, std::uint64_t, DisinfectedObjectsCount, std::uint64_t)
RCF_METHOD_V4(20, QueryDisinfectedObjects, std::uint64_t, std::uint64_t, std::uint64_t,
              std::vector<ScannerHistoryInfectedObject>&)
RCF_METHOD_V2(21, InfectedObjectScanAction, std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum)
RCF_METHOD_V2(22, NonProcessedInfectedObjectsScanAction, std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum)
RCF_METHOD_R1(23, bool, RebootNeeded, std::uint64_t)
RCF_METHOD_R0(24, bool, SystemScanOld)
RCF_METHOD_R0(25, std::wstring, LastScan)
RCF_METHOD_R1(26, std::wstring, LastScan, CorvaneCommon::ScanType::Enum)
RCF_METHOD_V2(27, ExportReport, std::uint64_t, const std::wstring&)
RCF_METHOD_R1(28, bool, LastReportId, std::uint64_t&)
RCF_METHOD_V5(29, QueryInfectedObjectsByFate, std::uint64_t, std::uint32_t, std::uint64_t, std::uint64_t,
              std::vector<ScannerHistoryInfectedObject>&)
RCF_METHOD_R0(30, std::uint64_t, RemainingThreatsCount)
RCF_END(IRpcScannerHistory)

// The words of the rules several rows below share, each named once.
namespace ScannerHistoryWords {
// Shared by rows 3 and 4, which return the same report type, one as a list and one singly. Both
// rows admit `Everyone`, so these words describe a limit on what the answer contains, not on who
// may call. The adjacent literals are joined into one string, so the space before each closing
// quote has to stay or two words would run together.
inline constexpr char FilteredReport[] =
    "everyone, filtered: a report names no path the caller could not read, and counts the detections it does not "
    "show them";
// Used by the count of each kind of detection, the odd ids from 7 to 19. The number depends on the
// caller as well as on the report: if a report has 10 detections and the caller could read the
// files of 7, these words promise 7. Row 30 has its own words because it counts only the threats
// that are still there.
inline constexpr char FilteredCount[] = "everyone, filtered: counts the detections of files they could read";
// Used by the even ids from 8 to 20, each the list that goes with the count one id below it.
// Because a page may be shorter than asked, a reader must advance by the number of rows it
// received: after asking for 100 from offset 0 and getting 60, it goes on at 60, since going on at
// 100 would skip 40 detections. Row 29 has its own words because it also selects by fate.
inline constexpr char FilteredDetections[] = "everyone, filtered: detections of files they could read";
// Shared by both overloads of `LastScan`, with and without a scan type. By these words another
// user's quick scan counts for the caller, while that user's scan of any other type does not. Row
// 28 follows a different rule, putting the caller's own waiting report first and leaving out other
// users' quick and full scans, so it can't share this text.
inline constexpr char OwnAndSharedScans[] =
    "everyone; the caller's own scans, the service's and anyone's quick or full scan";
}  // namespace ScannerHistoryWords

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_ScannerHistory(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, ReportsCount, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(3, QueryReports, ReadsPerUser, Everyone, Direct, (), NoQuota, ScannerHistoryWords::FilteredReport) \
    R(4, QueryReport, ReadsPerUser, Everyone, Direct, (), NoQuota, ScannerHistoryWords::FilteredReport) \
    R(5, DeleteReports, ChangesMachineWide, Administrator, PinLock, (List<IdItems>), NoQuota, "administrator") \
    R(6, DeleteAllReports, ChangesMachineWide, Administrator, PinLock, (), NoQuota, "administrator") \
    R(7, TotalInfectedObjectsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, ScannerHistoryWords::FilteredCount) \
    R(8, QueryTotalInfectedObjects, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        ScannerHistoryWords::FilteredDetections) \
    R(9, NonProcessedInfectedObjectsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        ScannerHistoryWords::FilteredCount) \
    R(10, QueryNonProcessedInfectedObjects, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        ScannerHistoryWords::FilteredDetections) \
    R(11, IgnoredInfectedObjectsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        ScannerHistoryWords::FilteredCount) \
    R(12, QueryIgnoredInfectedObjects, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        ScannerHistoryWords::FilteredDetections) \
    R(13, QuarantinedInfectedObjectsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        ScannerHistoryWords::FilteredCount) \
    R(14, QueryQuarantinedInfectedObjects, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        ScannerHistoryWords::FilteredDetections) \
    R(15, FailedInfectedObjectsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, ScannerHistoryWords::FilteredCount) \
    R(16, QueryFailedInfectedObjects, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        ScannerHistoryWords::FilteredDetections) \
    R(17, DeletedInfectedObjectsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        ScannerHistoryWords::FilteredCount) \
    R(18, QueryDeletedInfectedObjects, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        ScannerHistoryWords::FilteredDetections) \
    R(19, DisinfectedObjectsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, ScannerHistoryWords::FilteredCount) \
    R(20, QueryDisinfectedObjects, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        ScannerHistoryWords::FilteredDetections) \
    R(21, InfectedObjectScanAction, ChangesPerUser, AdministratorOr(MayChooseForDetection), Direct, \
        (Any, ScanActions), NoQuota, \
        "administrator, or the owner of the report for a detection shown to them, with an action that does not leave " \
        "the threat") \
    R(22, NonProcessedInfectedObjectsScanAction, ChangesPerUser, AdministratorOr(MayChooseForReport), Direct, \
        (Any, ScanActions), NoQuota, \
        "administrator, or the owner of the report, with an action that does not leave the threat") \
    R(23, RebootNeeded, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(24, SystemScanOld, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(25, LastScan, ReadsCallers, Everyone, Direct, (), NoQuota, ScannerHistoryWords::OwnAndSharedScans) \
    R(26, LastScan, ReadsCallers, Everyone, Direct, (ScanTypes), NoQuota, ScannerHistoryWords::OwnAndSharedScans) \
    R(27, ExportReport, ChangesPerUser, Everyone, Direct, (Any, Text<PathBytes>), Reserve(ExportBytes), \
        "everyone, as themselves; the export names only what the caller could read and counts the rest") \
    R(28, LastReportId, ReadsCallers, Everyone, Direct, (), NoQuota, \
        "everyone; the caller's own waiting report first, else the newest of the caller's own scans and the " \
        "service's, however it ended") \
    R(29, QueryInfectedObjectsByFate, ReadsPerUser, Everyone, Direct, (Any, Fates, Any, Any, Any), NoQuota, \
        "everyone, filtered: detections of files they could read, a page of the fates asked for") \
    R(30, RemainingThreatsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: counts the threats of files they could read that are still there")
// clang-format on

namespace MethodRules {
// The scan actions there are.
using ScanActions = Range<CorvaneAntiMalwareEngine::ScanAction::Default, CorvaneAntiMalwareEngine::ScanAction::Skip>;
// A set of fates (ScannerHistoryFate's bits), none of them a bit no fate has.
using Fates = Range<std::uint32_t(0), ScannerHistoryFate::Every>;
}  // namespace MethodRules

// The callbacks of `IRpcScannerHistorySignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_ScannerHistory(M) \
    M##_V0(0, AllReportsDeleted, Everyone) \
    M##_V1(1, ReportsDeleted, Everyone, const std::vector<std::uint64_t>&) \
    M##_V1(2, ReportAdded, Everyone, std::uint64_t) \
    M##_V2(3, InfectedObjectScanActionChanged, Everyone, std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum) \
    M##_V2(4, NonProcessedInfectedObjectsScanActionChanged, Everyone, std::uint64_t, \
        CorvaneAntiMalwareEngine::ScanAction::Enum)
// clang-format on

RCF_BEGIN(IRpcScannerHistorySignal, "IRpcScannerHistorySignal")
CORVANE_SIGNAL_METHODS(ScannerHistory, RCF_METHOD)
RCF_END(IRpcScannerHistorySignal)
CORVANE_SIGNAL_AUDIENCES(ScannerHistory)

template <>
inline std::wstring PipeName<IRpcScannerHistory>() {
    // Both ends must use exactly this text, braces included, so a program built with another value
    // would not find the service, and no other interface may have the same one. The specialization
    // is marked `inline` because a full specialization of a function template is an ordinary
    // function: without it, two source files including this header would each define it and the
    // link would fail. It must also be declared before anything uses
    // `PipeName<IRpcScannerHistory>`.
    return L"{6CC038FB-D0B4-4F1F-8AEE-C89CD7F6B3DB}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcScannerHistoryData {
    // The calls from programs to the kernel. Templates that take this struct find the type under
    // the fixed name `Interface`, as in the other interfaces' data structs, so renaming it here
    // alone would break them.
    typedef IRpcScannerHistory Interface;
    // The callbacks, which run the other way. Their ids are numbered separately from the methods':
    // 0 is `AllReportsDeleted` here and `Identify` in the interface. `ReportAdded` carries one
    // number and no report, so a program that wants to show the contents has to ask for them, and
    // then gets the answer filtered for its own user.
    typedef IRpcScannerHistorySignal Signal;
};

}  // namespace CorvaneServiceKernel
