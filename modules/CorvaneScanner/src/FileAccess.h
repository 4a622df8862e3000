#pragma once

#include "CorvaneScanner/Caller.h"
#include "FileSystemHelper/AsUser.h"
#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/OpenObject.h"
#include "FileSystemHelper/OpensAsUser.h"
#include "FileSystemHelper/UserAccess.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>

// The scanner's names for the one open function (common/base's FileSystemHelper/OpenObject.h), through which every
// road of the scanner that reads what it is named opens it: a walk's entries and folders, scan paths, start-up
// entries and what they name, the running programs' files, the cleaner's held object.
namespace CorvaneScanner {
namespace Detail {

using UniqueFd = FileSystemHelper::Descriptor;
using FileSystemHelper::ObjectKind;
using FileSystemHelper::ObjectPlace;
using FileSystemHelper::OpenBelow;
using FileSystemHelper::OpenedObject;
using FileSystemHelper::OpenHeldObject;
using FileSystemHelper::Opening;
using FileSystemHelper::OpenObject;
using FileSystemHelper::OpenObjectBelow;
using FileSystemHelper::OpenPlaced;
using FileSystemHelper::OpenRegularFileForReading;
using FileSystemHelper::OpenWithoutLinks;
// One system call's span of the thread's caller identity (nothing without an OpensAsCaller on the thread).
using AsCaller = FileSystemHelper::AsUser;

// The access a caller's opens are made with: the caller's user, group and groups.
FileSystemHelper::UserAccess AccessOf(const Caller& caller);
// A caller of the user's access (AccessOfUser, AccountAccess), as the scanner's runs keep it.
Caller CallerOf(const FileSystemHelper::UserAccess& access);

// While it lives, every open and look of the one open function, of DirectoryWalk and of HeldObject on the calling
// thread is made with the caller's file-system identity (FileSystemHelper::OpensAsUser). A null caller changes
// nothing. One per thread.
class OpensAsCaller : public FileSystemHelper::OpensAsUser {
  public:
    explicit OpensAsCaller(const Caller* caller);

    // Whether an open failed because the thread's caller may not open it (EACCES or EPERM under a caller).
    static bool RefusedToCaller(int error) { return RefusedToUser(error); }
};

// The identity of a file-system object, and the mount it was reached through (0 when the system cannot tell).
struct ObjectIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t mountId = 0;
};

}  // namespace Detail
}  // namespace CorvaneScanner
