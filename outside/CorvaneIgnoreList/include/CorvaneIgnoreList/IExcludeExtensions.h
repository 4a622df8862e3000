#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneIgnoreList/ExcludeExtension.h"
#include "DllHelper/DllObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneIgnoreList {

// The file extensions excluded from scanning, stored without their dot and compared without regard to the case
// of ASCII letters ("EXE" is "exe"), in the order they were added. Ids are never reused.
class CORVANE_VISIBLE IExcludeExtensions : public DllHelper::IDllObject {
  public:
    virtual std::uint64_t Count() = 0;
    // Removes every entry and raises ExcludeExtensionsCleared. Changes that cannot be stored (a
    // full disk) change nothing and throw std::runtime_error, so that whoever asked hears it; the same for Add and
    // Delete.
    virtual void Clear() = 0;

    // Appends up to count entries after the first `first` ones; Query(0, Count(), entries) reads the whole list.
    virtual void Query(std::uint64_t first, std::uint64_t count, std::vector<ExcludeExtension>& entries) = 0;
    // Adds each extension that is not in the list yet (one leading dot is dropped; empty text is refused and
    // logged), then raises ExcludeExtensionsAdded with the new entries when there is one.
    virtual void Add(const std::vector<std::wstring>& extensions) = 0;
    // Deletes the entries with these ids, then raises ExcludeExtensionsDeleted with the entries that were
    // there, when there is one.
    virtual void Delete(const std::vector<std::uint64_t>& ids) = 0;
    // Whether the extension (with or without its leading dot) is in the list.
    virtual bool Exists(const std::wstring& extension) = 0;
};

}  // namespace CorvaneIgnoreList
