#pragma once

#include "CorvaneGamingMode/Settings.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/SettingMethods.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// The gaming-mode switch, whose methods (ids 2 and 3) are made from the module's table (CorvaneGamingMode/Settings.h).
RCF_BEGIN(IRpcGamingMode, "IRpcGamingMode")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
CORVANE_GAMINGMODE_SETTINGS(CORVANE_SETTING_METHODS, _)
RCF_END(IRpcGamingMode)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_GamingMode(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    CORVANE_GAMINGMODE_SETTINGS(CORVANE_SETTING_RULES, R)
// clang-format on

// The callbacks of `IRpcGamingModeSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_GamingMode(M) \
    M##_V1(0, Enabled, Everyone, bool)
// clang-format on

RCF_BEGIN(IRpcGamingModeSignal, "IRpcGamingModeSignal")
CORVANE_SIGNAL_METHODS(GamingMode, RCF_METHOD)
RCF_END(IRpcGamingModeSignal)
CORVANE_SIGNAL_AUDIENCES(GamingMode)

template <>
inline std::wstring PipeName<IRpcGamingMode>() {
    return L"{6E4A8F17-1018-4E98-BD15-43D9CBCEBCBD}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcGamingModeData {
    typedef IRpcGamingMode Interface;
    typedef IRpcGamingModeSignal Signal;
};

}  // namespace CorvaneServiceKernel
