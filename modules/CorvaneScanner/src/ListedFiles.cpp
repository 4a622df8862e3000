#include "ListedFiles.h"

#include <sys/stat.h>
#include <sys/vfs.h>

namespace CorvaneScanner {
namespace Detail {

namespace {

// The file systems whose files no pass reads: a user's FUSE server, and the kernel's own.
constexpr unsigned long Unread[] = {
    0x65735546,  // FUSE
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0xde5e81e4,  // efivarfs
    0x6165676c,  // pstore
};

}  // namespace

bool ListedFiles::Add(ListedFile file) {
    if (full_ || Listed(file.identity)) return false;
    if (files_.size() >= Limit) {
        full_ = true;
        return false;
    }
    seen_.emplace(file.identity.device, file.identity.inode);
    files_.push_back(std::move(file));
    return true;
}

bool ListedFiles::Listed(const ObjectIdentity& identity) const {
    return seen_.count({identity.device, identity.inode}) != 0;
}

bool ListableFile(int descriptor, ObjectIdentity& identity) {
    struct stat status {};
    struct statfs system {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || ::fstatfs(descriptor, &system) != 0)
        return false;
    for (const unsigned long type : Unread)
        if (static_cast<unsigned long>(system.f_type) == type) return false;
    identity = ObjectIdentity{status.st_dev, status.st_ino, 0};
    return true;
}

}  // namespace Detail
}  // namespace CorvaneScanner
