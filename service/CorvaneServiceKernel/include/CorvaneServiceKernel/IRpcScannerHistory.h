#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/ScannerHistoryInfectedObject.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The scan reports and their detections, by kind (all, not processed, ignored, quarantined, failed, deleted,
// disinfected), the scan action of detections, and the export of a report.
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
RCF_END(IRpcScannerHistory)

// The callbacks of `IRpcScannerHistorySignal`, one M##_V<n>(id, Name, arguments) each: the declaration below and the
// programs' callback objects are both made from this list (CallBackList.h).
// clang-format off
#define CORVANE_SIGNAL_METHODS_ScannerHistory(M) \
    M##_V0(0, AllReportsDeleted) \
    M##_V1(1, ReportsDeleted, const std::vector<std::uint64_t>&) \
    M##_V1(2, ReportAdded, std::uint64_t) \
    M##_V2(3, InfectedObjectScanActionChanged, std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum) \
    M##_V2(4, NonProcessedInfectedObjectsScanActionChanged, std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum)
// clang-format on

RCF_BEGIN(IRpcScannerHistorySignal, "IRpcScannerHistorySignal")
CORVANE_SIGNAL_METHODS(ScannerHistory, RCF_METHOD)
RCF_END(IRpcScannerHistorySignal)

template <>
inline std::wstring PipeName<IRpcScannerHistory>() {
    return L"{6CC038FB-D0B4-4F1F-8AEE-C89CD7F6B3DB}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcScannerHistoryData {
    typedef IRpcScannerHistory Interface;
    typedef IRpcScannerHistorySignal Signal;
};

}  // namespace CorvaneServiceKernel
