#include "RunningPrograms.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <tuple>

namespace CorvaneScanner {
namespace Detail {

namespace {

constexpr std::string_view DeletedMark = " (deleted)";

bool IsHex(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// The next field up to a blank, taken off the front of the line.
std::string_view NextField(std::string_view& line) {
    const std::size_t end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    return field;
}

// A link of /proc a process keeps to a file; followed, it leads to the file the process has, whatever became of
// its name.
UniqueFd OpenProcessLink(const std::string& link) {
    return UniqueFd(::open(link.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

std::string LinkText(const std::string& link) {
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// Lists the file a process link leads to, named by `path`; one the link no longer opens (the process ended, or
// the service may not follow it) is opened by its path without links, and listed only when that is the file the
// process mapped (`inode`).
void AddProcessFile(ListedFiles& files, const FuseMounts& fuse, const std::string& path, const std::string& link,
                    std::uint64_t inode) {
    ObjectIdentity identity;
    UniqueFd file = OpenProcessLink(link);
    if (file.Valid()) {
        if (ListableFile(file.Get(), identity)) files.Add(ListedFile{path, identity, link});
        return;
    }
    if (fuse.Below(path)) return;
    file = OpenRegularFileForReading(path);
    if (file.Valid() && ListableFile(file.Get(), identity) && identity.inode == inode)
        files.Add(ListedFile{path, identity, link});
}

// The program comes first in the process's maps, where its device tells whether it lies on a FUSE mount before
// anything of it is opened: it is reached through `exe`, its other mappings through `map_files`.
void AddProcess(ListedFiles& files, const FuseMounts& fuse, const std::string& process) {
    const std::string exe = process + "/exe";
    const std::string program = LinkText(exe);
    std::ifstream maps(process + "/maps");
    // Every mapping of one file shows it again; each is opened once per process.
    std::set<std::tuple<std::string, std::uint64_t>> seen;
    std::string line;
    while (!files.Full() && std::getline(maps, line)) {
        const std::optional<Mapping> mapping = ParseMapsLine(line);
        if (!mapping || mapping->path.empty() || mapping->path.front() != '/' || mapping->inode == 0) continue;
        if (mapping->deleted && !mapping->executable) continue;
        if (fuse.Device(mapping->major, mapping->minor)) continue;
        if (!seen.emplace(mapping->path, mapping->inode).second) continue;
        const std::string link = mapping->path == program ? exe : process + "/map_files/" + mapping->range;
        AddProcessFile(files, fuse, mapping->path, link, mapping->inode);
    }
}

// The device numbers of a maps line, in hexadecimal.
bool ReadDevice(std::string_view field, unsigned& major, unsigned& minor) {
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos || colon > 8 || field.size() - colon - 1 > 8 ||
        !IsHex(field.substr(0, colon)) || !IsHex(field.substr(colon + 1)))
        return false;
    major = static_cast<unsigned>(std::stoul(std::string(field.substr(0, colon)), nullptr, 16));
    minor = static_cast<unsigned>(std::stoul(std::string(field.substr(colon + 1)), nullptr, 16));
    return true;
}

}  // namespace

std::optional<Mapping> ParseMapsLine(std::string_view line) {
    Mapping mapping;
    const std::string_view range = NextField(line);
    const std::size_t dash = range.find('-');
    if (dash == std::string_view::npos || !IsHex(range.substr(0, dash)) || !IsHex(range.substr(dash + 1)))
        return std::nullopt;
    mapping.range = std::string(range);
    const std::string_view permissions = NextField(line);
    if (permissions.size() != 4) return std::nullopt;
    mapping.executable = permissions[2] == 'x';
    if (!IsHex(NextField(line))) return std::nullopt;
    if (!ReadDevice(NextField(line), mapping.major, mapping.minor)) return std::nullopt;
    const std::string_view inode = NextField(line);
    if (inode.empty() || inode.size() > 20 ||
        !std::all_of(inode.begin(), inode.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    for (const char digit : inode) {
        const std::uint64_t next = mapping.inode * 10 + static_cast<std::uint64_t>(digit - '0');
        if (next / 10 != mapping.inode) return std::nullopt;
        mapping.inode = next;
    }
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    mapping.path = std::string(line);
    mapping.deleted =
        mapping.path.size() > DeletedMark.size() &&
        mapping.path.compare(mapping.path.size() - DeletedMark.size(), DeletedMark.size(), DeletedMark) == 0;
    return mapping;
}

void AddRunningProgramFiles(ListedFiles& files, const FuseMounts& fuse, const std::function<bool()>& stopped,
                            const std::string& proc) {
    DIR* processes = ::opendir(proc.c_str());
    if (!processes) return;
    while (!files.Full() && !stopped()) {
        const dirent* entry = ::readdir(processes);
        if (!entry) break;
        const std::string name = entry->d_name;
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        AddProcess(files, fuse, proc + "/" + name);
    }
    ::closedir(processes);
}

}  // namespace Detail
}  // namespace CorvaneScanner
