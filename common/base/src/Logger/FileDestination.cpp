#include "Logger/FileDestination.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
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

}  // namespace

wfile_t::wfile_t(std::string fileName, std::uint64_t maximumSize)
    : fileName_(std::move(fileName)), maximumSize_(maximumSize) {}

wfile_t::~wfile_t() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

bool wfile_t::Open() {
    // A program running as root writes what it saw of folders only root may read (the paths it scanned, for
    // one); the logs folder is open to every user, so its file is for root alone.
    const mode_t mode = ::geteuid() == 0 ? 0600 : 0644;
    const int descriptor = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor < 0) return false;
    // Never waits: another user can open the file for reading and hold a lock on it, and the logger must not hang
    // on that. Without the lock the clean-up merely sees the file as unused.
    ::flock(descriptor, LOCK_SH | LOCK_NB);
    descriptor_ = descriptor;
    return true;
}

void wfile_t::Write(const std::string& head, const std::string& text) {
    bool startOver = false;
    if (descriptor_ < 0) {
        if (!Open()) return;
        startOver = true;
    } else {
        // The check comes before the write: the file grows past the limit by at most one line, and a position
        // equal to the limit does not start it over.
        const off_t position = ::lseek(descriptor_, 0, SEEK_CUR);
        if (position < 0 || static_cast<std::uint64_t>(position) > maximumSize_) {
            if (::ftruncate(descriptor_, 0) != 0 || ::lseek(descriptor_, 0, SEEK_SET) != 0) return;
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
