/*
 * Turns the text of a mount table into a list of Drive objects, one for each mount that counts as
 * a volume. One constructor reads the text from a file and asks sysfs whether a device is
 * removable; the other takes both from its caller, and both end in Parse. Parse works in two
 * passes: the first splits, decodes and classifies the lines into Mount records, the second drops
 * partial mounts of fixed file systems listed whole and builds the Drives. The helpers at the top
 * decide the kind from the type and source alone, apart from the removable lookup.
 */
#include "Drives.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/MountTable.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/make_shared.hpp>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace FileSystemHelper {

namespace {

// The slash is added before the prefix test so that a sibling with a longer name is not caught:
// "/dev/shm" is below "/dev", "/devices" is not.
bool AtOrBelow(const std::string& path, const std::string& folder) {
    return path == folder || boost::algorithm::starts_with(path, folder + "/");
}

// File systems of the kernel's own that hold no user files.
bool IsKernelFileSystem(const std::string& type) {
    static const std::set<std::string> types = {
        "proc",    "sysfs",    "devtmpfs",   "devpts", "cgroup",    "cgroup2",  "securityfs",  "debugfs",
        "tracefs", "pstore",   "bpf",        "mqueue", "hugetlbfs", "configfs", "fusectl",     "binfmt_misc",
        "autofs",  "efivarfs", "rpc_pipefs", "nsfs",   "selinuxfs", "nfsd",     "fuse.portal", "fuse.gvfsd-fuse"};
    return types.count(type) != 0;
}

// The type is tried first, then the shape of the source, which catches network file systems the
// set does not name. "nas:/export" and "//nas/share" are remote; "/dev/sda1" is not, nor is a
// local path holding ":/", because it starts with a slash.
bool IsRemote(const std::string& type, const std::string& source) {
    static const std::set<std::string> types = {"nfs",       "nfs4",        "cifs",           "smb3",       "smbfs",
                                                "9p",        "ceph",        "glusterfs",      "afs",        "ncpfs",
                                                "lustre",    "fuse.sshfs",  "fuse.glusterfs", "fuse.davfs", "davfs",
                                                "fuse.s3fs", "fuse.rclone", "beegfs",         "gpfs",       "orangefs"};
    if (types.count(type)) return true;
    // host:/export and //host/share sources name another machine.
    return boost::algorithm::starts_with(source, "//") ||
           (source.find(":/") != std::string::npos && !boost::algorithm::starts_with(source, "/"));
}

// Read-only media and the read-only images mounted like them.
bool IsOpticalMedium(const std::string& type) { return type == "iso9660" || type == "udf" || type == "squashfs"; }

// One line of the mount table, decoded. root is the folder inside the file system that was
// mounted, "/" when it was mounted whole; point is where it appears in the tree.
struct Mount {
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;
    std::string point;
    std::string type;
    std::string source;
    FileSystemHelper::DriveType driveType = FileSystemHelper::DriveType::Unknown;
};

// A missing file makes the read fail and the loop goes on to the next one. For partition 8:1 the
// first path has no such file, so the disk's, one folder up, answers. The first number read
// decides, even a 0; with none readable the device counts as not removable.
bool ReadRemovable(unsigned major, unsigned minor) {
    // A partition's folder lies inside its disk's, which says whether the medium can be taken out.
    const std::string folder = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    for (const std::string& file : {folder + "/removable", folder + "/../removable"}) {
        std::ifstream in(file);
        int value = 0;
        if (in >> value) return value == 1;
    }
    return false;
}

}  // namespace

Drives::Drives() {
    // A variable that is set but empty counts as not set.
    const char* setting = std::getenv("CORVANE_MOUNT_TABLE");
    const std::string file = setting && *setting ? setting : "/proc/self/mountinfo";
    std::ifstream in(file);
    if (!in) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't get logical drive strings"));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't get logical drive strings"));
    Parse(text.str(), &ReadRemovable);
}

Drives::Drives(const std::string& mountTable, const std::function<bool(unsigned, unsigned)>& removable) {
    Parse(mountTable, removable);
}

void Drives::Parse(const std::string& mountTable, const std::function<bool(unsigned, unsigned)>& removable) {
    std::vector<Mount> mounts;
    std::istringstream lines(mountTable);
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root point options [optional fields] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point, options;
        // A line with fewer than these six fields is skipped and the rest of the table is still
        // read.
        if (!(fields >> id >> parent >> numbers >> root >> point >> options)) continue;
        std::string field;
        bool separated = false;
        // The number of optional fields varies and may be zero, so the type can't be found by
        // counting; the lone "-" marks where they end.
        while (fields >> field)
            if (field == "-") {
                separated = true;
                break;
            }
        Mount mount;
        if (!separated || !(fields >> mount.type >> mount.source)) continue;
        const std::size_t colon = numbers.find(':');
        if (colon == std::string::npos) continue;
        // "8:1" gives major 8 and minor 1. Text that is not a number gives 0.
        mount.major = static_cast<unsigned>(std::strtoul(numbers.substr(0, colon).c_str(), nullptr, 10));
        mount.minor = static_cast<unsigned>(std::strtoul(numbers.substr(colon + 1).c_str(), nullptr, 10));
        // The kernel writes a space in a path as \040. The line is split first and decoded after,
        // since decoding first would break a path with a space into two fields.
        mount.root = FileSystemHelper::DecodeMountTableField(root);
        mount.point = FileSystemHelper::DecodeMountTableField(point);
        mount.source = FileSystemHelper::DecodeMountTableField(mount.source);
        if (AtOrBelow(mount.point, "/proc") || AtOrBelow(mount.point, "/sys") || AtOrBelow(mount.point, "/dev"))
            continue;
        // The order of these tests matters. The remote test comes before the local ones, and the
        // optical one before the "/dev/" one: a disc mounted from /dev/sr0 also has a "/dev/"
        // source and would otherwise come out as Removable or Fixed.
        if (mount.type == "tmpfs" || mount.type == "ramfs") {
            mount.driveType = DriveType::RamDisk;
        } else if (IsKernelFileSystem(mount.type)) {
            continue;
        } else if (IsRemote(mount.type, mount.source)) {
            mount.driveType = DriveType::Remote;
        } else if (IsOpticalMedium(mount.type)) {
            mount.driveType = DriveType::CdRom;
        } else if (boost::algorithm::starts_with(mount.source, "/dev/") || mount.type == "zfs") {
            // Major 0 belongs to file systems without a block device of their own, such as zfs, so
            // there is nothing to look up for them and they count as Fixed.
            mount.driveType =
                mount.major != 0 && removable(mount.major, mount.minor) ? DriveType::Removable : DriveType::Fixed;
        } else {
            mount.driveType = DriveType::Unknown;
        }
        // A mount over an earlier one hides it.
        for (auto it = mounts.begin(); it != mounts.end();) it = it->point == mount.point ? mounts.erase(it) : it + 1;
        mounts.push_back(std::move(mount));
    }

    // This needs a pass of its own because the whole mount may stand later in the table than its
    // part. With 8:1 mounted as "/" on /data and as "/srv" on /mnt, /mnt is dropped. Where no
    // mount of the device has root "/", as with two btrfs subvolumes "/@" and "/@home", both are
    // kept.
    for (const Mount& mount : mounts) {
        if (mount.driveType == DriveType::Fixed && mount.root != "/") {
            bool wholeListed = false;
            for (const Mount& other : mounts)
                wholeListed |= other.driveType == DriveType::Fixed && other.root == "/" && other.major == mount.major &&
                               other.minor == mount.minor;
            if (wholeListed) continue;
        }
        drives_.push_back(boost::make_shared<Drive>(StringHelper::ToWide(mount.point), mount.driveType,
                                                    StringHelper::ToWide(mount.source)));
    }
}

}  // namespace FileSystemHelper
