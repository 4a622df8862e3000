/*
 * Copies the ignore list's extension and path exclusions into plain string vectors, keeping only
 * the text of each entry and the order the queries return.
 */
#include "IgnoreListReader.h"

#include "CorvaneIgnoreList/IExcludeExtensions.h"
#include "CorvaneIgnoreList/IExcludePaths.h"

namespace CorvaneScanner {
namespace Detail {

ExclusionLists ReadExclusions(CorvaneIgnoreList::IDirector& ignoreList) {
    ExclusionLists lists;
    // A list the director does not give (null) leaves its vector empty, the same result as a list
    // with no entries.
    if (const auto extensions = ignoreList.ExcludeExtensions()) {
        std::vector<CorvaneIgnoreList::ExcludeExtension> entries;
        extensions->Query(0, extensions->Count(), entries);
        for (const auto& entry : entries) lists.extensions.push_back(entry.Extension);
    }
    if (const auto paths = ignoreList.ExcludePaths()) {
        std::vector<CorvaneIgnoreList::ExcludePath> entries;
        paths->Query(0, paths->Count(), entries);
        for (const auto& entry : entries) lists.paths.push_back(entry.Path);
    }
    return lists;
}

}  // namespace Detail
}  // namespace CorvaneScanner
