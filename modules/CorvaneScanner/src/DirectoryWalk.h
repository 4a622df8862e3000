#pragma once

#include "FileAccess.h"

#include <functional>
#include <string>

namespace CorvaneScanner {
namespace Detail {

// One walk of a folder tree, as the counting and the scanning workers make it. It never follows a link: entries
// are classified by their own type, folders are opened without following a link in any component and checked
// to be the folder the walk saw, and a link is reported, never entered. It stays on the mount of the folder it
// began at, so a Full scan of one drive does not wander onto the others (or into /proc below a chroot). Only one
// descriptor is open at a time, so a deep tree cannot exhaust the process's descriptors; pending folders wait as
// paths.
class DirectoryWalk {
  public:
    // A folder to walk: its path, its identity when it was seen, and the mount the walk must stay on.
    struct Folder {
        std::string path;
        ObjectIdentity identity;
        ObjectIdentity boundary;
    };

    enum class SubFolderDecision { Enter, Skip, HandedOff };

    struct Visitor {
        // Asked before every entry; true ends the walk.
        std::function<bool()> stopped;
        // A folder or entry that cannot be read: the error's text.
        std::function<void(const std::string& error)> accessError;
        // A sub-folder on the walk's mount: the visitor may skip it, hand it to another worker or let the walk
        // enter it.
        std::function<SubFolderDecision(const Folder& folder)> subFolder;
        // A regular file.
        std::function<void(const std::string& path, const ObjectIdentity& identity)> file;
        // A symbolic link, never followed.
        std::function<void(const std::string& path)> link;
        // Called after each entry.
        std::function<void()> afterEntry;
    };

    // Looks at a path without following it. False (errno set) when it cannot be looked at.
    enum class Kind { Folder, RegularFile, Link, Other };
    static bool Classify(const std::string& path, Kind& kind, ObjectIdentity& identity);

    // Walks the folder's tree. A folder that is no longer the one the walk saw (swapped meanwhile) is reported as
    // an access error and not walked.
    static void Walk(const Folder& top, const Visitor& visitor);
};

}  // namespace Detail
}  // namespace CorvaneScanner
