#pragma once

#include "Rpc/CallerIdentity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace CorvaneServiceKernel {
namespace Detail {

// What one user may be shown of the stores that hold facts about every user's files and entries (the quarantine,
// the histories, the e-mail safe list) and of the callbacks that name such a file or entry. An administrator (as
// IsAdministrator decides) is shown everything; any other user only the entries they made and the files they could
// read now (CouldRead). A viewer without an identity (a program whose credentials were unknown) is shown nothing of
// that kind.
//
// Threads: one thread at a time; the administrator check is made at the first question and kept.
class Viewer {
  public:
    Viewer() = default;
    explicit Viewer(CallerIdentity identity) : identity_(std::move(identity)) {}

    bool SeesEverything() const;
    // Whether an entry made by user `owner` may be shown.
    bool MaySeeOwn(std::uint32_t owner) const;
    // Whether the viewer is user `uid` itself (an administrator is no other user).
    bool IsUser(std::uint32_t uid) const { return identity_ && identity_->uid == uid; }
    // Whether facts about the file at `path` (its name's bytes) may be shown.
    bool MaySeePath(const std::string& path) const;
    // A line of a report's or a progress's paths not scanned (its reason by the scan history's name): one naming a
    // path when the viewer could read it; one standing for a user's files past the bound (its path that user's id)
    // for that user; one standing for what the scan left as a whole (its time bound, rows not listed, processes that
    // did not answer) for every viewer with an identity.
    bool MaySeeNotScanned(const std::string& path, const std::wstring& reason) const;
    // The entry made by `owner` about the file at `path`: the viewer's own, or of a file it could read.
    bool MaySee(std::uint32_t owner, const std::string& path) const;
    // The entry made by `owner` that recorded the file at `path` as device `device`, inode `inode` (inode 0: not
    // recorded): the viewer's own, or one whose path still names that very file and which the viewer could read
    // (CouldRead). What the path leads to now (a folder renamed aside and another made in its place, a file gone)
    // shows nothing of another user's entry.
    bool MaySeeRecorded(std::uint32_t owner, const std::string& path, std::uint64_t device, std::uint64_t inode) const;
    // A detection a scan of `owner`'s recorded in the file at `path` (device `device`, inode `inode`; 0: not
    // recorded). The scan may have read what its starter could not (a quick or full scan runs as the service), so
    // being the report's owner is not enough: the viewer is shown it only while the path still names that very
    // file and the viewer could read it (CouldRead); the owner also once the file is gone from a folder the owner
    // could list (cleaned, quarantined: its name was there for the owner to see), or when its identity was not
    // recorded or another file is at the path (a restore makes a new file) and the owner could read the file there.
    bool MaySeeDetection(std::uint32_t owner, const std::string& path, std::uint64_t device, std::uint64_t inode) const;
    // Why a run of `owner`'s failed, as the viewer is told it: the reason itself to its owner and administrators (it
    // may name a file of the owner's), else only that the scan could not go on.
    std::wstring FailureOfRun(std::uint32_t owner, const std::wstring& reason) const {
        return MaySeeOwn(owner) ? reason : std::wstring(L"the scan could not go on");
    }

  private:
    std::optional<CallerIdentity> identity_;
    mutable std::optional<bool> administrator_;
};

// The viewer of the program whose call the calling thread serves (CurrentCaller's rules and errors).
Viewer CurrentViewer();

// Whether `caller` could read the file at `path` now by the permission bits, as the system would decide an open by
// a process of that user, group and groups without privileges, and could see its name: search on every folder from
// the root down, the folders resolved as the system resolves them (links followed), read (list) on the folder that
// holds it, since a folder one may search but not list (0711) hides its names, then read on the file itself, or its
// ownership (an owner may always give itself read). A file that is gone (quarantined, deleted) counts as readable when
// the caller could list the folder it was in (read and search), since its name was there for that user to see; a folder
// that is gone too counts as unreadable. Access control lists are not consulted; only root passes whatever the bits
// say. A path that is not absolute is unreadable.
bool CouldRead(const CallerIdentity& caller, const std::string& path);

}  // namespace Detail
}  // namespace CorvaneServiceKernel
