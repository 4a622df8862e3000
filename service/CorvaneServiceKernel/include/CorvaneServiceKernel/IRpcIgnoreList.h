#pragma once

#include "CorvaneIgnoreList/ExcludeExtension.h"
#include "CorvaneIgnoreList/ExcludePath.h"
#include "CorvaneServiceKernel/CallBackList.h"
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

// The callbacks of `IRpcIgnoreListSignal`, one M##_V<n>(id, Name, arguments) each: the declaration below and the
// programs' callback objects are both made from this list (CallBackList.h).
// clang-format off
#define CORVANE_SIGNAL_METHODS_IgnoreList(M) \
    M##_V1(0, ExcludeExtensionsAdded, const std::vector<CorvaneIgnoreList::ExcludeExtension>&) \
    M##_V1(1, ExcludeExtensionsDeleted, const std::vector<std::uint64_t>&) \
    M##_V0(2, ExcludeExtensionsCleared) \
    M##_V1(3, ExcludePathsAdded, const std::vector<CorvaneIgnoreList::ExcludePath>&) \
    M##_V1(4, ExcludePathsDeleted, const std::vector<std::uint64_t>&) \
    M##_V0(5, ExcludePathsCleared)
// clang-format on

RCF_BEGIN(IRpcIgnoreListSignal, "IRpcIgnoreListSignal")
CORVANE_SIGNAL_METHODS(IgnoreList, RCF_METHOD)
RCF_END(IRpcIgnoreListSignal)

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
