/*
 * Keeps the bounded list of files found outside a walk, and holds the checks that decide what may
 * enter it. ListableFile yields the device and inode by which Add recognises a file; Add then
 * charges it to an owner's share and stores it at one common index in seen_, files_ and listings_.
 * ScanOrder and NotScanned read that state afterwards. ResolveAvoidingFuse turns a path into a
 * link-free one, using FuseMounts to stop before any name a FUSE server would answer for.
 */
#include "ListedFiles.h"

#include "FileSystemHelper/MountTable.h"
#include "StringHelper/StringHelper.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>

namespace CorvaneScanner {
namespace Detail {

namespace {

// The file systems whose files no pass reads: a user's FUSE server, and the kernel's own.
constexpr unsigned long Unread[] = {
    0x65735546,  // FUSE
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0xde5e81e4,  // efivarfs
    0x6165676c,  // pstore
};

}  // namespace

// Worked out on the first call and kept: a soft limit of 1,024 gives 128, 8,192 or more gives
// 1,024, and an unlimited or unreadable one gives 128.
std::size_t ListedFiles::HeldLimit() {
    static const std::size_t limit = [] {
        struct rlimit descriptors {};
        if (::getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == RLIM_INFINITY)
            return std::size_t{128};
        return std::min<std::size_t>(1024, static_cast<std::size_t>(descriptors.rlim_cur / 8));
    }();
    return limit;
}

// share.bytes never exceeds BytesPerUser, so the subtraction cannot wrap, while adding a huge size
// could. With 1.5 GiB taken, a 600 MiB file is refused and counted, yet a later 100 MiB file still
// fits.
bool ListedFiles::Take(std::uint32_t owner, std::uint64_t size) {
    Share& share = shares_[owner];
    if (share.files >= FilesPerUser || size > BytesPerUser - share.bytes) {
        ++share.past;
        return false;
    }
    ++share.files;
    share.bytes += size;
    return true;
}

bool ListedFiles::Add(ListedFile file, std::uint32_t owner, std::uint64_t size) {
    if (full_) return false;
    const auto listed = seen_.find({file.identity.device, file.identity.inode});
    if (listed != seen_.end()) {
        ListedFile& earlier = files_[listed->second];
        Listing& listing = listings_[listed->second];
        // Only a move from a user to the machine changes an earlier listing; any other repeat
        // leaves the shares alone.
        if (!MachinesOwner(owner) || MachinesOwner(listing.owner)) return false;
        // Found again by the machine's own: it is the machine's while the machine's share has room (past it the
        // user's listing stands), and what it took of the user's share is given back.
        Share& machine = shares_[owner];
        // Tested here rather than through Take, which would count the file as past the bound
        // although it stays listed under the user.
        if (machine.files >= FilesPerUser || size > BytesPerUser - machine.bytes) return false;
        ++machine.files;
        machine.bytes += size;
        Share& user = shares_[listing.owner];
        --user.files;
        // Gives back the size recorded at listing, since the file may have another size by now.
        user.bytes -= std::min(user.bytes, listing.size);
        listing = Listing{owner, size};
        // The entry keeps its index, path and descriptor, so seen_ and held_ stay right.
        earlier.user.reset();
        return true;
    }
    // The list becomes full when a new file comes after the 100,000th, not with the 100,000th
    // itself.
    if (files_.size() >= Limit) {
        full_ = true;
        return false;
    }
    // Checked before Take, so a file refused for want of a descriptor uses up none of the share.
    if (file.held && held_ >= HeldLimit()) {
        PastTheBound(owner, 1);
        return false;
    }
    if (!Take(owner, size)) return false;
    if (file.held) ++held_;
    // The index is the size before push_back, and the identity must be read before the file is
    // moved from.
    seen_.emplace(std::make_pair(file.identity.device, file.identity.inode), files_.size());
    files_.push_back(std::move(file));
    listings_.push_back(Listing{owner, size});
    return true;
}

bool ListedFiles::Listed(const ObjectIdentity& identity) const {
    return seen_.count({identity.device, identity.inode}) != 0;
}

// The pointers lead into files_, so a later Add that makes the vector grow leaves them dangling.
std::vector<std::pair<const ListedFile*, std::uint32_t>> ListedFiles::ScanOrder(std::size_t entriesFrom,
                                                                                std::size_t entriesEnd) const {
    std::vector<std::pair<const ListedFile*, std::uint32_t>> order;
    order.reserve(files_.size());
    const auto entry = [&](std::size_t index) { return index >= entriesFrom && index < entriesEnd; };
    for (const bool entries : {true, false})
        for (std::size_t index = 0; index < files_.size(); ++index)
            if (MachinesOwner(listings_[index].owner) && entry(index) == entries)
                order.emplace_back(&files_[index], listings_[index].owner);
    std::map<std::uint32_t, std::deque<const ListedFile*>> users;
    for (std::size_t index = 0; index < files_.size(); ++index)
        if (!MachinesOwner(listings_[index].owner)) users[listings_[index].owner].push_back(&files_[index]);
    // One file from each user per round, lowest id first: with a, b, c for user 1000 and d for
    // user 1001 the order is a, d, b, c.
    while (!users.empty())
        for (auto user = users.begin(); user != users.end();) {
            order.emplace_back(user->second.front(), user->first);
            user->second.pop_front();
            user = user->second.empty() ? users.erase(user) : std::next(user);
        }
    return order;
}

// The effective user is read on the first call and kept for the life of the process.
bool MachinesOwner(std::uint32_t owner) {
    static const std::uint32_t serviceUser = static_cast<std::uint32_t>(::geteuid());
    return owner == 0 || owner == serviceUser;
}

// Uses find so that asking creates no share. A user refused one large file is not spent while both
// totals are below their bounds.
bool ListedFiles::Spent(std::uint32_t owner) const {
    const auto share = shares_.find(owner);
    return share != shares_.end() && (share->second.files >= FilesPerUser || share->second.bytes >= BytesPerUser);
}

void ListedFiles::PastTheBound(std::uint32_t owner, std::uint64_t files) { shares_[owner].past += files; }

// A path costs one of the user's places and no bytes; a path already listed is turned away before
// Take, so it costs nothing more.
void ListedFiles::NotAFile(const std::string& path, std::uint32_t owner) {
    if (notFilesSeen_.count(path) != 0 || !Take(owner, 0)) return;
    notFilesSeen_.insert(path);
    notFiles_.push_back(path);
}

std::vector<CorvaneScannerHistory::PathNotScanned> ListedFiles::NotScanned() const {
    using CorvaneScannerHistory::NotScannedReason;
    using CorvaneScannerHistory::PathNotScanned;
    std::vector<PathNotScanned> lines;
    for (const std::string& path : notFiles_)
        lines.push_back(PathNotScanned{StringHelper::ToWide(path), NotScannedReason::NotAFile, 0});
    for (const auto& [owner, share] : shares_)
        if (share.past != 0)
            lines.push_back(PathNotScanned{std::to_wstring(owner), NotScannedReason::PastTheBound, share.past});
    if (notAnswered_ != 0) lines.push_back(PathNotScanned{std::wstring(), NotScannedReason::NotAnswered, notAnswered_});
    return lines;
}

std::map<std::uint32_t, std::uint64_t> ListedFiles::PastTheBoundByUser() const {
    std::map<std::uint32_t, std::uint64_t> past;
    for (const auto& [owner, share] : shares_)
        if (share.past != 0) past[owner] = share.past;
    return past;
}

FuseMounts FuseMounts::Read() {
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

FuseMounts FuseMounts::Parse(const std::string& table) {
    FuseMounts mounts;
    for (const FileSystemHelper::MountTableLine& line : FileSystemHelper::ParseMountTable(table)) {
        // The dot matters: "fuse.sshfs" matches, while "fusectl", the kernel's control file
        // system, does not.
        const bool fuse = line.type == "fuse" || line.type == "fuseblk" || line.type.rfind("fuse.", 0) == 0;
        if (!fuse) continue;
        mounts.devices_.emplace_back(line.major, line.minor);
        mounts.points_.push_back(line.point);
    }
    return mounts;
}

bool FuseMounts::Device(unsigned major, unsigned minor) const {
    return std::find(devices_.begin(), devices_.end(), std::make_pair(major, minor)) != devices_.end();
}

bool FuseMounts::Below(const std::string& path) const {
    for (const std::string& point : points_) {
        // The prefix test below expects a slash right after the mount point, which a path under
        // "/" does not have.
        if (point == "/") return true;
        // The slash keeps whole names apart: "/mnt/a" covers "/mnt/a/x" but not "/mnt/ab".
        if (path == point ||
            (path.size() > point.size() && path.compare(0, point.size(), point) == 0 && path[point.size()] == '/'))
            return true;
    }
    return false;
}

std::string ResolveAvoidingFuse(const std::string& path, const FuseMounts& fuse) {
    if (path.empty() || path.front() != '/') return std::string();
    // Splits at slashes and drops empty names, so "/a//b/" gives a and b.
    const auto names = [](const std::string& text) {
        std::deque<std::string> parts;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('/', start), text.size());
            if (end > start) parts.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return parts;
    };
    std::deque<std::string> rest = names(path);
    std::string resolved;  // empty for the root
    int links = 0;
    while (!rest.empty()) {
        const std::string name = rest.front();
        rest.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            // Cuts the last name: "/a/b" becomes "/a". At the root rfind finds nothing, the
            // minimum is 0 and ".." stays at the root.
            resolved.erase(std::min(resolved.size(), resolved.rfind('/')));
            continue;
        }
        const std::string next = resolved + "/" + name;
        // Must come before lstat, because that call itself could wait on the FUSE server.
        if (fuse.Below(next)) return std::string();
        struct stat status {};
        {
            const AsCaller caller;
            if (caller.Refused() || ::lstat(next.c_str(), &status) != 0) return std::string();
        }
        if (S_ISLNK(status.st_mode)) {
            char target[PATH_MAX];
            ssize_t length = -1;
            {
                const AsCaller caller;
                if (!caller.Refused()) length = ::readlink(next.c_str(), target, sizeof target);
            }
            // readlink cuts a long target without an error, so a completely filled buffer counts
            // as a failure.
            if (++links > 40 || length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return std::string();
            const std::string text(target, static_cast<std::size_t>(length));
            const std::deque<std::string> more = names(text);
            // The target's names go ahead of those still to come, and resolved is still the link's
            // folder. For "/a/l/x" with l leading to "../b", the walk goes on from "/a" with "..",
            // "b", "x" and ends at "/b/x"; an absolute target starts again from the root.
            rest.insert(rest.begin(), more.begin(), more.end());
            if (text.front() == '/') resolved.clear();
            continue;
        }
        // Names left over include "." and "..", so "/file/.." does not resolve either.
        if (!rest.empty() && !S_ISDIR(status.st_mode)) return std::string();
        resolved = next;
    }
    return resolved.empty() ? "/" : resolved;
}

bool ListableFile(int descriptor, ObjectIdentity& identity, std::uint64_t* size) {
    struct stat status {};
    struct statfs system {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || ::fstatfs(descriptor, &system) != 0)
        return false;
    // Judged by the file system the descriptor is on, so the path that led there plays no part.
    for (const unsigned long type : Unread)
        if (static_cast<unsigned long>(system.f_type) == type) return false;
    identity = ObjectIdentity{status.st_dev, status.st_ino, 0};
    // A negative size becomes 0 instead of wrapping to a huge unsigned number that would exceed
    // any share.
    if (size) *size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    return true;
}

}  // namespace Detail
}  // namespace CorvaneScanner
