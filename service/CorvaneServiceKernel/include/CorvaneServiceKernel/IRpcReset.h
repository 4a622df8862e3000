#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// Resetting every feature to its first settings.
RCF_BEGIN(IRpcReset, "IRpcReset")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_V0(1, Reset)
RCF_END(IRpcReset)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_Reset(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Reset, ChangesMachineWide, Administrator, PinLockSetting, (), NoQuota, \
        "administrator, then the PIN lock (it clears the lock's own settings too)")
// clang-format on

// The callbacks of `IRpcResetSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_Reset(M) \
    M##_V0(0, ResetStarted, Everyone) \
    M##_V0(1, Resetting, Everyone) \
    M##_V0(2, ResetFinished, Everyone)
// clang-format on

RCF_BEGIN(IRpcResetSignal, "IRpcResetSignal")
CORVANE_SIGNAL_METHODS(Reset, RCF_METHOD)
RCF_END(IRpcResetSignal)
CORVANE_SIGNAL_AUDIENCES(Reset)

template <>
inline std::wstring PipeName<IRpcReset>() {
    return L"{8F2F6267-9692-4579-8542-E2DCD8C3ABB7}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcResetData {
    typedef IRpcReset Interface;
    typedef IRpcResetSignal Signal;
};

}  // namespace CorvaneServiceKernel
