#pragma once

#include "UniqueFd.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

// The file-system steps the store shares between adding and restoring. Every path is walked one folder at a
// time, never through a link. The functions marked fork-safe use only system calls and no allocation, so a
// child process forked from the many-threaded service may run them.
namespace QuarantineStore {

// The store's result for a failed system call (fork-safe).
std::int32_t ErrorFromErrno(int error);

// Splits an absolute path into the folders below "/" and the name of its last entry. False for a relative or
// empty path, one ending in '/', and one with a "." or ".." component.
bool SplitAbsolutePath(const std::string& path, std::vector<std::string>& folders, std::string& name);

// Opens the last of the folders (O_PATH), walking from "/" without following links (the one open function's walk).
// On failure the result is invalid and `result` holds the store's error: a link on the way is
// QUAR_ERROR_ACCESS_DENIED.
UniqueFd OpenFolderChain(const std::vector<std::string>& folders, std::int32_t& result);

// The error of an open of `name` in `folder` that failed with `error`: a link there is
// QUAR_ERROR_ACCESS_DENIED, whatever the open reported (fork-safe).
std::int32_t OpenError(int folder, const char* name, int error);

bool SameFile(const struct stat& a, const struct stat& b);

// Moves an entry without ever replacing one at the target (fork-safe). Falls back to link and unlink on file
// systems that cannot rename without replacing. False with errno set.
bool MoveWithoutReplacing(int fromFolder, const char* fromName, int toFolder, const char* toName);

}  // namespace QuarantineStore
