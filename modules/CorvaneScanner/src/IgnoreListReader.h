#pragma once

#include "CorvaneIgnoreList/IDirector.h"

#include <string>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

// The exclusions of one run, as the ignore list holds them: extensions without their dot, paths as stored.
struct ExclusionLists {
    std::vector<std::wstring> extensions;
    std::vector<std::wstring> paths;
};

// Each whole list: its count, then one query of that many entries from the first.
ExclusionLists ReadExclusions(CorvaneIgnoreList::IDirector& ignoreList);

}  // namespace Detail
}  // namespace CorvaneScanner
