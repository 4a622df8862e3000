#include "Logger/FileDestination.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Logger {
namespace Detail {

namespace {

const char ByteOrderMark[] = {'\xFF', '\xFE'};

// One writev for the whole line, so that a line is never split by a crash between two calls; a short write
// (a full disk, a signal) goes on with the rest.
void WriteAll(int descriptor, iovec* parts, int count) {
    while (count > 0) {
        const ssize_t written = ::writev(descriptor, parts, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        std::size_t remaining = static_cast<std::size_t>(written);
        while (count > 0 && remaining >= parts->iov_len) {
            remaining -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + remaining;
            parts->iov_len -= remaining;
        }
        if (written == 0) return;
    }
}

// A program running as root writes what it saw of folders only root may read (the paths it scanned, for one); the
// logs folder is open to every user, so its files are for root alone.
mode_t FileMode() { return ::geteuid() == 0 ? 0600 : 0644; }

int CreateFile(const std::string& name) {
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode());
}

// Never waits: another user can open the file for reading and hold a lock on it, and the logger must not hang on
// that. Without the lock the clean-up merely sees the file as unused.
void HoldAsInUse(int descriptor) { ::flock(descriptor, LOCK_SH | LOCK_NB); }

bool SameFile(const std::string& name, dev_t device, ino_t inode) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

// A name beside the log's that nobody can have guessed before it is made.
std::string RandomSuffix() {
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof(bytes), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(bytes))) return std::string();
    char text[2 * sizeof(bytes) + 1] = {};
    for (std::size_t i = 0; i < sizeof(bytes); ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

// How many names a rotation tries before it gives up on a name of its own: each is taken only by a user who planted
// an entry there, and the next is as easy to plant.
constexpr int NameAttempts = 8;

}  // namespace

wfile_t::wfile_t(std::string fileName, std::uint64_t partSize, std::size_t keptParts, bool keepStartUp)
    : fileName_(std::move(fileName)), partSize_(partSize), keptParts_(keptParts), keepStartUp_(keepStartUp) {}

wfile_t::~wfile_t() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

bool wfile_t::Open() {
    const int descriptor = CreateFile(fileName_);
    if (descriptor < 0) return false;
    HoldAsInUse(descriptor);
    descriptor_ = descriptor;
    return true;
}

std::string wfile_t::PartName(std::uint64_t number) const {
    static const std::string Extension = ".log";
    const bool logName = fileName_.size() > Extension.size() &&
                         fileName_.compare(fileName_.size() - Extension.size(), Extension.size(), Extension) == 0;
    const std::string stem = logName ? fileName_.substr(0, fileName_.size() - Extension.size()) : fileName_;
    return stem + "." + std::to_string(number) + (logName ? Extension : std::string());
}

bool wfile_t::Rotate() {
    if (keptParts_ == 0) return false;
    struct stat open {};
    if (::fstat(descriptor_, &open) != 0) return false;
    std::string temporary;
    int fresh = -1;
    for (int attempt = 0; attempt < NameAttempts && fresh < 0; ++attempt) {
        const std::string suffix = RandomSuffix();
        if (suffix.empty()) return false;
        temporary = fileName_ + "." + suffix;
        fresh = CreateFile(temporary);
        if (fresh < 0 && errno != EEXIST) return false;
    }
    if (fresh < 0) return false;
    // The swap puts the new file at the name and the full one at the temporary name at once.
    if (!SameFile(fileName_, open.st_dev, open.st_ino) ||
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, fileName_.c_str(), RENAME_EXCHANGE) != 0) {
        ::unlink(temporary.c_str());
        ::close(fresh);
        return false;
    }
    // A part never replaces what stands at its name; one that finds every name taken keeps the temporary one,
    // which the clean-up removes by its age all the same.
    std::string part = temporary;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const std::string candidate = PartName(nextPart_++);
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            part = candidate;
            break;
        }
        if (errno != EEXIST) break;
    }
    HoldAsInUse(fresh);
    ::close(descriptor_);
    descriptor_ = fresh;
    if (keepStartUp_ && !startUpKept_)
        startUpKept_ = true;
    else
        kept_.push_back(KeptPart{part, open.st_dev, open.st_ino});
    const std::size_t rotating = keptParts_ - (startUpKept_ && keptParts_ > 0 ? 1 : 0);
    while (kept_.size() > rotating) {
        const KeptPart& oldest = kept_.front();
        if (SameFile(oldest.name, oldest.device, oldest.inode)) ::unlink(oldest.name.c_str());
        kept_.pop_front();
    }
    return true;
}

void wfile_t::Write(const std::string& head, const std::string& text) {
    bool startOver = false;
    if (descriptor_ < 0) {
        if (!Open()) return;
        startOver = true;
    } else {
        // The check comes before the write: a file grows past its part size by at most one line, and a position
        // equal to the size does not rotate it.
        const off_t position = ::lseek(descriptor_, 0, SEEK_CUR);
        if (position < 0 || static_cast<std::uint64_t>(position) > partSize_) {
            if (!Rotate() && (::ftruncate(descriptor_, 0) != 0 || ::lseek(descriptor_, 0, SEEK_SET) != 0)) return;
            startOver = true;
        }
    }

    iovec parts[3];
    int count = 0;
    if (startOver) parts[count++] = iovec{const_cast<char*>(ByteOrderMark), sizeof(ByteOrderMark)};
    parts[count++] = iovec{const_cast<char*>(head.data()), head.size()};
    parts[count++] = iovec{const_cast<char*>(text.data()), text.size()};
    WriteAll(descriptor_, parts, count);
}

}  // namespace Detail
}  // namespace Logger
