#include "FileSystemHelper/FolderEntries.h"

#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/OpenObject.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace FileSystemHelper {

namespace {

// A tree deeper than this is not something a program of the suite wrote; it stays rather than exhaust the
// descriptors the caller needs.
constexpr int MaximumDepth = 64;

boost::posix_time::ptime FromTimestamp(const statx_timestamp& time) {
    return boost::posix_time::from_time_t(static_cast<std::time_t>(time.tv_sec)) +
           boost::posix_time::microseconds(time.tv_nsec / 1000);
}

int RemoveAt(int folder, const char* name, int depth, const std::function<void(int)>& beforeEntering);

// Everything in the folder; the first error, or 0. Goes on past an entry it cannot remove.
int RemoveContent(int folder, int depth, const std::function<void(int)>& beforeEntering) {
    std::vector<std::string> names;
    int error = ListFolder(folder, names) ? 0 : errno;
    for (const std::string& name : names) {
        const int failure = RemoveAt(folder, name.c_str(), depth, beforeEntering);
        if (failure != 0 && error == 0) error = failure;
    }
    return error;
}

int RemoveAt(int folder, const char* name, int depth, const std::function<void(int)>& beforeEntering) {
    struct statx status {};
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &status) != 0) return errno;
    if (S_ISDIR(status.stx_mode)) {
        if (depth >= MaximumDepth) return ELOOP;
        const OpenedObject below = OpenObjectBelow(folder, name, Opening::Folder);
        if (!below.descriptor.Valid()) return below.error;
        if (beforeEntering) beforeEntering(below.descriptor.Get());
        int error = RemoveContent(below.descriptor.Get(), depth + 1, beforeEntering);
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
        // Programs wrote in these folders: a FIFO put at the name since it was looked at is never opened.
        OpenedObject file = OpenObjectBelow(folder, name, Opening::File);
        descriptor_ = file.descriptor.Release();
        if (descriptor_ < 0) return !file.looked || file.kind == ObjectKind::RegularFile;
        // Another file put in its place meanwhile is looked at again at the next pass.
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

int RemoveEntry(int folder, const char* name, const std::function<void(int)>& beforeEntering) {
    return RemoveAt(folder, name, 0, beforeEntering);
}

boost::posix_time::ptime EntryCreationTime(int folder, const char* name, struct statx& status) {
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_BTIME | STATX_MTIME,
                &status) != 0)
        return boost::posix_time::ptime();
    if (status.stx_mask & STATX_BTIME) return FromTimestamp(status.stx_btime);
    if (status.stx_mask & STATX_MTIME) return FromTimestamp(status.stx_mtime);
    return boost::posix_time::ptime();
}

void RemoveEntriesOlderThan(const TimeHelper::Clock& clock, const boost::filesystem::path& folder,
                            const boost::posix_time::time_duration& maxAge, const OldEntries& tell) {
    const Descriptor held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (held.Get() < 0) return;
    std::vector<std::string> names;
    const bool complete = ListFolder(held.Get(), names);
    const int listingError = errno;
    for (const std::string& name : names) {
        if (tell.stop && tell.stop()) break;
        struct statx status {};
        const boost::posix_time::ptime created = EntryCreationTime(held.Get(), name.c_str(), status);
        if (created.is_not_a_date_time()) continue;
        // The full reading, not whole seconds: an entry counts as old the moment it is strictly older.
        const boost::posix_time::ptime now = TimeHelper::ToUniversalTime(clock.Now());
        if (!(now - created > maxAge)) continue;

        WriterLock lock;
        if (S_ISREG(status.stx_mode) && !lock.Acquire(held.Get(), name.c_str(), status)) continue;
        const boost::filesystem::path entry = folder / name;
        if (tell.removing) tell.removing(entry);
        const int error = RemoveEntry(held.Get(), name.c_str());
        if (error != 0 && tell.failed) tell.failed(entry, created, error);
    }
    if (!complete && tell.incomplete) tell.incomplete(listingError);
}

}  // namespace FileSystemHelper
