/*
 * Gathers process ids and folder entries through the C library's directory streams and, beside
 * that, through bare kernel calls, so that a caller can compare the two. The listing methods drop
 * whatever a set hook answers non-zero for; the raw reader and the process probe consult no hook.
 * Folder reads go through a reopened descriptor, which leaves the caller's own open and position
 * untouched. Each listing clears its output first, and one that returns false may have filled part
 * of it.
 */
#include "Views.h"

#include "FileSystemHelper/OpenObject.h"
#include "UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace RootkitScanner {

namespace {

// A fresh open file description of the folder, so each read starts at the first entry and no two reads share
// a position.
int ReopenFolder(int folder) {
    return FileSystemHelper::OpenHeldObject(folder, FileSystemHelper::Opening::Folder).descriptor.Release();
}

// Takes only names made wholly of digits, so /proc entries such as "self" or "meminfo" are passed
// over; pid is written only once the whole value is known to fit.
bool ParseProcessId(const char* name, std::uint32_t& pid) {
    if (!*name) return false;
    std::uint64_t value = 0;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(*c - '0');
        // Checked after each digit, so the next multiplication starts from at most 4294967295 and
        // the 64-bit value cannot wrap however long the name is; "4294967296" is refused at its
        // last digit.
        if (value > UINT32_MAX) return false;
    }
    pid = static_cast<std::uint32_t>(value);
    return pid != 0;
}

}  // namespace

bool Views::ListedProcesses(std::unordered_set<std::uint32_t>& ids) const {
    ids.clear();
    DIR* listing = ::opendir("/proc");
    if (!listing) return false;
    while (const dirent* entry = ::readdir(listing)) {
        std::uint32_t pid = 0;
        if (!ParseProcessId(entry->d_name, pid)) continue;
        if (hooks_.hideProcess && hooks_.hideProcess(hooks_.context, pid) != 0) continue;
        ids.insert(pid);
    }
    ::closedir(listing);
    return true;
}

bool Views::ListedEntries(int folder, const std::string& path, std::unordered_set<std::string>& names) const {
    names.clear();
    const int copy = ReopenFolder(folder);
    if (copy < 0) return false;
    DIR* listing = ::fdopendir(copy);
    // fdopendir takes over the descriptor only when it succeeds, and closedir then closes it;
    // after a failure it is still ours to close.
    if (!listing) {
        ::close(copy);
        return false;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // must be zero before the reading starts.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (hooks_.hideFolderEntry && hooks_.hideFolderEntry(hooks_.context, path.c_str(), entry->d_name) != 0)
            continue;
        names.insert(entry->d_name);
    }
    const bool complete = errno == 0;
    ::closedir(listing);
    return complete;
}

bool RawEntries(int folder, std::vector<RawEntry>& entries) {
    entries.clear();
    const UniqueFd copy(ReopenFolder(folder));
    if (!copy.Valid()) return false;
    alignas(8) char buffer[64 * 1024];
    for (;;) {
        const long read = ::syscall(SYS_getdents64, copy.Get(), buffer, sizeof(buffer));
        if (read < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (read == 0) return true;
        // The kernel's struct linux_dirent64: u64 inode, s64 offset, u16 record length, u8 type, name.
        constexpr std::size_t NameOffset = 19;
        for (long at = 0; at < read;) {
            const char* record = buffer + at;
            std::uint16_t length = 0;
            std::memcpy(&length, record + 16, sizeof(length));
            // A record must reach past its fixed 19 bytes and end within what was read. The lower
            // bound also keeps the walk moving: a length of zero would leave it at the same record
            // forever.
            if (length <= NameOffset || at + length > read) return false;
            const char* name = record + NameOffset;
            // Records are padded to an aligned length, so the name ends at its first zero byte,
            // not at the record's end: a 24-byte record leaves 5 bytes, of which the name "ab"
            // uses 2.
            const std::size_t nameLength = ::strnlen(name, length - NameOffset);
            RawEntry entry;
            entry.name.assign(name, nameLength);
            entry.type = static_cast<unsigned char>(record[18]);
            if (entry.name != "." && entry.name != "..") entries.push_back(std::move(entry));
            at += length;
        }
    }
}

bool ProcessAnswers(std::uint32_t pid) {
    // kill reads zero and negative numbers as process groups, so only values that stay positive as
    // a pid_t may reach it.
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT32_MAX)) return false;
    // EPERM still proves that the process exists; it only belongs to someone this caller may not
    // signal.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    struct stat status {};
    const std::string folder = "/proc/" + std::to_string(pid);
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace RootkitScanner
