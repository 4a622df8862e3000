#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/Incompatible.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The installed security products that do not go together with the suite. The callback interface declares no
// callback; programs may still open a callback connection on it, over which nothing is ever sent.
RCF_BEGIN(IRpcIncompatibles, "IRpcIncompatibles")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_V1(1, GetIncompatibles, std::vector<Incompatible>&)
RCF_END(IRpcIncompatibles)

// The callbacks of `IRpcIncompatiblesSignal`, one M##_V<n>(id, Name, arguments) each: the declaration below and the
// programs' callback objects are both made from this list (CallBackList.h).
// clang-format off
#define CORVANE_SIGNAL_METHODS_Incompatibles(M)
// clang-format on

RCF_BEGIN(IRpcIncompatiblesSignal, "IRpcIncompatiblesSignal")
CORVANE_SIGNAL_METHODS(Incompatibles, RCF_METHOD)
RCF_END(IRpcIncompatiblesSignal)

template <>
inline std::wstring PipeName<IRpcIncompatibles>() {
    return L"{26886D40-3A8A-4E32-A15D-8600E9150B75}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcIncompatiblesData {
    typedef IRpcIncompatibles Interface;
    typedef IRpcIncompatiblesSignal Signal;
};

}  // namespace CorvaneServiceKernel
