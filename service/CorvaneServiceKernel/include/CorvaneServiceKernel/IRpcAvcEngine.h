#pragma once

#include "CorvaneAvcEngine/ExploitAction.h"
#include "CorvaneAvcEngine/Settings.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/SettingMethods.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// The behaviour-monitoring engine: its switch, and the exploits and infected processes it stopped. Unlike the
// protection interfaces, `Initialized` comes before `Installed` here. The switch's methods (ids 3 and 4) are made
// from the module's table (CorvaneAvcEngine/Settings.h).
RCF_BEGIN(IRpcAvcEngine, "IRpcAvcEngine")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
RCF_METHOD_R0(2, bool, Installed)
CORVANE_AVCENGINE_SETTINGS(CORVANE_SETTING_METHODS, _)
RCF_END(IRpcAvcEngine)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_AvcEngine(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, Installed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    CORVANE_AVCENGINE_SETTINGS(CORVANE_SETTING_RULES, R)
// clang-format on

// The callbacks of `IRpcAvcEngineSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_AvcEngine(M) \
    M##_V1(0, Enabled, Everyone, bool) \
    M##_V7(1, ExploitAlert, OwnerAndAdministrators, const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&, bool, bool, CorvaneAvcEngine::ExploitAction::Enum) \
    M##_V2(2, InfectedProcessKilled, OwnerAndAdministrators, std::uint32_t, const std::wstring&) \
    M##_V1(3, Initialized, Everyone, bool)
// clang-format on

RCF_BEGIN(IRpcAvcEngineSignal, "IRpcAvcEngineSignal")
CORVANE_SIGNAL_METHODS(AvcEngine, RCF_METHOD)
RCF_END(IRpcAvcEngineSignal)
CORVANE_SIGNAL_AUDIENCES(AvcEngine)

template <>
inline std::wstring PipeName<IRpcAvcEngine>() {
    return L"{6DB0375D-E472-489D-BC1C-E4103AA10186}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcAvcEngineData {
    typedef IRpcAvcEngine Interface;
    typedef IRpcAvcEngineSignal Signal;
};

}  // namespace CorvaneServiceKernel
