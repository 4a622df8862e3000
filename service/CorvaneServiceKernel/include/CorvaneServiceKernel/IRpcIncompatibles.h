#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/Incompatible.h"
#include "CorvaneServiceKernel/MethodRules.h"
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

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_Incompatibles(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, GetIncompatibles, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
// clang-format on

// The callbacks of `IRpcIncompatiblesSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_Incompatibles(M)
// clang-format on

RCF_BEGIN(IRpcIncompatiblesSignal, "IRpcIncompatiblesSignal")
CORVANE_SIGNAL_METHODS(Incompatibles, RCF_METHOD)
RCF_END(IRpcIncompatiblesSignal)
CORVANE_SIGNAL_AUDIENCES(Incompatibles)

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
