#pragma once

#include "CorvaneIgnoreList/ExcludeExtension.h"
#include "CorvaneIgnoreList/ExcludePath.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The scan exclusions: excluded file extensions and excluded paths.
RCF_BEGIN(IRpcIgnoreList, "IRpcIgnoreList")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
RCF_METHOD_R0(2, std::uint64_t, ExcludeExtensionsCount)
RCF_METHOD_V3(3, QueryExcludeExtensions, std::uint64_t, std::uint64_t,
              std::vector<CorvaneIgnoreList::ExcludeExtension>&)
RCF_METHOD_V1(4, AddExcludeExtensions, const std::vector<std::wstring>&)
RCF_METHOD_V1(5, DeleteExcludeExtensions, const std::vector<std::uint64_t>&)
RCF_METHOD_V0(6, ClearExcludeExtensions)
RCF_METHOD_R0(7, std::uint64_t, ExcludePathsCount)
RCF_METHOD_V3(8, QueryExcludePaths, std::uint64_t, std::uint64_t, std::vector<CorvaneIgnoreList::ExcludePath>&)
RCF_METHOD_V1(9, AddExcludePaths, const std::vector<std::wstring>&)
RCF_METHOD_V1(10, DeleteExcludePaths, const std::vector<std::uint64_t>&)
RCF_METHOD_V0(11, ClearExcludePaths)
RCF_METHOD_R1(12, bool, IsExcludeExtensionExists, const std::wstring&)
RCF_METHOD_R1(13, bool, IsExcludePathExists, const std::wstring&)
RCF_END(IRpcIgnoreList)

// The words of the rules several rows below share, each named once.
namespace IgnoreListWords {
inline constexpr char ExclusionsChoice[] = "administrator (the exclusions are an administrator's choice)";
}  // namespace IgnoreListWords

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_IgnoreList(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, ExcludeExtensionsCount, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(3, QueryExcludeExtensions, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(4, AddExcludeExtensions, ChangesMachineWide, Administrator, PinLock, (List<ListItems, Extension<NameBytes>>), \
        NoQuota, "administrator") \
    R(5, DeleteExcludeExtensions, ChangesMachineWide, Administrator, PinLock, (List<IdItems>), NoQuota, \
        IgnoreListWords::ExclusionsChoice) \
    R(6, ClearExcludeExtensions, ChangesMachineWide, Administrator, PinLock, (), NoQuota, \
        IgnoreListWords::ExclusionsChoice) \
    R(7, ExcludePathsCount, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: counts the paths they may be shown") \
    R(8, QueryExcludePaths, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: only paths they may be shown") \
    R(9, AddExcludePaths, ChangesMachineWide, Administrator, PinLock, (List<ListItems, AbsolutePath<PathBytes>>), \
        NoQuota, "administrator") \
    R(10, DeleteExcludePaths, ChangesMachineWide, Administrator, PinLock, (List<IdItems>), NoQuota, \
        IgnoreListWords::ExclusionsChoice) \
    R(11, ClearExcludePaths, ChangesMachineWide, Administrator, PinLock, (), NoQuota, \
        IgnoreListWords::ExclusionsChoice) \
    R(12, IsExcludeExtensionExists, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(13, IsExcludePathExists, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: false for a path they may not be shown")
// clang-format on

// The callbacks of `IRpcIgnoreListSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_IgnoreList(M) \
    M##_V1(0, ExcludeExtensionsAdded, Everyone, const std::vector<CorvaneIgnoreList::ExcludeExtension>&) \
    M##_V1(1, ExcludeExtensionsDeleted, Everyone, const std::vector<std::uint64_t>&) \
    M##_V0(2, ExcludeExtensionsCleared, Everyone) \
    M##_V1(3, ExcludePathsAdded, ViewersOwn, const std::vector<CorvaneIgnoreList::ExcludePath>&) \
    M##_V1(4, ExcludePathsDeleted, Everyone, const std::vector<std::uint64_t>&) \
    M##_V0(5, ExcludePathsCleared, Everyone)
// clang-format on

RCF_BEGIN(IRpcIgnoreListSignal, "IRpcIgnoreListSignal")
CORVANE_SIGNAL_METHODS(IgnoreList, RCF_METHOD)
RCF_END(IRpcIgnoreListSignal)
CORVANE_SIGNAL_AUDIENCES(IgnoreList)

template <>
inline std::wstring PipeName<IRpcIgnoreList>() {
    return L"{C2098F12-6693-4EE0-9B17-7FE94CC4CF2A}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcIgnoreListData {
    typedef IRpcIgnoreList Interface;
    typedef IRpcIgnoreListSignal Signal;
};

}  // namespace CorvaneServiceKernel
