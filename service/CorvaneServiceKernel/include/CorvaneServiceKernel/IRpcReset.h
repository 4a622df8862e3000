#pragma once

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

RCF_BEGIN(IRpcResetSignal, "IRpcResetSignal")
RCF_METHOD_V0(0, ResetStarted)
RCF_METHOD_V0(1, Resetting)
RCF_METHOD_V0(2, ResetFinished)
RCF_END(IRpcResetSignal)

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
