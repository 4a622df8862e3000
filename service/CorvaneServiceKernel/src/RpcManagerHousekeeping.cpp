// The start-up clean-up of old logs and crash dumps. Both folders can be written by every user (mode 1777), and
// the service removes from them as root, so nothing in them is ever followed through a link or reached by a
// path resolved again: every entry is reached through a descriptor of the folder that holds it.

#include "DataFolders.h"
#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/OpenObject.h"
#include "KernelLog.h"
#include "RpcManager.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/thread.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

namespace {

const boost::posix_time::time_duration MaximumAge = boost::posix_time::hours(72);

// A tree deeper than this is not something a program of the suite wrote; it stays rather than exhaust the
// descriptors the service needs.
constexpr int MaximumDepth = 64;

using FileSystemHelper::Descriptor;

boost::posix_time::ptime FromTimestamp(const statx_timestamp& time) {
    return boost::posix_time::from_time_t(static_cast<std::time_t>(time.tv_sec)) +
           boost::posix_time::microseconds(time.tv_nsec / 1000);
}

// The entry itself (a link is not followed): its birth time, else its modification time, as the suite's file
// helpers read a creation time.
boost::posix_time::ptime EntryCreationTime(int folder, const char* name, struct statx& status) {
    CORVANE_KERNEL_LOG("CreationTime", Logger::LevelDebug, L"CreationTime");
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_BTIME | STATX_MTIME,
                &status) != 0)
        return boost::posix_time::ptime();
    if (status.stx_mask & STATX_BTIME) return FromTimestamp(status.stx_btime);
    if (status.stx_mask & STATX_MTIME) return FromTimestamp(status.stx_mtime);
    return boost::posix_time::ptime();
}

// The names in a folder, in the listing's order. False with errno when the listing failed part way.
bool ListFolder(int folder, std::vector<std::string>& names) {
    Descriptor listing(::dup(folder));
    if (listing.Get() < 0) return false;
    DIR* directory = ::fdopendir(listing.Get());
    if (!directory) return false;
    listing.Release();
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (!entry) {
            complete = errno == 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    const int error = errno;
    ::closedir(directory);
    errno = error;
    return complete;
}

int RemoveEntry(int folder, const char* name, int depth);

// Everything in the folder; the first error, or 0. Goes on past an entry it cannot remove.
int RemoveContent(int folder, int depth) {
    std::vector<std::string> names;
    int error = ListFolder(folder, names) ? 0 : errno;
    for (const std::string& name : names) {
        const int failure = RemoveEntry(folder, name.c_str(), depth);
        if (failure != 0 && error == 0) error = failure;
    }
    return error;
}

// The entry and, for a folder, all that is below it. A folder is opened without following a link, so a
// link swapped in for it fails to open instead of leading elsewhere; everything else (a link too) is unlinked
// as itself.
int RemoveEntry(int folder, const char* name, int depth) {
    struct statx status {};
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &status) != 0) return errno;
    if (S_ISDIR(status.stx_mode)) {
        if (depth >= MaximumDepth) return ELOOP;
        const FileSystemHelper::OpenedObject below =
            FileSystemHelper::OpenObjectBelow(folder, name, FileSystemHelper::Opening::Folder);
        if (!below.descriptor.Valid()) return below.error;
        int error = RemoveContent(below.descriptor.Get(), depth + 1);
        if (::unlinkat(folder, name, AT_REMOVEDIR) != 0 && error == 0) error = errno;
        return error;
    }
    return ::unlinkat(folder, name, 0) == 0 ? 0 : errno;
}

// Every program's log holds a shared lock on its open file. Holding the exclusive one keeps a writer that comes
// back from locking it again while the file goes.
class WriterLock {
  public:
    // False when a writer holds the file. A file that cannot be opened cannot be held by a writer either.
    bool Acquire(int folder, const char* name, const struct statx& status) {
        // Programs write in these folders: a FIFO put at the name since it was looked at is never opened.
        FileSystemHelper::OpenedObject file =
            FileSystemHelper::OpenObjectBelow(folder, name, FileSystemHelper::Opening::File);
        descriptor_ = file.descriptor.Release();
        if (descriptor_ < 0) return !file.looked || file.kind == FileSystemHelper::ObjectKind::RegularFile;
        // Another file put in its place meanwhile is looked at again at the next start.
        if (file.status.st_ino != status.stx_ino) return false;
        return ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    }
    ~WriterLock() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }

  private:
    int descriptor_ = -1;
};

}  // namespace

void RpcManager::ClearLogs() {
    CORVANE_KERNEL_LOG("ClearLogs", Logger::LevelInfo, L"clear logs");
    boost::this_thread::interruption_point();
    ClearTempFiles(*clock_, CorvaneCommon::LogsFolder(), MaximumAge);
}

void RpcManager::ClearCrashDumps() {
    CORVANE_KERNEL_LOG("ClearCrashDumps", Logger::LevelInfo, L"Clear crash dumps");
    boost::this_thread::interruption_point();
    ClearTempFiles(*clock_, CorvaneCommon::CrashDumpsFolder(), MaximumAge);
}

void RpcManager::ClearTempFiles(const TimeHelper::Clock& clock, const boost::filesystem::path& folder,
                                const boost::posix_time::time_duration& maxAge) {
    CORVANE_KERNEL_LOG("ClearTempFiles", Logger::LevelDebug,
                       L"Clear temp files in " << StringHelper::ToWide(folder.string()) << L". time = "
                                               << boost::posix_time::to_simple_wstring(maxAge));
    try {
        const Descriptor held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (held.Get() < 0) return;
        std::vector<std::string> names;
        const bool complete = ListFolder(held.Get(), names);
        const int listingError = errno;
        for (const std::string& name : names) {
            if (boost::this_thread::interruption_requested()) break;
            struct statx status {};
            const boost::posix_time::ptime created = EntryCreationTime(held.Get(), name.c_str(), status);
            if (created.is_not_a_date_time()) continue;
            // The full reading, not whole seconds: an entry counts as old the moment it is strictly older.
            const boost::posix_time::ptime now = TimeHelper::ToUniversalTime(clock.Now());
            if (!(now - created > maxAge)) continue;

            WriterLock lock;
            if (S_ISREG(status.stx_mode) && !lock.Acquire(held.Get(), name.c_str(), status)) continue;
            const boost::filesystem::path entry = folder / name;
            CORVANE_KERNEL_LOG("ClearTempFiles", Logger::LevelDebug,
                               L"Removing " << StringHelper::ToWide(entry.string()));
            const int error = RemoveEntry(held.Get(), name.c_str(), 0);
            if (error != 0)
                CORVANE_KERNEL_LOG(
                    "ClearTempFiles", Logger::LevelError,
                    L"Couldn't remove file - "
                        << StringHelper::ToWide(entry.string()) << L" Creation time = "
                        << boost::posix_time::to_simple_wstring(created) << L" Error = "
                        << StringHelper::ToWide(
                               boost::system::error_code(error, boost::system::system_category()).to_string()));
        }
        if (!complete)
            CORVANE_KERNEL_LOG(
                "ClearTempFiles", Logger::LevelDebug,
                L"couldn't access path. error=" << StringHelper::ToWide(
                    boost::system::error_code(listingError, boost::system::system_category()).message()));
    } catch (const std::exception& failure) {
        CORVANE_KERNEL_LOG("ClearTempFiles", Logger::LevelError, StringHelper::ToWide(failure.what()));
    }
}

boost::posix_time::ptime RpcManager::CreationTime(const boost::filesystem::path& path) {
    struct statx status {};
    return EntryCreationTime(AT_FDCWD, path.c_str(), status);
}

}  // namespace CorvaneServiceKernel
