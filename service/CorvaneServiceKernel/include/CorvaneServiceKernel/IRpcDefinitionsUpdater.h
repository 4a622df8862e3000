#pragma once

#include "CorvaneDefinitionsUpdater/Mode.h"
#include "CorvaneDefinitionsUpdater/State.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/DefinitionsUpdaterProgress.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// Starting and stopping a definitions update and following its progress.
RCF_BEGIN(IRpcDefinitionsUpdater, "IRpcDefinitionsUpdater")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
RCF_METHOD_V0(2, Start)
RCF_METHOD_V0(3, Stop)
RCF_METHOD_R0(4, CorvaneDefinitionsUpdater::State::Enum, State)
RCF_METHOD_V1(5, Progress, DefinitionsUpdaterProgress&)
RCF_END(IRpcDefinitionsUpdater)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_DefinitionsUpdater(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, Start, ChangesMachineWide, Harmless, Direct, (), NoQuota, \
        "everyone: an update only brings definitions newer than the installed ones, checked before use") \
    R(3, Stop, ChangesMachineWide, Administrator, Direct, (), NoQuota, "administrator") \
    R(4, State, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(5, Progress, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
// clang-format on

// The callbacks of `IRpcDefinitionsUpdaterSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h):
// the declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_DefinitionsUpdater(M) \
    M##_V0(0, NoUpdate, Everyone) \
    M##_V1(1, Started, Everyone, CorvaneDefinitionsUpdater::Mode::Enum) \
    M##_V0(2, Busy, Everyone) \
    M##_V0(3, Stopped, Everyone) \
    M##_V1(4, Downloading, Everyone, const DefinitionsUpdaterProgress&) \
    M##_V0(5, Applying, Everyone) \
    M##_V0(6, Failed, Everyone) \
    M##_V0(7, Done, Everyone)
// clang-format on

RCF_BEGIN(IRpcDefinitionsUpdaterSignal, "IRpcDefinitionsUpdaterSignal")
CORVANE_SIGNAL_METHODS(DefinitionsUpdater, RCF_METHOD)
RCF_END(IRpcDefinitionsUpdaterSignal)
CORVANE_SIGNAL_AUDIENCES(DefinitionsUpdater)

template <>
inline std::wstring PipeName<IRpcDefinitionsUpdater>() {
    return L"{F233D5BA-A17B-4410-8D7C-1401EECFF124}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcDefinitionsUpdaterData {
    typedef IRpcDefinitionsUpdater Interface;
    typedef IRpcDefinitionsUpdaterSignal Signal;
};

}  // namespace CorvaneServiceKernel
