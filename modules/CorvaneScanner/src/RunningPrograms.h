#pragma once

#include "ListedFiles.h"

#include <chrono>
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

// The root the process table is read below: $CORVANE_PROC_ROOT (a folder a test makes, whose entries lead to
// processes of its own), else "/proc".
std::string ProcessRoot();

// Adds the files the running processes run, as the process table `proc` shows them: the executable mappings of
// each process (`<pid>/maps`: its program and the libraries it runs; no file it only maps as data), by the absolute
// path the kernel names them by, each distinct file once. Each is looked at by its path without links, and listed
// by it when that still leads to the mapped file; else (a program removed or replaced since it started: " (deleted)"
// in its name, or a path of another mount namespace) through the process's own link (`exe`, `map_files/<range>`),
// whose file is held open (O_PATH) for the worker. A process's files take the share of the process's user
// (ListedFiles), the rest are counted. Maps and the map_files links are read by a ProcessReader within `bound`, so
// a process whose memory lock is held cannot hold the pass: it is counted as not answered. Nothing of a FUSE mount is
// looked at. A process that ends meanwhile leaves what was read of it. Stops at the next process once `stopped`
// says so.
void AddRunningProgramFiles(ListedFiles& files, const FuseMounts& fuse, const std::function<bool()>& stopped,
                            const std::string& proc = ProcessRoot(),
                            std::chrono::milliseconds bound = std::chrono::milliseconds(2000));

}  // namespace Detail
}  // namespace CorvaneScanner
