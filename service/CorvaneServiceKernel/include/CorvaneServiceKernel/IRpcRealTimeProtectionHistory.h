#pragma once

#include "CorvaneRealTimeProtectionHistory/AvcEngineExploit.h"
#include "CorvaneRealTimeProtectionHistory/AvcEngineInfectedProcess.h"
#include "CorvaneRealTimeProtectionHistory/RTPInfectedObject.h"
#include "CorvaneRealTimeProtectionHistory/Record.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The history of real-time protection and of the behaviour-monitoring engine: entries page by page, the details
// of one entry (one `QueryObject` per detail type), and deleting entries.
RCF_BEGIN(IRpcRealTimeProtectionHistory, "IRpcRealTimeProtectionHistory")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
RCF_METHOD_R0(2, std::uint64_t, TotalRecordsCount)
RCF_METHOD_V3(3, QueryRecords, std::uint64_t, std::uint64_t, std::vector<CorvaneRealTimeProtectionHistory::Record>&)
RCF_METHOD_R2(4, bool, QueryRecord, std::int32_t, CorvaneRealTimeProtectionHistory::Record&)
RCF_METHOD_R2(5, bool, QueryObject, std::int32_t, CorvaneRealTimeProtectionHistory::RTPInfectedObject&)
RCF_METHOD_R2(6, bool, QueryObject, std::int32_t, CorvaneRealTimeProtectionHistory::AvcEngineExploit&)
RCF_METHOD_R2(7, bool, QueryObject, std::int32_t, CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess&)
RCF_METHOD_V1(8, DeleteRecords, const std::vector<std::int32_t>&)
RCF_METHOD_V0(9, DeleteAllRecords)
RCF_END(IRpcRealTimeProtectionHistory)

// The words of the rules several rows below share, each named once.
namespace RealTimeProtectionHistoryWords {
inline constexpr char FilteredByRecord[] = "everyone, filtered: false for another's record";
}  // namespace RealTimeProtectionHistoryWords

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_RealTimeProtectionHistory(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, TotalRecordsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: counts records of files they could read") \
    R(3, QueryRecords, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: records of files they could read") \
    R(4, QueryRecord, ReadsPerUser, Everyone, Direct, (), NoQuota, RealTimeProtectionHistoryWords::FilteredByRecord) \
    R(5, QueryObject, ReadsPerUser, Everyone, Direct, (), NoQuota, RealTimeProtectionHistoryWords::FilteredByRecord) \
    R(6, QueryObject, ReadsPerUser, Everyone, Direct, (), NoQuota, RealTimeProtectionHistoryWords::FilteredByRecord) \
    R(7, QueryObject, ReadsPerUser, Everyone, Direct, (), NoQuota, RealTimeProtectionHistoryWords::FilteredByRecord) \
    R(8, DeleteRecords, ChangesMachineWide, Administrator, PinLock, (List<IdItems>), NoQuota, "administrator") \
    R(9, DeleteAllRecords, ChangesMachineWide, Administrator, PinLock, (), NoQuota, "administrator")
// clang-format on

// The callbacks of `IRpcRealTimeProtectionHistorySignal`, one M##_V<n>(id, Name, Audience, arguments) each
// (CallBackList.h): the declaration below, who receives each callback and the programs' callback objects are made from
// this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_RealTimeProtectionHistory(M) \
    M##_V1(0, RecordAdded, OwnerAndAdministrators, const CorvaneRealTimeProtectionHistory::Record&) \
    M##_V1(1, RecordsDeleted, Everyone, const std::vector<std::int32_t>&) \
    M##_V0(2, RecordsCleared, Everyone)
// clang-format on

RCF_BEGIN(IRpcRealTimeProtectionHistorySignal, "IRpcRealTimeProtectionHistorySignal")
CORVANE_SIGNAL_METHODS(RealTimeProtectionHistory, RCF_METHOD)
RCF_END(IRpcRealTimeProtectionHistorySignal)
CORVANE_SIGNAL_AUDIENCES(RealTimeProtectionHistory)

template <>
inline std::wstring PipeName<IRpcRealTimeProtectionHistory>() {
    return L"{8E263433-82E4-4B68-B6D9-58FA30E97922}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcRealTimeProtectionHistoryData {
    typedef IRpcRealTimeProtectionHistory Interface;
    typedef IRpcRealTimeProtectionHistorySignal Signal;
};

}  // namespace CorvaneServiceKernel
