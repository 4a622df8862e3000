#pragma once

#include "UniqueFd.h"

#include <sys/types.h>

#include <string>

namespace ScanEngine {

// A file the engine scans and may act on: the folder it lies in, held open, its name there, and the file itself,
// open for reading. Paths are walked one folder at a time without following any link, and the entry is only
// opened when it is what may be scanned, so a link, FIFO or device given as a file is never opened through.
// Actions check again that the path still leads to this folder and this file before they touch anything.
class HeldFile {
  public:
    enum class Opening { Opened, NotRegular, Failed };

    // Opens a regular file for scanning (with allowBlockDevice, a block device too), O_RDONLY | O_NOFOLLOW |
    // O_NONBLOCK | O_CLOEXEC. NotRegular: the entry is a link, folder, FIFO, socket or device; Failed: it or a
    // folder on the way is missing, unreadable, or a link.
    static Opening Open(const std::string& path, bool allowBlockDevice, HeldFile& file);

    // Takes a descriptor of the caller's (duplicated) for actions at path: only when the path leads, without
    // following links, to an entry that is the descriptor's file.
    static bool Adopt(int descriptor, const std::string& path, HeldFile& file);

    int Descriptor() const { return file_.Get(); }
    int Folder() const { return folder_.Get(); }
    const std::string& Name() const { return name_; }

    // The path still leads, without following links, to the held folder, and its entry there is the held file.
    bool StillAt(const std::string& path) const;

    enum class Removal { Removed, Changed, Failed, NotPermitted };
    // Removes the file's entry from the held folder when StillAt holds, with the thread's user's access where it
    // has one (OpensAsUser): NotPermitted where that user may not remove it, or where the file is another owner's and
    // has other names.
    Removal Remove(const std::string& path) const;

  private:
    UniqueFd folder_;
    UniqueFd file_;
    std::string name_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace ScanEngine
