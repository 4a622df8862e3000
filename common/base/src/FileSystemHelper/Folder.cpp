#include "FileSystemHelper/Folder.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace FileSystemHelper {

namespace {

std::function<void(int, const char*)>& CreatedHook() {
    static std::function<void(int, const char*)> hook;
    return hook;
}

// Levels are passed through with O_PATH, which needs no read permission: a parent may be search-only.
constexpr int PassThrough = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Makes one level below the parent and sets its mode through a descriptor of the folder just made.
Descriptor MakeLevel(int parent, const char* name, mode_t mode, int openFlags) {
    if (::mkdirat(parent, name, mode) != 0) {
        // Made by somebody else meanwhile: it is then an existing level.
        if (errno == EEXIST) return Descriptor(::openat(parent, name, openFlags));
        return Descriptor();
    }
    if (CreatedHook()) CreatedHook()(parent, name);
    Descriptor made(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (made.Get() < 0) return Descriptor();
    if (::fchmod(made.Get(), mode) != 0) return Descriptor();
    return made;
}

}  // namespace

Descriptor Folder::Create(const boost::filesystem::path& folder, mode_t mode, mode_t parentMode) {
    std::vector<std::string> levels;
    for (const boost::filesystem::path& level : folder.relative_path()) {
        if (!level.empty() && level != ".") levels.push_back(level.string());
    }
    Descriptor current(folder.has_root_directory() ? ::open("/", PassThrough) : ::open(".", PassThrough));
    if (current.Get() < 0) return Descriptor();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const bool last = i + 1 == levels.size();
        const int openFlags = last ? PassThrough | O_NOFOLLOW : PassThrough;
        const char* name = levels[i].c_str();
        Descriptor next(::openat(current.Get(), name, openFlags));
        if (next.Get() < 0 && errno == ENOENT)
            next = MakeLevel(current.Get(), name, last ? mode : parentMode, openFlags);
        if (next.Get() < 0) return Descriptor();
        current = std::move(next);
    }
    return current;
}

namespace Detail {
void SetFolderCreatedHookForTesting(std::function<void(int parent, const char* name)> hook) {
    CreatedHook() = std::move(hook);
}
}  // namespace Detail

bool Folder::OnMemoryFileSystem(const boost::filesystem::path& folder) {
    struct statfs status {};
    return ::statfs(folder.c_str(), &status) == 0 && status.f_type == TMPFS_MAGIC;
}

}  // namespace FileSystemHelper
