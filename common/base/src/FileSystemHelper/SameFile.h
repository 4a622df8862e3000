#pragma once

#include "FileSystemHelper/Descriptor.h"

#include <sys/types.h>

#include <string>

namespace FileSystemHelper {

// The regular file a path leads to now, opened for reading through the one open function (no link on the way, a
// regular file alone, with the thread's user's access), only when it is the file of `device` and `inode`: an object
// known by its identity (a detection's, from the descriptor it was found through) is reached again by a name only as
// that very object, never as whatever the name leads to now. An invalid descriptor otherwise, with errno ESTALE when
// the path leads to another file, or the open's own error.
Descriptor ReopenSameFile(const std::string& path, dev_t device, ino_t inode);

}  // namespace FileSystemHelper
