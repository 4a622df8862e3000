#pragma once

#include <string>
#include <vector>

namespace CorvaneRealTimeProtection {

// A file's NT path is the device name of its file system, "/dev/block/<major>:<minor>" from st_dev, followed by
// the file's path within that file system (the minifilter library forms it from the event's descriptor). These
// turn it back into a path that names the file here, through the mount table ($CORVANE_MOUNT_TABLE when set, else
// /proc/self/mountinfo), read afresh on every call so mounts made or removed since are taken into account.
namespace NTPath {

// The path under the first mount-table line of the path's device whose root is a component-wise prefix of the
// path within the file system, or empty when none is (or the table cannot be read).
std::wstring ConvertNTtoWin32(const std::wstring& ntPath);

// The mount points of the device's lines, in table order; empty when it is mounted nowhere.
std::vector<std::wstring> GetVolumePathNames(const std::wstring& deviceName);

}  // namespace NTPath

}  // namespace CorvaneRealTimeProtection
