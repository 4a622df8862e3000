#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/QuarantineRecord.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneServiceKernel {

// What to restore: a record id (first) and the path the file is restored to (second).
typedef std::vector<std::pair<std::wstring, std::wstring>> QuarantineRestoreRequests;

// The quarantined items: listing them page by page, counting them (the count arrives as a callback), restoring
// and deleting them.
RCF_BEGIN(IRpcQuarantine, "IRpcQuarantine")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
RCF_METHOD_V0(2, TotalRecordsCount)
RCF_METHOD_V3(3, QueryRecords, std::uint32_t, std::uint32_t, std::vector<QuarantineRecord>&)
RCF_METHOD_V1(4, RestoreRecords, const QuarantineRestoreRequests&)
RCF_METHOD_V1(5, DeleteRecords, const std::vector<std::wstring>&)
RCF_METHOD_V1(6, DeleteAllRecords, std::uint32_t)
RCF_END(IRpcQuarantine)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_Quarantine(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, TotalRecordsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: the count callback counts their own") \
    R(3, QueryRecords, ReadsPerUser, Everyone, Direct, (), NoQuota, "everyone, filtered: records of their own") \
    R(4, RestoreRecords, ChangesPerUser, AdministratorOr(OwnsRestoredRecords), PinLock, \
        (Checked<RestoreRequestBounds>), \
        ModuleCheck(CheckRestores, \
                    "The quarantine is not available|Restores are not available|No such quarantine record|The " \
                    "restore destination exists already|The caller may not write the restore destination|Couldn't " \
                    "check the restore"), "everyone as themselves; only their own records, or an administrator") \
    R(5, DeleteRecords, ChangesPerUser, AdministratorOr(OwnsRecords), PinLock, (List<IdItems, Text<NameBytes>>), \
        NoQuota, "administrator, or a caller deleting only its own") \
    R(6, DeleteAllRecords, ChangesMachineWide, Administrator, PinLock, (), NoQuota, "administrator")
// clang-format on

namespace MethodRules {
// Restores asked for by one request: a record's id and where its file goes.
struct RestoreRequestBounds {
    static std::string Describe() {
        return "at most " + std::to_string(ListItems) + " pairs of a record id of at most " +
               std::to_string(NameBytes) + " bytes and a path of at most " + std::to_string(PathBytes);
    }
    static std::string Fault(const QuarantineRestoreRequests& requests) {
        if (requests.size() > ListItems) return "more than " + std::to_string(ListItems) + " restores";
        for (const auto& [id, destination] : requests)
            if (WireBytes(id) > NameBytes || WireBytes(destination) > PathBytes)
                return "a record id or a path too long";
        return std::string();
    }
};
}  // namespace MethodRules

// The callbacks of `IRpcQuarantineSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_Quarantine(M) \
    M##_V1(0, RecordsDeleted, Everyone, const std::vector<std::wstring>&) \
    M##_V0(1, AllRecordsDeleted, Everyone) \
    M##_V1(2, TotalRecordsCount, ViewersOwn, std::uint64_t)
// clang-format on

RCF_BEGIN(IRpcQuarantineSignal, "IRpcQuarantineSignal")
CORVANE_SIGNAL_METHODS(Quarantine, RCF_METHOD)
RCF_END(IRpcQuarantineSignal)
CORVANE_SIGNAL_AUDIENCES(Quarantine)

template <>
inline std::wstring PipeName<IRpcQuarantine>() {
    return L"{2221E77B-07E8-4637-AD57-D4270B79A389}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcQuarantineData {
    typedef IRpcQuarantine Interface;
    typedef IRpcQuarantineSignal Signal;
};

}  // namespace CorvaneServiceKernel
