/*
 * Copies user, group and groups between the scanner's Caller and the file-system helper's
 * UserAccess, and hands the result to the OpensAsUser base.
 */
#include "FileAccess.h"

namespace CorvaneScanner {
namespace Detail {

FileSystemHelper::UserAccess AccessOf(const Caller& caller) {
    FileSystemHelper::UserAccess access;
    access.uid = caller.uid;
    access.gid = caller.gid;
    access.groups = caller.groups;
    return access;
}

Caller CallerOf(const FileSystemHelper::UserAccess& access) {
    Caller caller;
    caller.uid = access.uid;
    caller.gid = access.gid;
    caller.groups = access.groups;
    return caller;
}

// A null caller becomes an empty optional, which differs from a caller whose uid is 0.
OpensAsCaller::OpensAsCaller(const Caller* caller)
    : OpensAsUser(caller ? std::make_optional(AccessOf(*caller)) : std::nullopt) {}

}  // namespace Detail
}  // namespace CorvaneScanner
