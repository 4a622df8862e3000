#pragma once

#include "ListedFiles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace CorvaneScanner {
namespace Detail {

// One line of /proc/<pid>/maps: "start-end perms offset major:minor inode path".
struct Mapping {
    std::string range;  // "start-end" in hexadecimal, as /proc/<pid>/map_files names the mapping
    bool executable = false;
    unsigned major = 0;  // the file system's device
    unsigned minor = 0;
    std::uint64_t inode = 0;
    // Empty for an anonymous mapping, "[heap]" and the like for the kernel's own; as the kernel wrote it, " (deleted)"
    // included for a file removed since it was mapped.
    std::string path;
    bool deleted = false;
};

// Empty for a line that is not one of a maps file (the kernel writes every field, the path after the inode's
// padding).
std::optional<Mapping> ParseMapsLine(std::string_view line);

// Adds the files the running processes are made of, as `proc` (/proc) shows them: each process's program
// (`<pid>/exe`) and the regular files mapped into it (`<pid>/maps`) that the kernel names by an absolute path; of
// those removed since they were mapped only the executable ones (program code that exists nowhere else now). Each
// is named by the path the kernel gives and reached again through the process's own link to it (`exe`,
// `map_files/<range>`), which leads to the very file even after it was removed or replaced. Nothing of a FUSE
// mount is opened. A process that ends meanwhile leaves what was read of it. Stops at the next process once
// `stopped` says so.
void AddRunningProgramFiles(ListedFiles& files, const FuseMounts& fuse, const std::function<bool()>& stopped,
                            const std::string& proc = "/proc");

}  // namespace Detail
}  // namespace CorvaneScanner
