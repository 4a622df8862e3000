#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// The day-change clock; the tray program is its only client.
RCF_BEGIN(IRpcTime, "IRpcTime")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_END(IRpcTime)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_Time(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process")
// clang-format on

// The callbacks of `IRpcTimeSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the declaration
// below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_Time(M) \
    M##_V0(0, NewDay, Everyone)
// clang-format on

RCF_BEGIN(IRpcTimeSignal, "IRpcTimeSignal")
CORVANE_SIGNAL_METHODS(Time, RCF_METHOD)
RCF_END(IRpcTimeSignal)
CORVANE_SIGNAL_AUDIENCES(Time)

template <>
inline std::wstring PipeName<IRpcTime>() {
    return L"{4B1871C1-20D9-4C5E-8431-B4BE5174A864}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcTimeData {
    typedef IRpcTime Interface;
    typedef IRpcTimeSignal Signal;
};

}  // namespace CorvaneServiceKernel
