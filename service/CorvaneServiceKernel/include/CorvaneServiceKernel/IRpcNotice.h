#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/Notice.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// Notices fetched from the maker's web service, with their shown and dismissed state.
RCF_BEGIN(IRpcNotice, "IRpcNotice")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_V1(1, CheckForNotice, const std::string&)
RCF_METHOD_R1(2, bool, CurrentNotice, Notice&)
RCF_METHOD_V0(3, SetCurrentNoticeDismissed)
RCF_METHOD_R0(4, bool, GetCurrentNoticeDismissed)
RCF_METHOD_V0(5, SetCurrentNoticeShowed)
RCF_METHOD_R0(6, bool, GetCurrentNoticeShowed)
RCF_END(IRpcNotice)

// The words of the rules several rows below share, each named once.
namespace NoticeWords {
inline constexpr char NoProtectionWarning[] = "everyone: a maker's notice is no protection warning";
}  // namespace NoticeWords

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_Notice(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, CheckForNotice, ChangesMachineWide, Harmless, Direct, (Text<NameBytes>), NoQuota, \
        "everyone: the check only asks the notices service for the maker's current notice") \
    R(2, CurrentNotice, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(3, SetCurrentNoticeDismissed, ChangesMachineWide, Harmless, Direct, (), NoQuota, \
        NoticeWords::NoProtectionWarning) \
    R(4, GetCurrentNoticeDismissed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(5, SetCurrentNoticeShowed, ChangesMachineWide, Harmless, Direct, (), NoQuota, NoticeWords::NoProtectionWarning) \
    R(6, GetCurrentNoticeShowed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
// clang-format on

// The callbacks of `IRpcNoticeSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_Notice(M) \
    M##_V1(0, NoticeAvailable, Everyone, const Notice&) \
    M##_V0(1, NoNoticeAvailable, Everyone) \
    M##_V0(2, CheckForNoticeByScheduler, Everyone)
// clang-format on

RCF_BEGIN(IRpcNoticeSignal, "IRpcNoticeSignal")
CORVANE_SIGNAL_METHODS(Notice, RCF_METHOD)
RCF_END(IRpcNoticeSignal)
CORVANE_SIGNAL_AUDIENCES(Notice)

template <>
inline std::wstring PipeName<IRpcNotice>() {
    return L"{8C23B8BE-EEB1-4E28-9452-8F53CC0060F1}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcNoticeData {
    typedef IRpcNotice Interface;
    typedef IRpcNoticeSignal Signal;
};

}  // namespace CorvaneServiceKernel
