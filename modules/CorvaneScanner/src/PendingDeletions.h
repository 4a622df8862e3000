#pragma once

#include "HeldObject.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace CorvaneScanner {
namespace Detail {

// Files the cleaner could not delete at once and deletes when the service next starts. Each entry names the file
// by its path and by the device, inode and birth time it had (its change time where the file system keeps no
// birth time), so a file that is no longer the same object when its turn comes is left alone and its entry
// dropped: a file system gives a freed inode number to the next new file at once, so device and inode alone would
// let a new file at the same path go in its place. The list is a database readable and writable by the service's user
// only: whoever could write it could have any file deleted. Any thread may call either operation; one lock of the
// process serialises them.
class PendingDeletions {
  public:
    // The list in the suite's data folder.
    static boost::filesystem::path DefaultPath();

    explicit PendingDeletions(boost::filesystem::path file = DefaultPath(),
                              HeldObject::UnlinkAt unlinkAt = HeldObject::UnlinkAt());

    // Adds an entry for the file open as `file` at the path, creating the list when missing. Throws
    // ExceptionHelper::Exception when the file cannot be looked at or the list cannot be written (or is not the
    // service's own); the caller then has nothing scheduled.
    void Add(const std::string& path, int file);

    // The step of the service's start: deletes every listed file that still is the object it was, through a walk
    // that follows no link and with unlinkat on the folder that holds it. Entries of files that are gone or have
    // changed are dropped; an entry whose deletion fails again stays for the next start. A list that is not the
    // service's own (a link, another user's, writable by others) is not acted on. Failures are logged, never
    // thrown.
    void DeleteScheduled();

    // The step of the service's start on the list in the suite's data folder, as the module's creation runs it.
    // Never throws.
    static void DeleteScheduledAtStart();

    // The number of entries, for the tests.
    std::uint64_t CountForTesting();

  private:
    const boost::filesystem::path file_;
    const HeldObject::UnlinkAt unlinkAt_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
