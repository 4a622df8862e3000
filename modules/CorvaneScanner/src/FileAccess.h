#pragma once

#include "CorvaneScanner/Caller.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

// An owned file descriptor.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }

  private:
    int fd_ = -1;
};

// While it lives, every open and look of this file, of DirectoryWalk and of HeldObject on the calling thread is made
// with the caller's file-system identity: the kernel checks it as the caller's own open (modes, ACLs, every folder
// on the way), so what the caller could not open fails with EACCES. The thread's supplementary groups are the
// caller's for the object's life (they grant a root thread nothing); its file-system user and group are the
// caller's only for the duration of each system call, so the thread's other work (the engine, the history, the
// logs) stays the service's. Where the identity cannot be taken (a service that is not root) every such open fails
// with EACCES: nothing is opened with more access than the caller's. A null caller changes nothing. One per thread.
class OpensAsCaller {
  public:
    explicit OpensAsCaller(const Caller* caller);
    ~OpensAsCaller();
    OpensAsCaller(const OpensAsCaller&) = delete;
    OpensAsCaller& operator=(const OpensAsCaller&) = delete;

    // Whether the calling thread's opens are made for a caller.
    static bool Active();
    // Whether an open failed because the thread's caller may not open it (EACCES or EPERM under a caller).
    static bool RefusedToCaller(int error);

  private:
    bool active_ = false;
    std::vector<gid_t> groups_;
};

// One system call's span of the thread's caller identity (nothing without an OpensAsCaller on the thread).
// Refused() tells that the identity could not be taken: the call must not be made.
class AsCaller {
  public:
    AsCaller();
    ~AsCaller();
    AsCaller(const AsCaller&) = delete;
    AsCaller& operator=(const AsCaller&) = delete;
    bool Refused() const { return refused_; }

  private:
    bool switched_ = false;
    bool refused_ = false;
    long uid_ = 0;
    long gid_ = 0;
};

// Opens a path without following a link in any of its components (O_NOFOLLOW and O_CLOEXEC are added to the
// flags): a folder on the way that was swapped for a link fails the open with ELOOP instead of leading elsewhere.
// A path too long for the kernel to resolve in one call is opened one folder at a time, so no path length limit
// applies. An invalid descriptor, with errno set, on failure.
UniqueFd OpenWithoutLinks(const std::string& path, int flags);

// Opens the names of a relative path ("a/b/c") below a folder, one at a time and without following a link in
// any of them (O_NOFOLLOW and O_CLOEXEC are added to the flags for the last). An invalid descriptor, with errno
// set, on failure.
UniqueFd OpenBelow(int folder, const std::string& relative, int flags);

// How a walk reaches an object again without resolving its whole path, which may be longer than the kernel
// resolves: the names in `relative` below a folder the walk holds open. Without a held folder the path is opened.
struct ObjectPlace {
    std::shared_ptr<const UniqueFd> folder;
    std::string relative;
};
UniqueFd OpenPlaced(const std::string& path, const ObjectPlace& place, int flags);

// What a look at an object found, before anything of it was opened for reading.
enum class ObjectKind { RegularFile, Folder, Link, Other };

// What OpenObject may open for reading once it has looked: a regular file (O_RDONLY), a folder to enter (O_RDONLY
// | O_DIRECTORY), either, or nothing (a look alone).
enum class Opening : unsigned { LookOnly = 0, File = 1, Folder = 2, FileOrFolder = 3 };

struct OpenedObject {
    // Open for reading when the object is of a kind the call asked to open; invalid otherwise.
    UniqueFd descriptor;
    // The O_PATH descriptor the look was made through (OpenObject, OpenObjectBelow), for more looks (fstatfs).
    UniqueFd held;
    // Whether the object could be looked at; kind and status are set only then.
    bool looked = false;
    ObjectKind kind = ObjectKind::Other;
    struct stat status {};
    // Why no descriptor was had (an errno value): the look's or the open's error, ELOOP for a link, ENOTDIR for
    // anything else where a folder was asked for, EINVAL for anything but a regular file where a file was asked
    // for; 0 for a look alone that saw the object.
    int error = 0;
};

// Looks at what a path names without opening it for reading: an O_PATH descriptor, reached without following a
// link in any component (the last one included: a link is seen as the link), and its fstat, which reach no
// driver, pipe or socket. Only then, and only when it is a regular file (or a folder, as asked), is the object
// that very descriptor holds opened for reading, through the descriptor itself (/proc/self/fd), so nothing put at
// the path in between is opened instead. A FIFO, socket or device is never opened: opening one can block, release
// a writer waiting for a reader, or act on the device. Every look and open is made with the thread's caller's
// identity (OpensAsCaller). Every road of the scanner that reads what it is named (a walk's entries and folders,
// scan paths, start-up entries and what they name, the running programs' files) opens through this.
OpenedObject OpenObject(const std::string& path, const ObjectPlace& place, Opening opening);
// The same for the names of a relative path below a folder (OpenBelow's road).
OpenedObject OpenObjectBelow(int folder, const std::string& relative, Opening opening);
// The same for an object already held by an O_PATH descriptor (a link of /proc followed to its file), which stays
// the caller's.
OpenedObject OpenHeldObject(int held, Opening opening);

// What the scanner may read of a file: only a regular file (OpenObject), so a FIFO or device planted in a scanned
// tree is never opened and a link is never opened through. An invalid descriptor, with errno set (ELOOP for a
// link, EINVAL for anything but a regular file), on failure.
UniqueFd OpenRegularFileForReading(const std::string& path, const ObjectPlace& place = ObjectPlace());

// The identity of a file-system object, and the mount it was reached through (0 when the system cannot tell).
struct ObjectIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t mountId = 0;
};

}  // namespace Detail
}  // namespace CorvaneScanner
