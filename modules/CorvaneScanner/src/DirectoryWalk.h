#pragma once

#include "FileAccess.h"

#include <functional>
#include <string>

namespace CorvaneScanner {
namespace Detail {

// One walk of a folder tree, as the counting and the scanning workers make it. It never follows a link: entries
// are classified by their own type, folders are opened without following a link in any component and checked
// to be the folder the walk saw, and a link is reported, never entered. It stays on the mount of the folder it
// began at, so a Full scan of one drive does not wander onto the others (or into /proc below a chroot); every
// mount point it does not enter is reported as an access error.
//
// Entries are opened relative to their folder, held open, and never by their whole path, which the kernel
// refuses past PATH_MAX bytes: no depth hides a file from the walk. A folder's descriptor is held while anything
// below it waits (sub-folders pending here or handed to another worker, files queued for scanning) and shared by
// all of them. The descriptors held by all walks of the process together stay within a budget (a share of the
// descriptor limit); past it, a folder is reached by the names below its nearest held ancestor instead.
class DirectoryWalk {
  public:
    // A folder to walk: its path, its identity when it was seen, the mount the walk must stay on, and how to
    // reach it without its path.
    struct Folder {
        std::string path;
        ObjectIdentity identity;
        ObjectIdentity boundary;
        ObjectPlace place;
    };

    enum class SubFolderDecision { Enter, Skip, HandedOff };

    struct Visitor {
        // Asked before every entry; true ends the walk.
        std::function<bool()> stopped;
        // A folder or entry that cannot be read: the error's text.
        std::function<void(const std::string& error)> accessError;
        // A folder or entry the caller the thread's opens are made for (OpensAsCaller) may not open. Unset: an
        // accessError.
        std::function<void()> notReadable;
        // A folder on another mount than the walk's, which the walk does not enter: its path and why. Nothing is
        // asked of the mount itself (a FUSE server could take for ever to answer). Unset: an accessError.
        std::function<void(const std::string& path, const std::string& why)> mountPoint;
        // A sub-folder on the walk's mount: the visitor may skip it, hand it to another worker or let the walk
        // enter it.
        std::function<SubFolderDecision(const Folder& folder)> subFolder;
        // A regular file.
        std::function<void(const std::string& path, const ObjectIdentity& identity, const ObjectPlace& place)> file;
        // A symbolic link, never followed.
        std::function<void(const std::string& path)> link;
        // Called after each entry.
        std::function<void()> afterEntry;
    };

    // Looks at a path without following it. False (errno set) when it cannot be looked at.
    enum class Kind { Folder, RegularFile, Link, Other };
    static bool Classify(const std::string& path, Kind& kind, ObjectIdentity& identity);

    // Whether an entry lies on the walk's mount: the same mount id when both are known (a btrfs subvolume has a
    // device number of its own but is no mount), else the same device.
    static bool SameMount(const ObjectIdentity& identity, const ObjectIdentity& boundary);

    // The number of folder descriptors all walks may hold together; 0 restores the default.
    static void HeldFoldersBudgetForTesting(long budget);
    static long HeldFoldersForTesting();

    // Walks the folder's tree. A folder that is no longer the one the walk saw (swapped meanwhile) is reported as
    // an access error and not walked.
    static void Walk(const Folder& top, const Visitor& visitor);
};

}  // namespace Detail
}  // namespace CorvaneScanner
