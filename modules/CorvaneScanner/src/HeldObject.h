#pragma once

#include "FileAccess.h"

#include <sys/types.h>

#include <functional>
#include <string>

namespace CorvaneScanner {
namespace Detail {

// A detected file as the cleaner holds it while it cleans it: the folder it lies in, open, its name there, and the
// file itself, open for reading. The path, of any length, is walked without following a link in any component (a
// folder at a time where it is longer than the kernel resolves in one call), and the entry is opened only when it
// is a regular file, so a folder swapped for a link or a file swapped for a FIFO is never reached through. Whatever
// is done to the object afterwards is done through the held folder and only while its entry still is the held file.
class HeldObject {
  public:
    enum class Opening {
        Opened,
        // The file, or a folder on its way, no longer exists.
        Gone,
        // Something is there but may not be reached or is no regular file (errno tells why): a link on the way
        // (ELOOP), a folder that is no folder (ENOTDIR), anything else than a regular file (EINVAL), a path that
        // is not absolute or names "." or ".." (EINVAL).
        Refused,
    };
    static Opening Open(const std::string& path, HeldObject& object);
    // Why the last Open did not hold the object (an errno value).
    int Error() const { return error_; }

    // The folder that holds a path's entry, walked and opened (O_PATH) without following any link, and the
    // entry's name. An invalid descriptor, with errno set, when a folder on the way is missing, is a link or is
    // no folder, or when the path is not absolute or names "." or "..".
    static UniqueFd OpenParentFolder(const std::string& path, std::string& name);

    const std::string& Path() const { return path_; }
    int Folder() const { return folder_.Get(); }
    int File() const { return file_.Get(); }
    const std::string& Name() const { return name_; }
    dev_t Device() const { return device_; }
    ino_t Inode() const { return inode_; }

    // The path still leads, without following links, to the held folder, and its entry there is the held file.
    bool StillAt() const;

    // Removes the entry from the held folder, through unlinkAt (::unlinkat unless a test replaces it), while
    // StillAt holds.
    typedef std::function<int(int folder, const char* name, int flags)> UnlinkAt;
    enum class Removal { Removed, Changed, Failed };
    Removal Remove(const UnlinkAt& unlinkAt) const;

    // The same, done by a forked child that holds the caller's identity (ProcessHelper::RunAsUser): the kernel's
    // own check decides whether the caller may remove the entry (write and search on its folder, the sticky bit's
    // owner rule, read-only mounts, ACLs). Changed when the entry is no longer the held file.
    Removal RemoveAsCaller(const Caller& caller) const;
    // Whether the caller could remove the entry, asked in such a child without changing anything: search and write
    // on the held folder (the kernel's check for the caller's real identity) and, in a sticky folder, the caller
    // owning the file or the folder. False too when the entry is no longer the held file.
    bool MayRemoveAsCaller(const Caller& caller) const;

  private:
    std::string path_;
    int error_ = 0;
    UniqueFd folder_;
    UniqueFd file_;
    std::string name_;
    dev_t folderDevice_ = 0;
    ino_t folderInode_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace Detail
}  // namespace CorvaneScanner
