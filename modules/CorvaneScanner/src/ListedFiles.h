#pragma once

#include "CorvaneScanner/Caller.h"
#include "CorvaneScannerHistory/ScanCoverage.h"
#include "FileAccess.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

// A file a pass found outside any walk (a running program's, a start-up entry's): the path the report names it
// by, the file it was when found, and, for a file its path no longer leads to (a program removed or replaced on disk
// since it started, a file of a process that sees other mounts), an O_PATH descriptor of that very file, which the
// worker opens it through; none for a file known by its path alone. A file a user's own start-up entry named, and a
// file a user's process maps that is listed by its path, is opened with that user's access (`user`), as it was found;
// every other one with the service's.
struct ListedFile {
    std::string path;
    ObjectIdentity identity;
    std::shared_ptr<const UniqueFd> held;
    std::optional<Caller> user;
};

// Whether the programs and entries of that user are the machine's own: root's and the service's own user's. Every
// other account, a system account below the first id of the users who log in too (`daemon`, any service's account),
// is a user as any other, each with a share of its own: such an account runs what anyone who takes it over chooses.
// A scan covers the machine's own first, within a bound of their own.
bool MachinesOwner(std::uint32_t owner);
// The owner the machine's own files are counted as in a scan's shares and lines: root.
constexpr std::uint32_t MachinesShare = 0;

// The files the passes of one scan found, each once by device and inode, in the order found, and what they did not
// take. What a user can make a pass find (files mapped by their processes, entries in their homes and what those
// name) is bounded per user: past FilesPerUser files and lines or BytesPerUser bytes of one user's, what else is
// found for that user is counted (one line per user), not listed; past Limit files in all nothing more is kept,
// and Full() tells so. A file a user's pass listed first that the machine's own entries or programs name as well
// becomes the machine's (it leaves the user's share), so no user can put the machine's files into a share of their
// own that runs out. Used by one thread.
class ListedFiles {
  public:
    static constexpr std::size_t Limit = 100000;
    static constexpr std::size_t FilesPerUser = 1000;
    static constexpr std::uint64_t BytesPerUser = 2ull << 30;
    // The O_PATH descriptors the listed files may hold until their turn: 1,024, and at most an eighth of the
    // process's descriptor limit, which the walks, the engine and the connections share; past it, a file that needs
    // one counts as past its user's bound.
    static std::size_t HeldLimit();

    // Lists a file found for user `owner` (whose share it takes, with its size): false for a file listed already,
    // once full, and for one past the user's bound, which is counted. A file a user listed that the machine's own
    // finds becomes the machine's, read with the service's access (true: it is listed anew for the machine).
    bool Add(ListedFile file, std::uint32_t owner, std::uint64_t size);
    bool Listed(const ObjectIdentity& identity) const;
    // Whether user `owner` has had the share of a scan: what more is found for that user is only counted.
    bool Spent(std::uint32_t owner) const;
    // Counts files found for `owner` and not listed: past the user's bound.
    void PastTheBound(std::uint32_t owner, std::uint64_t files);
    // A path found for `owner` that is no file or folder (a FIFO, socket or device): never opened, and listed as
    // not scanned, within the user's share. Each path once.
    void NotAFile(const std::string& path, std::uint32_t owner);
    // A process whose mappings did not answer within the bound.
    void NotAnswered() { ++notAnswered_; }
    bool Full() const { return full_; }
    const std::vector<ListedFile>& Files() const { return files_; }
    // The user whose share the file listed `index`-th takes.
    std::uint32_t OwnerOf(std::size_t index) const { return listings_[index].owner; }
    // The files in the order the scan takes them, each with the user whose share it takes: the machine's own from
    // the start-up entries (listed from `entriesFrom` on, and before `entriesEnd`), then the machine's own others,
    // then the users', taken in turn from each user, each user's in the order found.
    std::vector<std::pair<const ListedFile*, std::uint32_t>> ScanOrder(std::size_t entriesFrom,
                                                                       std::size_t entriesEnd) const;
    // What the passes did not take, for the report: each path that is no file, one line per user past the bound
    // (the user's id as its path), the processes that did not answer.
    std::vector<CorvaneScannerHistory::PathNotScanned> NotScanned() const;
    // The users' files past their bound, by user (the lines NotScanned gives for them).
    std::map<std::uint32_t, std::uint64_t> PastTheBoundByUser() const;

  private:
    struct Share {
        std::size_t files = 0;
        std::uint64_t bytes = 0;
        std::uint64_t past = 0;
    };
    // Takes one file or line of the user's share; false when it is spent (and the file is counted past it).
    bool Take(std::uint32_t owner, std::uint64_t size);

    // Whose share each listed file takes, and its size, beside files_.
    struct Listing {
        std::uint32_t owner = 0;
        std::uint64_t size = 0;
    };

    // Each listed file's place in files_.
    std::map<std::pair<dev_t, ino_t>, std::size_t> seen_;
    std::vector<ListedFile> files_;
    std::vector<Listing> listings_;
    std::size_t held_ = 0;
    std::map<std::uint32_t, Share> shares_;
    std::vector<std::string> notFiles_;
    std::set<std::string> notFilesSeen_;
    std::uint64_t notAnswered_ = 0;
    bool full_ = false;
};

// The FUSE mounts this process sees (/proc/self/mountinfo): a user's FUSE server answers every look at or below
// them, and could hold the thread that looks for ever, so the passes look at nothing there. Read once per pass.
class FuseMounts {
  public:
    FuseMounts() = default;
    static FuseMounts Read();
    // From a mount table's text, in the mountinfo format.
    static FuseMounts Parse(const std::string& table);

    bool Device(unsigned major, unsigned minor) const;
    // Whether the path (absolute, its links resolved) is a FUSE mount point or lies below one.
    bool Below(const std::string& path) const;

  private:
    std::vector<std::pair<unsigned, unsigned>> devices_;
    std::vector<std::string> points_;
};

// The path with every link in it resolved as the kernel resolves it, one name at a time, never looking at a name at
// or below a FUSE mount: empty when it does not resolve (a name missing, a file where a folder should be, more than
// 40 links, a relative path) or leads into a FUSE mount. Every look is made with the thread's caller's identity
// (OpensAsCaller), so a name that user could not reach does not resolve.
std::string ResolveAvoidingFuse(const std::string& path, const FuseMounts& fuse);

// The identity of an open file (an O_PATH descriptor will do), and its size; false (and nothing set) for anything
// but a regular file, for a file of a user's FUSE mount (whose server could hold the scan's thread for ever) and for
// the kernel's own files (proc, sysfs and the like), which reading may change: a log read there is consumed.
bool ListableFile(int descriptor, ObjectIdentity& identity, std::uint64_t* size = nullptr);

}  // namespace Detail
}  // namespace CorvaneScanner
