#pragma once

#include "CorvaneDefinitionsUpdaterScheduler/Settings.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/SettingMethods.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// The schedule of automatic definitions updates: on or off, and the interval in hours, whose methods (ids 2 to 5) are
// made from the module's table (CorvaneDefinitionsUpdaterScheduler/Settings.h).
RCF_BEGIN(IRpcDefinitionsUpdaterScheduler, "IRpcDefinitionsUpdaterScheduler")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
CORVANE_DEFINITIONSUPDATERSCHEDULER_SETTINGS(CORVANE_SETTING_METHODS, _)
RCF_END(IRpcDefinitionsUpdaterScheduler)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_DefinitionsUpdaterScheduler(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    CORVANE_DEFINITIONSUPDATERSCHEDULER_SETTINGS(CORVANE_SETTING_RULES, R)
// clang-format on

// The callbacks of `IRpcDefinitionsUpdaterSchedulerSignal`, one M##_V<n>(id, Name, Audience, arguments) each
// (CallBackList.h): the declaration below, who receives each callback and the programs' callback objects are made from
// this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_DefinitionsUpdaterScheduler(M) \
    M##_V1(0, Enabled, Everyone, bool) \
    M##_V1(1, IntervalChanged, Everyone, std::uint64_t)
// clang-format on

RCF_BEGIN(IRpcDefinitionsUpdaterSchedulerSignal, "IRpcDefinitionsUpdaterSchedulerSignal")
CORVANE_SIGNAL_METHODS(DefinitionsUpdaterScheduler, RCF_METHOD)
RCF_END(IRpcDefinitionsUpdaterSchedulerSignal)
CORVANE_SIGNAL_AUDIENCES(DefinitionsUpdaterScheduler)

template <>
inline std::wstring PipeName<IRpcDefinitionsUpdaterScheduler>() {
    return L"{E08C63E5-F6E9-47F2-B56C-C36169E8A52F}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcDefinitionsUpdaterSchedulerData {
    typedef IRpcDefinitionsUpdaterScheduler Interface;
    typedef IRpcDefinitionsUpdaterSchedulerSignal Signal;
};

}  // namespace CorvaneServiceKernel
