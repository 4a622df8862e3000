/*
 * Opens a regular file through its parent folder and keeps both descriptors, together with the
 * device and inode numbers of each, so that a later removal can check that it still concerns the
 * same file. Open fills the object; StillAt repeats the look and is asked first by the removing
 * methods and by MayRemoveAsCaller. Remove unlinks through a function it is given, while the two
 * AsCaller methods do their work in a child process that runs as the caller.
 */
#include "HeldObject.h"

#include "ProcessHelper/ForkedChild.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

namespace {

bool SameObject(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

// Splits the path into its parent folder, which is opened, and its last component, stored in name.
// "/a//b/c.txt" gives folder "/a/b" and name "c.txt"; "/x" gives folder "/". A relative path, a
// trailing slash, or a "." or ".." component gives an invalid descriptor with errno EINVAL.
UniqueFd HeldObject::OpenParentFolder(const std::string& path, std::string& name) {
    // The paths the scan records are absolute and made of plain names; anything else is not what a scan wrote,
    // and ".." could lead out of the folder the scan walked.
    std::vector<std::string> components;
    bool valid = !path.empty() && path.front() == '/' && path.back() != '/';
    for (std::size_t start = 0; valid && start < path.size();) {
        const std::size_t end = path.find('/', start);
        const std::size_t stop = end == std::string::npos ? path.size() : end;
        // Doubled slashes yield empty components, which are left out.
        if (stop > start) {
            components.push_back(path.substr(start, stop - start));
            valid = components.back() != "." && components.back() != "..";
        }
        start = stop + 1;
    }
    if (!valid || components.empty()) {
        errno = EINVAL;
        return UniqueFd();
    }
    name = components.back();
    std::string parent;
    for (std::size_t i = 0; i + 1 < components.size(); ++i) parent += "/" + components[i];
    if (parent.empty()) parent = "/";
    // O_PATH needs no read permission on the folder itself, and the descriptor still serves for
    // fstat and as the base of the *at calls.
    UniqueFd folder = OpenWithoutLinks(parent, O_PATH | O_DIRECTORY);
    if (!folder.Valid()) return folder;
    struct stat status {};
    if (::fstat(folder.Get(), &status) != 0) return UniqueFd();
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return UniqueFd();
    }
    return folder;
}

HeldObject::Opening HeldObject::Open(const std::string& path, HeldObject& object) {
    // Anything held from an earlier Open is let go first, so after a failure the object has just
    // its path and error, and StillAt answers false.
    object = HeldObject();
    object.path_ = path;
    // ENOENT, for a folder on the way as well as for the file, means Gone; other errors mean
    // Refused.
    const auto fail = [&object](int error) {
        object.error_ = error;
        return error == ENOENT ? Opening::Gone : Opening::Refused;
    };
    std::string name;
    UniqueFd folder = OpenParentFolder(path, name);
    if (!folder.Valid()) return fail(errno);
    struct stat folderStatus {};
    if (::fstat(folder.Get(), &folderStatus) != 0) return fail(errno);

    struct stat entry {};
    if (::fstatat(folder.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return fail(errno);
    if (S_ISLNK(entry.st_mode)) return fail(ELOOP);
    // A FIFO or a device is never opened: opening one can block or change the device.
    if (!S_ISREG(entry.st_mode)) return fail(EINVAL);
    // With the thread's caller's access when it has one (OpensAsCaller), as the folders on the way were opened; a
    // FIFO swapped in after the look above is looked at again, not opened.
    OpenedObject held = OpenObjectBelow(folder.Get(), name, Detail::Opening::File);
    // When the open failed but had looked at another object than the first look did, the swap is
    // reported as ESTALE and not as the open's own error.
    if (!held.descriptor.Valid()) return fail(held.looked && !SameObject(held.status, entry) ? ESTALE : held.error);
    UniqueFd file = std::move(held.descriptor);
    const struct stat& opened = held.status;
    // The entry may have been swapped between the look and the open.
    if (!SameObject(opened, entry)) return fail(ESTALE);

    object.folder_ = std::move(folder);
    // While this descriptor is open the inode can't be freed, so its number can't pass to a new
    // file and the comparisons by device and inode stay meaningful.
    object.file_ = std::move(file);
    object.name_ = std::move(name);
    object.folderDevice_ = folderStatus.st_dev;
    object.folderInode_ = folderStatus.st_ino;
    object.device_ = opened.st_dev;
    object.inode_ = opened.st_ino;
    return Opening::Opened;
}

// Two things must hold: the path still leads to the held folder, and the name in that folder is
// still the held regular file. If the folder was renamed and a new one made in its place, the held
// descriptor still finds the file, but the path now leads to another inode and the answer is
// false. A look that fails also gives false.
bool HeldObject::StillAt() const {
    if (!folder_.Valid()) return false;
    std::string name;
    const UniqueFd folder = OpenParentFolder(path_, name);
    struct stat now {};
    if (!folder.Valid() || name != name_ || ::fstat(folder.Get(), &now) != 0 || now.st_dev != folderDevice_ ||
        now.st_ino != folderInode_)
        return false;
    struct stat entry {};
    return ::fstatat(folder_.Get(), name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(entry.st_mode) &&
           entry.st_dev == device_ && entry.st_ino == inode_;
}

HeldObject::Removal HeldObject::Remove(const UnlinkAt& unlinkAt) const {
    if (!StillAt()) return Removal::Changed;
    // The name is resolved in the held folder, so the path is not walked again here.
    return unlinkAt(folder_.Get(), name_.c_str(), 0) == 0 ? Removal::Removed : Removal::Failed;
}

namespace {

// What the caller's child works on, made before the fork.
struct ChildRemoval {
    int folder;
    const char* name;
    dev_t device;
    ino_t inode;
    bool remove;
};

enum ChildAnswer : int { Allowed = 0, NotHeld = 1, NotAllowed = 2 };

// Runs in the child under the caller's identity. It compares the entry with the held file again,
// then either unlinks it or, when remove is false, works out from the folder whether the caller
// could.
int RemoveInChild(void* argument) {
    const ChildRemoval& plan = *static_cast<const ChildRemoval*>(argument);
    struct stat entry {};
    if (::fstatat(plan.folder, plan.name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode) ||
        entry.st_dev != plan.device || entry.st_ino != plan.inode)
        return NotHeld;
    if (plan.remove) return ::unlinkat(plan.folder, plan.name, 0) == 0 ? Allowed : NotAllowed;
    // Removing an entry takes write and search permission on the folder, not on the file. With
    // flags 0, faccessat checks against the real user and group.
    if (::faccessat(plan.folder, ".", W_OK | X_OK, 0) != 0) return NotAllowed;
    struct stat folder {};
    if (::fstat(plan.folder, &folder) != 0) return NotAllowed;
    const uid_t caller = ::getuid();
    // In a sticky folder such as /tmp, owned by user 0, a file of user 1000 may be removed by user
    // 1000 but not by user 1001, even though the folder is writable to both.
    if ((folder.st_mode & S_ISVTX) && caller != entry.st_uid && caller != folder.st_uid) return NotAllowed;
    return Allowed;
}

int RunRemovalAsCaller(const Caller& caller, ChildRemoval& plan) {
    const ProcessHelper::ChildIdentity identity{caller.uid, caller.gid, caller.groups.data(), caller.groups.size()};
    // A child that could not be run to its end counts as a refusal.
    int answer = NotAllowed;
    if (ProcessHelper::RunAsUser(identity, &plan.folder, 1, &RemoveInChild, &plan, answer) !=
        ProcessHelper::ChildOutcome::Done)
        return NotAllowed;
    return answer;
}

}  // namespace

HeldObject::Removal HeldObject::RemoveAsCaller(const Caller& caller) const {
    // The child looks at the entry in the held folder but not at the path, so the path is checked
    // here, before the fork.
    if (!StillAt()) return Removal::Changed;
    ChildRemoval plan{folder_.Get(), name_.c_str(), device_, inode_, true};
    switch (RunRemovalAsCaller(caller, plan)) {
        case Allowed:
            return Removal::Removed;
        case NotHeld:
            return Removal::Changed;
        default:
            return Removal::Failed;
    }
}

// Deletes nothing. False does not tell a changed file from a caller without the right to remove
// it.
bool HeldObject::MayRemoveAsCaller(const Caller& caller) const {
    if (!StillAt()) return false;
    ChildRemoval plan{folder_.Get(), name_.c_str(), device_, inode_, false};
    return RunRemovalAsCaller(caller, plan) == Allowed;
}

}  // namespace Detail
}  // namespace CorvaneScanner
