#include "Rpc/CallerView.h"

#include "CorvaneScannerHistory/ScanCoverage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace CorvaneServiceKernel {
namespace Detail {

namespace {

constexpr unsigned Read = 4;
constexpr unsigned Search = 1;

// The class of the mode that applies to the caller, as the system picks it: the owner's, else the group's when the
// file's group is the caller's group or one of its groups, else the others'.
bool Grants(const CallerIdentity& caller, const struct stat& status, unsigned wanted) {
    unsigned bits = status.st_mode & 7;
    if (status.st_uid == caller.uid)
        bits = (status.st_mode >> 6) & 7;
    else if (status.st_gid == caller.gid ||
             std::find(caller.groups.begin(), caller.groups.end(), status.st_gid) != caller.groups.end())
        bits = (status.st_mode >> 3) & 7;
    return (bits & wanted) == wanted;
}

// The path with every link resolved; empty when it does not resolve.
std::string Resolved(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// Whether the caller may search every folder from the root down to `folder` (resolved, absolute), itself included.
bool MaySearchDown(const CallerIdentity& caller, const std::string& folder) {
    struct stat status {};
    if (::stat("/", &status) != 0 || !Grants(caller, status, Search)) return false;
    for (std::size_t start = 0; start < folder.size();) {
        std::size_t end = folder.find('/', start + 1);
        if (end == std::string::npos) end = folder.size();
        const std::string prefix = folder.substr(0, end);
        if (prefix.size() > 1 &&
            (::stat(prefix.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || !Grants(caller, status, Search)))
            return false;
        start = end;
    }
    return true;
}

}  // namespace

bool CouldRead(const CallerIdentity& caller, const std::string& path) {
    if (caller.uid == 0) return true;
    if (path.empty() || path.front() != '/') return false;
    struct stat status {};
    const std::string file = Resolved(path);
    if (!file.empty()) {
        const std::string::size_type slash = file.rfind('/');
        const std::string folder = slash == 0 ? std::string("/") : file.substr(0, slash);
        struct stat folderStatus {};
        if (!MaySearchDown(caller, folder) || ::stat(folder.c_str(), &folderStatus) != 0 ||
            !Grants(caller, folderStatus, Read) || ::stat(file.c_str(), &status) != 0)
            return false;
        return status.st_uid == caller.uid || Grants(caller, status, Read);
    }
    if (errno != ENOENT) return false;
    // Gone: judged by the folder it was in, when that is there.
    std::string::size_type slash = path.find_last_not_of('/');
    slash = slash == std::string::npos ? std::string::npos : path.rfind('/', slash);
    if (slash == std::string::npos) return false;
    const std::string folder = Resolved(slash == 0 ? std::string("/") : path.substr(0, slash));
    if (folder.empty() || !MaySearchDown(caller, folder) || ::stat(folder.c_str(), &status) != 0) return false;
    return Grants(caller, status, Read);
}

bool Viewer::SeesEverything() const {
    if (!identity_) return false;
    if (!administrator_) administrator_ = IsAdministrator(*identity_);
    return *administrator_;
}

bool Viewer::MaySeeOwn(std::uint32_t owner) const { return identity_ && (identity_->uid == owner || SeesEverything()); }

bool Viewer::MaySeePath(const std::string& path) const {
    return identity_ && (SeesEverything() || CouldRead(*identity_, path));
}

bool Viewer::MaySeeNotScanned(const std::string& path, const std::wstring& reason) const {
    using CorvaneScannerHistory::NotScannedReason;
    const NotScannedReason::Enum known = NotScannedReason::FromString(reason);
    if (known == NotScannedReason::PastTheBound)
        return identity_ && (SeesEverything() || path == std::to_string(identity_->uid));
    if (NotScannedReason::Counted(known)) return identity_.has_value();
    return MaySeePath(path);
}

bool Viewer::MaySee(std::uint32_t owner, const std::string& path) const { return MaySeeOwn(owner) || MaySeePath(path); }

bool Viewer::MaySeeRecorded(std::uint32_t owner, const std::string& path, std::uint64_t device,
                            std::uint64_t inode) const {
    if (MaySeeOwn(owner)) return true;
    if (!identity_ || inode == 0) return false;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || static_cast<std::uint64_t>(status.st_dev) != device ||
        static_cast<std::uint64_t>(status.st_ino) != inode)
        return false;
    return CouldRead(*identity_, path);
}

bool Viewer::MaySeeDetection(std::uint32_t owner, const std::string& path, std::uint64_t device,
                             std::uint64_t inode) const {
    if (SeesEverything()) return true;
    if (!identity_) return false;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (inode == 0) return IsUser(owner) && CouldRead(*identity_, path);
        // Another file at the path (the detection restored from the quarantine is a new file) is the owner's to
        // be shown only as a file there the owner could read, and never another user's.
        if (static_cast<std::uint64_t>(status.st_dev) != device || static_cast<std::uint64_t>(status.st_ino) != inode)
            return IsUser(owner) && CouldRead(*identity_, path);
        return CouldRead(*identity_, path);
    }
    return errno == ENOENT && IsUser(owner) && CouldRead(*identity_, path);
}

Viewer CurrentViewer() { return Viewer(CurrentCaller()); }

}  // namespace Detail
}  // namespace CorvaneServiceKernel
