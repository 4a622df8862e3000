#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace FileSystemHelper {

// The kinds of drive the system tells apart, with its numbers.
enum class DriveType : std::int32_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

// One mounted volume: its mount point (the drive's root), its kind, and the device it was mounted from (the mount
// table's source), which holds its boot sector.
class Drive {
  public:
    Drive(std::wstring root, DriveType type, std::wstring device)
        : root_(std::move(root)), type_(type), device_(std::move(device)) {}
    const std::wstring& Root() const { return root_; }
    DriveType Type() const { return type_; }
    const std::wstring& Device() const { return device_; }

  private:
    std::wstring root_;
    DriveType type_;
    std::wstring device_;
};

// The machine's drives, read once from the mount table ($CORVANE_MOUNT_TABLE when set, else
// /proc/self/mountinfo) in its order. A drive is a mounted volume: the kernel's own file systems (proc, sysfs,
// cgroups and the like) and everything mounted at or below /proc, /sys and /dev are not drives, and of a mount
// point mounted over the only the last mount is. Fixed drives are local file systems on block devices that are
// not removable; a bind mount of a part of a fixed drive that is listed whole is not listed again.
class Drives {
  public:
    typedef std::vector<boost::shared_ptr<Drive>> List;
    typedef List::const_iterator const_iterator;

    // Throws ExceptionHelper::Windows "Couldn't get logical drive strings" when the table cannot be read.
    Drives();
    // From the text of a mount table in the mountinfo format; removable says whether a block device (major,
    // minor) is removable.
    Drives(const std::string& mountTable, const std::function<bool(unsigned, unsigned)>& removable);

    const_iterator begin() const { return drives_.begin(); }
    const_iterator end() const { return drives_.end(); }
    std::size_t size() const { return drives_.size(); }

  private:
    void Parse(const std::string& mountTable, const std::function<bool(unsigned, unsigned)>& removable);

    List drives_;
};

}  // namespace FileSystemHelper
