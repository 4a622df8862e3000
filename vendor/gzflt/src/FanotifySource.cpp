/*
 * Turns kernel fanotify events into Event records and writes the verdicts back. Open makes two
 * groups: one whose events hold the opener until Answer is called, and one that merely reports
 * files closed after writing. Mark and MarkNewMounts both go through MarkMounts, which picks
 * mounts from the mount table and remembers what it marked, so that a later switch-off can undo
 * it. Events then leave through Read or ReadCloseWrite, each with an open descriptor that the
 * receiver must close. The naming methods work from that descriptor and /proc, so they need it
 * still open.
 */
#include "FanotifySource.h"

#include "FileSystemHelper/MountTable.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Gzflt {

namespace {

constexpr const wchar_t* Component = L"gzfltum";
// Adding, removing and ignoring all use this same mask. A bit present in one call and absent in
// another would leave part of a mark behind or part of the events uncached.
constexpr std::uint64_t PermissionMask = FAN_OPEN_PERM | FAN_OPEN_EXEC_PERM;
constexpr std::uint64_t CloseWriteMask = FAN_CLOSE_WRITE;
#ifndef FAN_MARK_EVICTABLE
#define FAN_MARK_EVICTABLE 0x00000200
#endif

bool LocalFileSystem(const std::string& type) {
    static const std::set<std::string> types = {"ext2", "ext3",  "ext4",  "xfs",  "btrfs",
                                                "vfat", "exfat", "ntfs3", "f2fs", "tmpfs"};
    return types.count(type) != 0;
}

bool NetworkFileSystem(const std::string& type) {
    static const std::set<std::string> types = {"nfs", "nfs4", "cifs", "smb3", "ceph"};
    return types.count(type) != 0;
}

// The slash is added before comparing so that "/tmpfiles" does not count as below "/tmp". "/" is a
// case of its own, because adding a slash would give "//", which no path in the table starts with.
bool AtOrBelow(const std::string& path, const std::string& folder) {
    return folder == "/" || path == folder || boost::algorithm::starts_with(path, folder + "/");
}

// The memory file systems watched by default: the shared temporary folders and each user's runtime folder
// (/run/user/<uid>), all of which local users write.
bool DefaultMemoryFileSystem(const std::string& point) {
    return point == "/tmp" || point == "/var/tmp" || point == "/dev/shm" ||
           (boost::algorithm::starts_with(point, "/run/user/") && point.size() > std::strlen("/run/user/"));
}

// A file system served by a user-space program: a read of it can wait as long as that program likes, and would
// hold the worker reading it, one after the other. Never watched.
bool UserSpaceFileSystem(const std::string& type) {
    return type == "fuse" || boost::algorithm::starts_with(type, "fuse.");
}

// The id of the mount the descriptor was opened through: statx where the kernel tells it, else the descriptor's
// information in /proc. 0 when neither does.
unsigned MountIdOf(int descriptor) {
    struct statx status {};
    // The empty path with AT_EMPTY_PATH asks about the descriptor itself. A kernel that does not
    // know the mount id can still return success, so the returned mask has to be checked as well.
    if (::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &status) == 0 &&
        (status.stx_mask & STATX_MNT_ID))
        return static_cast<unsigned>(status.stx_mnt_id);
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(descriptor));
    std::string key;
    unsigned mountId = 0;
    while (info >> key)
        if (key == "mnt_id:" && (info >> mountId)) return mountId;
    return 0;
}

std::string ReadLink(const std::string& link) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), &target[0], target.size());
    // readlink writes no terminator and returns the length, so the string is cut to it below. A
    // failure, such as a process that has ended, gives an empty string.
    if (length < 0) return std::string();
    target.resize(static_cast<std::size_t>(length));
    return target;
}

}  // namespace

FanotifySource::FanotifySource() {
    const char* setting = std::getenv("CORVANE_ON_ACCESS_KERNEL_CACHE");
    // Just the exact value "0" switches the kernel's cache off; unset, empty or other text leaves
    // it on.
    kernelCache_ = !(setting && std::string(setting) == "0");
}

FanotifySource::~FanotifySource() { Close(); }

std::int32_t FanotifySource::Open() {
    if (group_ >= 0) return 0;
    constexpr unsigned eventFlags = O_RDONLY | O_LARGEFILE | O_CLOEXEC;
    group_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, eventFlags);
    if (group_ < 0) return -errno;
    closeGroup_ = ::fanotify_init(FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_NONBLOCK, eventFlags);
    if (closeGroup_ < 0) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(group_);
        group_ = -1;
        return -error;
    }
    return 0;
}

int FanotifySource::ReadGroup(int group, Event* event, int timeoutMs) {
    if (group < 0) return 0;
    // The group does not block: without a wait, the read alone tells.
    pollfd poll{group, POLLIN, 0};
    // The wait and the read are separate steps, so another thread may take the event in between.
    // The read then fails at once on the non-blocking group and the caller gets 0.
    if (timeoutMs > 0 && ::poll(&poll, 1, timeoutMs) <= 0) return 0;
    fanotify_event_metadata metadata{};
    // One event per read, so each worker takes one and the rest stay for the others.
    const ssize_t length = ::read(group, &metadata, sizeof(metadata));
    if (length < static_cast<ssize_t>(sizeof(metadata)) || metadata.vers != FANOTIFY_METADATA_VERSION) return 0;
    if (metadata.fd < 0) return 0;
    event->descriptor = metadata.fd;
    event->pid = metadata.pid;
    // Exec is tested first, so an event with both permission bits counts as an exec.
    event->kind = (metadata.mask & FAN_OPEN_EXEC_PERM) ? Event::Exec
                  : (metadata.mask & FAN_OPEN_PERM)    ? Event::Open
                                                       : Event::CloseWrite;
    return 1;
}

int FanotifySource::Read(Event* event, int timeoutMs) { return ReadGroup(group_, event, timeoutMs); }

// Looks without taking anything: after true, a Read can still return 0 because another reader was
// faster. An interrupted or failed poll counts as not ready.
bool FanotifySource::Ready(int timeoutMs) {
    if (group_ < 0) return false;
    pollfd poll{group_, POLLIN, 0};
    return ::poll(&poll, 1, timeoutMs) > 0;
}

int FanotifySource::ReadCloseWrite(Event* event, int timeoutMs) {
    // The kernel is asked again only when the last batch has been handed out completely. Until
    // then a call returns the next stored event without waiting, whatever the timeout.
    if (nextCloseWrite_ == closeWrites_.size()) {
        closeWrites_.clear();
        nextCloseWrite_ = 0;
        if (closeGroup_ < 0) return 0;
        pollfd poll{closeGroup_, POLLIN, 0};
        if (::poll(&poll, 1, timeoutMs) <= 0) return 0;
        // Holds 64 plain records. The alignment is needed because the bytes are read in place as
        // metadata structures.
        alignas(fanotify_event_metadata) char buffer[64 * sizeof(fanotify_event_metadata)];
        const ssize_t length = ::read(closeGroup_, buffer, sizeof(buffer));
        if (length <= 0) return 0;
        auto* metadata = reinterpret_cast<fanotify_event_metadata*>(buffer);
        for (ssize_t left = length; FAN_EVENT_OK(metadata, left); metadata = FAN_EVENT_NEXT(metadata, left)) {
            if (metadata->mask & FAN_Q_OVERFLOW)
                CORVANE_LOG(Component, Logger::LevelWarning,
                            L"close-write events lost, queue full: those files are scanned at their next open");
            // The overflow record carries no descriptor, so it ends here after its warning.
            if (metadata->vers != FANOTIFY_METADATA_VERSION || metadata->fd < 0) continue;
            Event read;
            read.kind = Event::CloseWrite;
            read.descriptor = metadata->fd;
            read.pid = metadata->pid;
            closeWrites_.push_back(read);
        }
        // A batch of nothing but skipped records leaves no event to hand out.
        if (closeWrites_.empty()) return 0;
    }
    *event = closeWrites_[nextCloseWrite_++];
    return 1;
}

void FanotifySource::Answer(const Event& event, bool allow) {
    // The kernel finds the waiting open by this descriptor number, so the answer must be written
    // before the descriptor is closed.
    fanotify_response response{event.descriptor, static_cast<__u32>(allow ? FAN_ALLOW : FAN_DENY)};
    if (::write(group_, &response, sizeof(response)) != sizeof(response))
        CORVANE_LOG(Component, Logger::LevelError, L"couldn't answer a permission event. error=" << errno);
}

// Switching on looks just at mounts not seen before. A change of the network choice therefore
// needs a switch-off first, which forgets the seen mounts; GzfltCore::ApplyMarks does it in that
// order.
void FanotifySource::Mark(bool on, bool network) {
    std::lock_guard<std::mutex> guard(marksLock_);
    if (group_ < 0) return;
    if (!on) {
        for (const Marked& mark : marks_) {
            // A mark is removed only by a call of the same type as the one that added it, which is
            // why each entry records its type.
            const unsigned type = mark.filesystem ? FAN_MARK_FILESYSTEM : FAN_MARK_MOUNT;
            ::fanotify_mark(group_, FAN_MARK_REMOVE | type, PermissionMask, AT_FDCWD, mark.point.c_str());
            ::fanotify_mark(closeGroup_, FAN_MARK_REMOVE | type, CloseWriteMask, AT_FDCWD, mark.point.c_str());
        }
        marks_.clear();
        markedFileSystems_.clear();
        networkDevices_.clear();
        anyNetwork_ = false;
        seenMounts_.clear();
        marking_ = false;
        return;
    }
    marking_ = true;
    network_ = network;
    MarkMounts(nullptr);
}

std::vector<std::string> FanotifySource::MarkNewMounts() {
    std::lock_guard<std::mutex> guard(marksLock_);
    std::vector<std::string> devices;
    if (group_ >= 0 && marking_) MarkMounts(&devices);
    return devices;
}

// The caller holds marksLock_. The setting is read again on each call, but a mount already seen is
// not judged again under a new value.
void FanotifySource::MarkMounts(std::vector<std::string>* newDevices) {
    const char* setting = std::getenv("CORVANE_ON_ACCESS_MOUNTS");
    std::vector<std::string> listed;
    if (setting) {
        if (!*setting) return;  // set but empty: nothing is watched
        // Neighbouring colons give empty pieces: "/a::/b" becomes "/a", "" and "/b". The loops
        // below skip the empty one.
        boost::algorithm::split(listed, std::string(setting), [](char c) { return c == ':'; });
    }
    std::vector<FileSystemHelper::MountTableLine> table;
    std::string file;
    if (!FileSystemHelper::ReadMountTable(&table, &file)) {
        CORVANE_LOG(Component, Logger::LevelError, L"couldn't read the mount table " << StringHelper::ToWide(file));
        return;
    }
    // A point the setting names with no mount at or below it watches nothing: said once.
    for (const std::string& point : listed) {
        if (point.empty() || reportedPoints_.count(point)) continue;
        bool mounted = false;
        for (const FileSystemHelper::MountTableLine& line : table) mounted = mounted || AtOrBelow(line.point, point);
        if (mounted) continue;
        reportedPoints_.insert(point);
        CORVANE_LOG(Component, Logger::LevelInfo,
                    L"not watched: " << StringHelper::ToWide(point) << L" is no mount point and has none below it");
    }
    for (const FileSystemHelper::MountTableLine& line : table) {
        // The id is recorded before the tests, so a mount that is passed over or fails is not
        // tried or logged again until Mark switches off.
        if (!seenMounts_.insert(line.id).second) continue;
        bool chosen = false;  // at or below a point the setting names
        bool named = false;   // that point itself
        for (const std::string& point : listed) {
            if (point.empty() || !AtOrBelow(line.point, point)) continue;
            chosen = true;
            // With "/srv" in the setting, a mount at "/srv/data" is chosen but not named, and one
            // at "/srv" is both. Being named matters just for the log message.
            named = named || line.point == point;
        }
        if (!listed.empty() && !chosen) continue;
        // A tmpfs at "/run/lock" is left out by default, yet taken when the setting lists "/run".
        const bool local = LocalFileSystem(line.type) &&
                           (line.type != "tmpfs" || !listed.empty() || DefaultMemoryFileSystem(line.point));
        const bool remote = network_ && NetworkFileSystem(line.type);
        const bool blockDevice = line.type != "tmpfs" && boost::algorithm::starts_with(line.source, "/dev/");
        // A local type other than tmpfs must also come from a source under /dev/; an ext4 line
        // with another source is passed over.
        if ((!local && !remote) || (local && line.type != "tmpfs" && !blockDevice)) {
            // Said once per mount: files there open unscanned. The setting named it, or a user may have mounted it.
            if (named || UserSpaceFileSystem(line.type))
                CORVANE_LOG(Component, Logger::LevelInfo,
                            L"not watched: " << StringHelper::ToWide(line.point) << L" ("
                                             << StringHelper::ToWide(line.type) << L") cannot be scanned on access");
            continue;
        }
        // A newly mounted disk gets its boot sector judged.
        if (newDevices && local && blockDevice) newDevices->push_back(line.source);
        // A file system mark covers every bind mount of it, so a second mount cannot step around it.
        if (local && !markedFileSystems_.insert({line.major, line.minor}).second) continue;
        // Network mounts are marked one by one, so the check for an already marked file system
        // does not apply to them.
        const unsigned type = local ? FAN_MARK_FILESYSTEM : FAN_MARK_MOUNT;
        if (::fanotify_mark(group_, FAN_MARK_ADD | type, PermissionMask, AT_FDCWD, line.point.c_str()) != 0 ||
            ::fanotify_mark(closeGroup_, FAN_MARK_ADD | type, CloseWriteMask, AT_FDCWD, line.point.c_str()) != 0) {
            CORVANE_LOG(Component, Logger::LevelError,
                        L"couldn't watch " << StringHelper::ToWide(line.point) << L". error=" << errno);
            ::fanotify_mark(group_, FAN_MARK_REMOVE | type, PermissionMask, AT_FDCWD, line.point.c_str());
            // Lets another mount of the same file system try again, which the set would otherwise
            // prevent.
            if (local) markedFileSystems_.erase({line.major, line.minor});
            continue;
        }
        marks_.push_back(Marked{line.point, local});
        if (!local) {
            // Built in the form of st_dev, which is what NetworkDevice is asked about.
            networkDevices_.insert(makedev(line.major, line.minor));
            // Set after the insert: a thread that sees the flag then takes the lock and finds the
            // device.
            anyNetwork_ = true;
        }
    }
}

bool FanotifySource::Ignore(int descriptor) {
    // True means that the caller has nothing to clear up, also when no mark was made; false asks
    // it to flush.
    if (!kernelCache_ || group_ < 0) return true;
    // With no path given, the mark goes on the descriptor's own file. The kernel drops an ignore
    // mask when the file is modified, and an evictable mark does not keep the inode in memory.
    if (::fanotify_mark(group_, FAN_MARK_ADD | FAN_MARK_IGNORED_MASK | FAN_MARK_EVICTABLE, PermissionMask, descriptor,
                        nullptr) == 0)
        return true;
    // The limit on marks is reached; GzfltCore::Handle answers this with FlushIgnores.
    if (errno == ENOSPC) return false;
    // A kernel that refuses evictable marks: the library's own cache works alone.
    if (errno == EINVAL) kernelCache_ = false;
    return true;
}

void FanotifySource::RemoveIgnore(int descriptor) {
    if (!kernelCache_ || group_ < 0) return;
    ::fanotify_mark(group_, FAN_MARK_REMOVE | FAN_MARK_IGNORED_MASK, PermissionMask, descriptor, nullptr);
}

void FanotifySource::FlushIgnores() {
    // A flush without a mount or file system flag removes inode marks alone, so the ignores go and
    // the watches stay.
    if (!kernelCache_ || group_ < 0) return;
    ::fanotify_mark(group_, FAN_MARK_FLUSH, 0, AT_FDCWD, nullptr);
}

// The groups and stored close-writes are touched without a lock, so the reading and answering
// threads must have ended. A second call finds everything at -1 or empty, which lets the
// destructor follow an explicit Close.
void FanotifySource::Close() {
    {
        std::lock_guard<std::mutex> guard(ownMountsLock_);
        if (ownMountTable_ >= 0) ::close(ownMountTable_);
        ownMountTable_ = -1;
        ownMounts_.clear();
    }
    // Events before nextCloseWrite_ belong to whoever received them; closing those here could hit
    // a descriptor number already in use again.
    for (std::size_t k = nextCloseWrite_; k < closeWrites_.size(); ++k) ::close(closeWrites_[k].descriptor);
    closeWrites_.clear();
    nextCloseWrite_ = 0;
    if (group_ >= 0) ::close(group_);
    if (closeGroup_ >= 0) ::close(closeGroup_);
    group_ = -1;
    closeGroup_ = -1;
}

std::string FanotifySource::DosName(const Event& event) {
    std::string name = ReadLink("/proc/self/fd/" + std::to_string(event.descriptor));
    struct stat status {};
    static const std::string deleted = " (deleted)";
    // The kernel adds this suffix to the link of a removed file. The link count tells it from an
    // existing file really called "a (deleted)", whose name must stay whole.
    if (::fstat(event.descriptor, &status) == 0 && status.st_nlink == 0 && boost::algorithm::ends_with(name, deleted))
        name.erase(name.size() - deleted.size());
    return name;
}

bool FanotifySource::OtherNamespace(const Event& event) {
    const unsigned mount = MountIdOf(event.descriptor);
    std::lock_guard<std::mutex> guard(ownMountsLock_);
    // Kept open between calls, since the change flag belongs to this open file; a fresh one each
    // time would miss earlier changes.
    if (ownMountTable_ < 0) ownMountTable_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    pollfd changed{ownMountTable_, POLLPRI, 0};
    // A mount made here since the last look is no other namespace's: the table is read again first.
    // The namespace's own table, whatever table a setting names for the marks.
    if (ownMountTable_ >= 0 &&
        (ownMounts_.empty() || (::poll(&changed, 1, 0) > 0 && (changed.revents & (POLLPRI | POLLERR))))) {
        std::string text;
        char buffer[16384];
        ssize_t read = 0;
        ::lseek(ownMountTable_, 0, SEEK_SET);
        while ((read = ::read(ownMountTable_, buffer, sizeof(buffer))) > 0) text.append(buffer, read);
        // Zero means the table was read to its end. After a read error the earlier ids stay rather
        // than being replaced by a partial list.
        if (read == 0) {
            ownMounts_.clear();
            for (const FileSystemHelper::MountTableLine& line : FileSystemHelper::ParseMountTable(text))
                ownMounts_.insert(line.id);
        }
    }
    // A mount that cannot be told is taken as another namespace's: its name is then only shown.
    return mount == 0 || (!ownMounts_.empty() && ownMounts_.count(mount) == 0);
}

// Gives the block device and the path inside its file system. For device 8:1 with its folder
// "/data" mounted at "/mnt", the name "/mnt/a.txt" becomes "/dev/block/8:1/data/a.txt".
std::string FanotifySource::NtPath(const Event& event) {
    struct stat status {};
    if (::fstat(event.descriptor, &status) != 0) return std::string();
    const std::string device =
        "/dev/block/" + std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
    const std::string name = DosName(event);
    // The mount the descriptor was opened through gives the folder of the file system it shows and its place.
    const unsigned mountId = MountIdOf(event.descriptor);
    const bool found = mountId != 0;
    std::vector<FileSystemHelper::MountTableLine> table;
    std::string file;
    if (found && boost::algorithm::starts_with(name, "/") && FileSystemHelper::ReadMountTable(&table, &file)) {
        for (const FileSystemHelper::MountTableLine& line : table) {
            // The name must lie below the mount point, as the point's length is cut from its front
            // next.
            if (line.id != mountId || !AtOrBelow(name, line.point)) continue;
            const std::string rest = line.point == "/" ? name : name.substr(line.point.size());
            // If the name is the mount point itself, rest is empty and a root of "/" has to supply
            // the slash.
            const std::string within = line.root == "/" ? (rest.empty() ? "/" : rest) : line.root + rest;
            return device + within;
        }
    }
    // Without a matching mount line the visible name stands in for the path inside the file
    // system.
    return device + name;
}

bool FanotifySource::NetworkDevice(dev_t device) {
    if (!anyNetwork_) return false;
    std::lock_guard<std::mutex> guard(marksLock_);
    return networkDevices_.count(device) != 0;
}

std::string FanotifySource::Program(pid_t pid) { return ReadLink("/proc/" + std::to_string(pid) + "/exe"); }

}  // namespace Gzflt
