#pragma once

#include "CorvaneHalvenet/Settings.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/SettingMethods.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// The community threat-sharing switch, whose methods (ids 1 and 2) are made from the module's table
// (CorvaneHalvenet/Settings.h).
RCF_BEGIN(IRpcHalvenet, "IRpcHalvenet")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
CORVANE_HALVENET_SETTINGS(CORVANE_SETTING_METHODS, _)
RCF_END(IRpcHalvenet)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_Halvenet(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    CORVANE_HALVENET_SETTINGS(CORVANE_SETTING_RULES, R)
// clang-format on

// The callbacks of `IRpcHalvenetSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_Halvenet(M) \
    M##_V1(0, Enabled, Everyone, bool)
// clang-format on

RCF_BEGIN(IRpcHalvenetSignal, "IRpcHalvenetSignal")
CORVANE_SIGNAL_METHODS(Halvenet, RCF_METHOD)
RCF_END(IRpcHalvenetSignal)
CORVANE_SIGNAL_AUDIENCES(Halvenet)

template <>
inline std::wstring PipeName<IRpcHalvenet>() {
    return L"{6264CA2B-3ECA-4EF6-BDAF-4A4A0C485D42}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcHalvenetData {
    typedef IRpcHalvenet Interface;
    typedef IRpcHalvenetSignal Signal;
};

}  // namespace CorvaneServiceKernel
