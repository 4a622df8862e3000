#pragma once

#include "FileSystemHelper/Descriptor.h"

#include <sys/stat.h>

#include <memory>
#include <string>

// The one open function: every path whose folders or name a user can change (what a user's request names, what a
// user's file or process names, a detected file, a file to quarantine, a log in a folder users write) is opened
// here, and nowhere else (tools/check-opens lists every other open of the service with its reason).
//
// A path is looked at before anything of it is opened: an O_PATH descriptor reached without following a link in any
// component (the last one included: a link is seen as the link), and its fstat, which reach no driver, pipe or
// socket. Only then, and only when it is a regular file (or a folder, or a block device, as asked), is the object
// that very descriptor holds opened for reading, through the descriptor itself (/proc/self/fd), so nothing put at
// the path in between is opened instead. A FIFO, socket or character device is never opened: opening one can
// block, release a writer waiting for a reader, or act on the device (a watchdog armed, a terminal made the
// service's). Every look and open is made with the thread's user identity (OpensAsUser), so what the user the path
// belongs to could not open is not opened for them.
//
// Where the kernel makes the look and the open in one call, they are one: openat2 with OPENAT2_REGULAR (Linux 7.2
// on) opens a regular file only when it is one and answers EFTYPE for anything else without opening it, and
// O_DIRECTORY opens a folder only; either reached without a link in any component (RESOLVE_NO_SYMLINKS) and, below a
// held folder, never out of it (RESOLVE_BENEATH). Whatever that call did not open (a FIFO, a link, a file system that
// does not take the flag, a kernel before it) is looked at and opened apart, as above, and told as it always was.
namespace FileSystemHelper {

// What a look at an object found, before anything of it was opened for reading.
enum class ObjectKind { RegularFile, Folder, Link, Other };

// What OpenObject may open for reading once it has looked: a regular file (O_RDONLY), a folder to enter
// (O_RDONLY | O_DIRECTORY), a block device (a boot sector's, O_RDONLY), their unions, or nothing (a look alone).
enum class Opening : unsigned {
    LookOnly = 0,
    File = 1,
    Folder = 2,
    FileOrFolder = 3,
    BlockDevice = 4,
    FileOrBlockDevice = 5,
};

// How a walk reaches an object again without resolving its whole path, which may be longer than the kernel
// resolves: the names in `relative` below a folder the walk holds open. Without a held folder the path is opened.
struct ObjectPlace {
    std::shared_ptr<const Descriptor> folder;
    std::string relative;
};

struct OpenedObject {
    // Open for reading when the object is of a kind the call asked to open; invalid otherwise.
    Descriptor descriptor;
    // The O_PATH descriptor the look was made through (OpenObject, OpenObjectBelow), for more looks (fstatfs);
    // invalid where the look was the open's own call (the opened descriptor serves such looks).
    Descriptor held;
    // Whether the object could be looked at; kind and status are set only then.
    bool looked = false;
    ObjectKind kind = ObjectKind::Other;
    struct stat status {};
    // Why no descriptor was had (an errno value): the look's or the open's error, ELOOP for a link, ENOTDIR for
    // anything else where a folder was asked for, EINVAL for anything but a regular file (or block device) where
    // one was asked for; 0 for a look alone that saw the object.
    int error = 0;
};

// Looks at what a path names and opens it as asked (above). The path is walked without a link in any component;
// one too long for the kernel to resolve in one call is walked one folder at a time, so no length limit applies.
OpenedObject OpenObject(const std::string& path, Opening opening);
// The same, through the names below a held folder where the place has one.
OpenedObject OpenObject(const std::string& path, const ObjectPlace& place, Opening opening);
// The same for the names of a relative path ("a/b/c", no "..") below a folder, always looked at and opened apart
// (for callers that looked at the name before and compare).
OpenedObject OpenObjectBelow(int folder, const std::string& relative, Opening opening);
// The same for an object already held by a descriptor (an O_PATH one, a link of /proc followed to its file, a
// caller's open file), which stays the caller's: its fstat, then a reopen through its own link.
OpenedObject OpenHeldObject(int held, Opening opening);

// A regular file for reading (OpenObject with Opening::File). An invalid descriptor, with errno set (ELOOP for a
// link, EINVAL for anything but a regular file), on failure.
Descriptor OpenRegularFileForReading(const std::string& path, const ObjectPlace& place = ObjectPlace());

// The path's object reached without following a link in any component, for a look (O_PATH) or a folder
// (O_DIRECTORY), which open nothing but a folder: the flags must hold one of the two, read access only and
// nothing that creates or truncates (EINVAL otherwise). O_NOFOLLOW and O_CLOEXEC are added. A path too long for the
// kernel to resolve in one call is opened one folder at a time. An invalid descriptor, with errno set, on failure.
Descriptor OpenWithoutLinks(const std::string& path, int flags);
// The same for the names of a relative path ("a/b/c", no "..": EINVAL) below a folder.
Descriptor OpenBelow(int folder, const std::string& relative, int flags);
// OpenBelow through the place's held folder when it has one, else OpenWithoutLinks of the path.
Descriptor OpenPlaced(const std::string& path, const ObjectPlace& place, int flags);
// The folder that holds a held folder (its ".."), with the same flags as OpenWithoutLinks.
Descriptor OpenFolderAbove(int folder, int flags);

}  // namespace FileSystemHelper
