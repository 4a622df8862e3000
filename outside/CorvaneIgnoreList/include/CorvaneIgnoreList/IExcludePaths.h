#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneIgnoreList/ExcludePath.h"
#include "DllHelper/DllObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneIgnoreList {

// The paths excluded from scanning, stored and compared exactly as given (file names are case-sensitive here),
// in the order they were added. Ids are never reused.
class CORVANE_VISIBLE IExcludePaths : public DllHelper::IDllObject {
  public:
    virtual std::uint64_t Count() = 0;
    // Removes every entry and raises ExcludePathsCleared. Changes that cannot be stored (a full
    // disk) change nothing and throw std::runtime_error, so that whoever asked hears it; the same for Add and
    // Delete.
    virtual void Clear() = 0;

    // Appends up to count entries after the first `first` ones; Query(0, Count(), entries) reads the whole list.
    virtual void Query(std::uint64_t first, std::uint64_t count, std::vector<ExcludePath>& entries) = 0;
    // Adds each path that is not in the list yet (empty text is refused and logged), then raises
    // ExcludePathsAdded with the new entries when there is one.
    virtual void Add(const std::vector<std::wstring>& paths) = 0;
    // Deletes the entries with these ids, then raises ExcludePathsDeleted with the entries that were there, when
    // there is one.
    virtual void Delete(const std::vector<std::uint64_t>& ids) = 0;
    virtual bool Exists(const std::wstring& path) = 0;
    // The file or folder the entry's path named when it was added (device and inode, links followed as an open
    // follows them): what is shown of the entry to a user who is no administrator is judged by it. False when none
    // was recorded (the path named nothing then, the entry is older than identities were kept, no such entry).
    virtual bool RecordedIdentity(std::uint64_t id, std::uint64_t& device, std::uint64_t& inode) {
        static_cast<void>(id);
        static_cast<void>(device);
        static_cast<void>(inode);
        return false;
    }
};

}  // namespace CorvaneIgnoreList
