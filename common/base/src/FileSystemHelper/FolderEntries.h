#pragma once

#include "TimeHelper/Clock.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem/path.hpp>

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

// The entries of a folder reached through a descriptor of the folder that holds them, never through a link or a path
// resolved again: what the service removes as root from folders others could write into, and what a user's program
// removes of its own old logs.
namespace FileSystemHelper {

// The names in a folder (a descriptor of it), in the listing's order. False with errno when the listing failed part
// way; the names read until then are kept.
bool ListFolder(int folder, std::vector<std::string>& names);

// The entry `name` of `folder` and, for a folder, all that is below it: a folder is opened without following a link,
// so a link swapped in for it fails to open instead of leading elsewhere; everything else (a link too) is unlinked as
// itself. `beforeEntering` is handed each folder (its descriptor) before its content goes. Goes on past an entry it
// cannot remove; 0, or the first errno. A tree deeper than 64 levels is not something a program of the suite wrote:
// its deepest levels stay (ELOOP) rather than exhaust the descriptors.
int RemoveEntry(int folder, const char* name, const std::function<void(int folder)>& beforeEntering = {});

// The entry itself (a link is not followed): its birth time, else its modification time, as the suite's file helpers
// read a creation time; not-a-date-time when it cannot be read. `status` receives what was read.
boost::posix_time::ptime EntryCreationTime(int folder, const char* name, struct statx& status);

// What RemoveEntriesOlderThan tells as it goes; each may be empty.
struct OldEntries {
    // Asked before each entry: true ends the pass.
    std::function<bool()> stop;
    std::function<void(const boost::filesystem::path& entry)> removing;
    std::function<void(const boost::filesystem::path& entry, const boost::posix_time::ptime& created, int error)>
        failed;
    // The listing of the folder failed part way, with that errno.
    std::function<void(int error)> incomplete;
};

// Removes every entry of `folder` (a folder that is itself a link is left alone) created strictly more than `maxAge`
// before the clock's time, with what is below it; a regular file whose writer holds a lock on it (every program's log
// is held so while it is written) stays.
void RemoveEntriesOlderThan(const TimeHelper::Clock& clock, const boost::filesystem::path& folder,
                            const boost::posix_time::time_duration& maxAge, const OldEntries& tell = OldEntries());

}  // namespace FileSystemHelper
