#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/InstallerComponent.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The check for a newer version of the suite.
RCF_BEGIN(IRpcApplicationUpdater, "IRpcApplicationUpdater")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_V0(1, CheckForNewVersion)
RCF_METHOD_R3(2, bool, IsNewVersionAvailable, std::vector<InstallerComponent>&, std::wstring&, bool&)
RCF_END(IRpcApplicationUpdater)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_ApplicationUpdater(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, CheckForNewVersion, ChangesMachineWide, Harmless, Direct, (), NoQuota, \
        "everyone: the check only asks the update service whether a newer version is out") \
    R(2, IsNewVersionAvailable, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
// clang-format on

// The callbacks of `IRpcApplicationUpdaterSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h):
// the declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_ApplicationUpdater(M) \
    M##_V3(0, NewVersionAvailable, Everyone, const std::vector<InstallerComponent>&, const std::wstring&, bool)
// clang-format on

RCF_BEGIN(IRpcApplicationUpdaterSignal, "IRpcApplicationUpdaterSignal")
CORVANE_SIGNAL_METHODS(ApplicationUpdater, RCF_METHOD)
RCF_END(IRpcApplicationUpdaterSignal)
CORVANE_SIGNAL_AUDIENCES(ApplicationUpdater)

template <>
inline std::wstring PipeName<IRpcApplicationUpdater>() {
    return L"{1D5C2B5F-41EE-4ECF-855A-8426CB4C673E}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcApplicationUpdaterData {
    typedef IRpcApplicationUpdater Interface;
    typedef IRpcApplicationUpdaterSignal Signal;
};

}  // namespace CorvaneServiceKernel
