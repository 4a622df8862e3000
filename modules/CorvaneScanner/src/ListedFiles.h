#pragma once

#include "FileAccess.h"

#include <sys/types.h>

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

// A file a pass found outside any walk (a running program's, a start-up entry's): the path the report names it
// by, the file it was when found, and a link of /proc through which the kernel reaches that very file when the
// path no longer leads to it (a program removed or replaced on disk since it started); no link for a file known
// by its path alone.
struct ListedFile {
    std::string path;
    ObjectIdentity identity;
    std::string reference;
};

// The files the passes of one scan found, each once by device and inode, in the order found. What a user can make
// a pass find (files mapped by their processes, entries in their homes) is bounded: past Limit files nothing more
// is kept, and Full() tells so. Used by one thread.
class ListedFiles {
  public:
    static constexpr std::size_t Limit = 100000;

    // False for a file listed already, and once full.
    bool Add(ListedFile file);
    bool Listed(const ObjectIdentity& identity) const;
    bool Full() const { return full_; }
    const std::vector<ListedFile>& Files() const { return files_; }

  private:
    std::set<std::pair<dev_t, ino_t>> seen_;
    std::vector<ListedFile> files_;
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
// 40 links, a relative path) or leads into a FUSE mount.
std::string ResolveAvoidingFuse(const std::string& path, const FuseMounts& fuse);

// The identity of an open file; false (and nothing set) for anything but a regular file, for a file of a user's
// FUSE mount (whose server could hold the scan's thread for ever) and for the kernel's own files (proc, sysfs and
// the like), which reading may change: a log read there is consumed.
bool ListableFile(int descriptor, ObjectIdentity& identity);

}  // namespace Detail
}  // namespace CorvaneScanner
