#pragma once

#include "FileSystemHelper/Descriptor.h"

#include <boost/filesystem/path.hpp>

#include <functional>

#include <sys/types.h>

namespace FileSystemHelper {

// Folder creation with an exact mode, whatever the umask, for folders whose parents other users may reach
// while they are made. Each level is reached from the one above through a held descriptor, and a level made
// here is opened without following links before its mode is set through that descriptor: a link swapped in
// for it between the creation and the mode change cannot redirect the change to another folder.
class Folder {
  public:
    // Creates the missing levels: the folder itself with `mode`, the levels above it with `parentMode`. A
    // level that already exists keeps its mode. Existing levels above the folder may be links (the system's
    // own layout uses them); the folder itself must be a real folder. Returns the open folder (enough to
    // examine it and to open or create entries in it), or an empty descriptor with errno set (ENOTDIR or
    // ELOOP when a file or link stands where the folder belongs).
    static Descriptor Create(const boost::filesystem::path& folder, mode_t mode, mode_t parentMode = 0755);

    // Whether the folder exists on a memory file system (tmpfs), where files that come and go for every object
    // cost no disk work.
    static bool OnMemoryFileSystem(const boost::filesystem::path& folder);
};

namespace Detail {
// Called with the parent's descriptor and the level's name right after a level was made, before it is
// opened; tests set it to swap something in at that moment. Empty in programs.
void SetFolderCreatedHookForTesting(std::function<void(int parent, const char* name)> hook);
}  // namespace Detail

}  // namespace FileSystemHelper
