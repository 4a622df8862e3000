#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Folder.h"
#include "FileSystemHelper/FolderEntries.h"
#include "PlatformHelpers/PathHelper/Special.h"
#include "PlatformSystem/System.h"
#include "StringHelper/StringHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneCommon {

boost::filesystem::path DataFolder() {
    return DataFolderIn(PathHelper::Special::FolderPath(PathHelper::CSIDL_COMMON_APPDATA));
}

namespace {

constexpr mode_t ServicesMode = 0755;

// Creates one folder with an exact mode (the umask must not narrow it); an existing folder is left alone. The open
// folder, or a failure thrown.
FileSystemHelper::Descriptor MakeFolder(const boost::filesystem::path& folder, mode_t mode) {
    FileSystemHelper::Descriptor made = FileSystemHelper::Folder::Create(folder, mode);
    if (made.Get() < 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't create folder. Path = " + folder.string(), errno));
    return made;
}

// A folder of another user's, taken before its content goes: once it is the service's and closed to others, that user
// can no longer add to it while it empties.
void TakeFolder(int folder) {
    if (::fchown(folder, ::geteuid(), ::getegid()) == 0) ::fchmod(folder, 0700);
}

// Makes a folder every user could write into the service's own again (Logs and CrashDumps were 1777): closed to
// others' writes first, then emptied of what other users left there. The service's own entries stay for the age-based
// clean-up. Done as root only: another user starting the tree (a test's, the install step's) owns nothing to take.
void MakeServicesOwn(const FileSystemHelper::Descriptor& made) {
    // The folder as made is held for passing through only (O_PATH): its mode, owner and entries need it open.
    const FileSystemHelper::Descriptor folder(::openat(made.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (folder.Get() < 0 || ::fstat(folder.Get(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
    const uid_t service = ::geteuid();
    if (status.st_uid != service && (service != 0 || ::fchown(folder.Get(), service, ::getegid()) != 0)) return;
    if ((status.st_mode & 07777) != ServicesMode) ::fchmod(folder.Get(), ServicesMode);
    std::vector<std::string> names;
    FileSystemHelper::ListFolder(folder.Get(), names);
    for (const std::string& name : names) {
        struct stat entry {};
        if (::fstatat(folder.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || entry.st_uid == service)
            continue;
        FileSystemHelper::RemoveEntry(folder.Get(), name.c_str(), &TakeFolder);
    }
}

}  // namespace

void CreateDataFolderTree() {
    const boost::filesystem::path root = PathHelper::Special::FolderPath(PathHelper::CSIDL_COMMON_APPDATA);
    const boost::filesystem::path company = root / StringHelper::ToNarrow(CompanyName());
    const boost::filesystem::path data = company / StringHelper::ToNarrow(ProductFolderName());
    MakeFolder(company, ServicesMode);
    MakeFolder(data, ServicesMode);
    MakeFolder(data / "Options", ServicesMode);
    MakeFolder(data / "History", ServicesMode);
    MakeFolder(data / "Statistics", ServicesMode);
    MakeServicesOwn(MakeFolder(data / "Logs", ServicesMode));
    MakeServicesOwn(MakeFolder(data / "CrashDumps", ServicesMode));
}

boost::filesystem::path UserStateFolder() {
    const std::optional<std::string> state = Platform::System::UserStateFolder();
    if (!state) return boost::filesystem::path();
    return boost::filesystem::path(*state) / StringHelper::ToNarrow(CompanyName()) /
           StringHelper::ToNarrow(ProductFolderName());
}

}  // namespace CorvaneCommon
