#include "RunningPrograms.h"

#include "ProcessReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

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

// The most of one process's maps that is read: some 300,000 mappings.
constexpr std::size_t MapsLimit = 32u << 20;

std::string LinkText(const std::string& link) {
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// One pass over the process table.
class ProcessFiles {
  public:
    ProcessFiles(ListedFiles& files, const FuseMounts& fuse, std::chrono::milliseconds bound)
        : files_(files), fuse_(fuse), reader_(bound) {}

    // The program comes first in the process's maps, where its device tells whether it lies on a FUSE mount before
    // anything of it is looked at: it is reached through `exe`, its other mappings through `map_files`.
    void Add(const std::string& process) {
        struct stat folder {};
        if (::stat(process.c_str(), &folder) != 0) return;
        const std::uint32_t owner = folder.st_uid;
        const std::string exe = process + "/exe";
        const std::string program = LinkText(exe);
        const std::optional<std::string> maps = reader_.Read(process + "/maps", MapsLimit);
        if (!maps) {
            if (reader_.TimedOut()) files_.NotAnswered();
            return;
        }
        std::string_view rest = *maps;
        while (!rest.empty() && !files_.Full()) {
            const std::size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            const std::optional<Mapping> mapping = ParseMapsLine(line);
            // The program and its libraries are what runs; data a process maps is its own business.
            if (!mapping || !mapping->executable || mapping->path.empty() || mapping->path.front() != '/' ||
                mapping->inode == 0)
                continue;
            if (fuse_.Device(mapping->major, mapping->minor)) continue;
            // Each file once, whichever process maps it: the system's libraries are in every process. One a user past
            // the bound maps is counted for that user, and still listed for the next user that maps it.
            const std::tuple<unsigned, unsigned, std::uint64_t> key{mapping->major, mapping->minor, mapping->inode};
            if (seen_.count(key) != 0) continue;
            if (files_.Spent(owner)) {
                if (past_.emplace(owner, key).second) files_.PastTheBound(owner, 1);
                continue;
            }
            seen_.insert(key);
            const std::string link = mapping->path == program ? exe : process + "/map_files/" + mapping->range;
            // A process whose links do not answer holds the next one as long: the rest of it is left.
            if (!AddFile(*mapping, link, owner)) return;
        }
    }

  private:
    // Lists the mapped file by its path when that leads, with the process owner's access, to the very file the process
    // maps (device and inode both: the path is the process's word, resolved in the service's mount namespace, where
    // another file may have the inode number); else through the process's own link to it, held. False when the link
    // did not answer in time (the process is counted as not answered).
    bool AddFile(const Mapping& mapping, const std::string& link, std::uint32_t owner) {
        ObjectIdentity identity;
        std::uint64_t size = 0;
        if (!mapping.deleted && !fuse_.Below(mapping.path)) {
            const std::optional<Caller>& user = UserOf(owner);
            const OpensAsCaller asOwner(user ? &*user : nullptr);
            const OpenedObject look = OpenObject(mapping.path, Opening::LookOnly);
            if (look.looked && look.kind == ObjectKind::RegularFile && look.status.st_ino == mapping.inode &&
                major(look.status.st_dev) == mapping.major && minor(look.status.st_dev) == mapping.minor) {
                // The worker opens it by the path again, with the same access.
                if (ListableFile(look.held.Get(), identity, &size))
                    files_.Add(ListedFile{mapping.path, identity, nullptr, user}, owner, size);
                return true;
            }
        }
        // The link of `exe` is the kernel's without the memory lock; those of map_files are not.
        const bool program = link.size() > 4 && link.compare(link.size() - 4, 4, "/exe") == 0;
        UniqueFd held = program ? UniqueFd(::open(link.c_str(), O_PATH | O_CLOEXEC)) : reader_.Follow(link);
        if (!held.Valid()) {
            if (program || !reader_.TimedOut()) return true;
            files_.NotAnswered();
            return false;
        }
        if (ListableFile(held.Get(), identity, &size))
            files_.Add(
                ListedFile{mapping.path, identity, std::make_shared<const UniqueFd>(std::move(held)), std::nullopt},
                owner, size);
        return true;
    }

    // A process's owner's access, as the system gives a process of that user's; none for root's processes, which the
    // service's own access serves. Looked up once per user and pass.
    const std::optional<Caller>& UserOf(std::uint32_t owner) {
        const auto known = users_.find(owner);
        if (known != users_.end()) return known->second;
        std::optional<Caller> user;
        if (owner != 0) user = CallerOf(FileSystemHelper::AccessOfUser(owner));
        return users_.emplace(owner, std::move(user)).first->second;
    }

    ListedFiles& files_;
    const FuseMounts& fuse_;
    ProcessReader reader_;
    std::set<std::tuple<unsigned, unsigned, std::uint64_t>> seen_;
    std::set<std::pair<std::uint32_t, std::tuple<unsigned, unsigned, std::uint64_t>>> past_;
    std::map<std::uint32_t, std::optional<Caller>> users_;
};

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

std::string ProcessRoot() {
    const char* setting = std::getenv("CORVANE_PROC_ROOT");
    return setting && *setting ? setting : "/proc";
}

void AddRunningProgramFiles(ListedFiles& files, const FuseMounts& fuse, const std::function<bool()>& stopped,
                            const std::string& proc, std::chrono::milliseconds bound) {
    DIR* processes = ::opendir(proc.c_str());
    if (!processes) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(processes)) {
        const std::string name = entry->d_name;
        if (!name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
            names.push_back(name);
    }
    ::closedir(processes);
    // Oldest first: the machine's own daemons before what users started since.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    ProcessFiles pass(files, fuse, bound);
    for (const std::string& name : names) {
        if (files.Full() || stopped()) break;
        pass.Add(proc + "/" + name);
    }
}

}  // namespace Detail
}  // namespace CorvaneScanner
