#pragma once

#include "InstalledService.h"

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <sys/stat.h>

#include <string>

namespace CorvaneTrayTests {

// The panel's icon name of a reachable service: the active icon, or its attention form when the protection state
// needs the user (a service of the tests mostly has protections it cannot start).
inline bool ReachableIcon(const std::string& iconName) {
    return iconName == "corvane-tray-active" || iconName == "corvane-tray-attention";
}

// Whether users other than the owner can reach the file by its path: every folder above it searchable by them.
inline bool ReachableByOthers(const boost::filesystem::path& file) {
    for (boost::filesystem::path folder = file.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
        if (folder == folder.root_path()) break;
    }
    return true;
}

// Puts the file itself at the link's place: a hard link where both lie on one file system, else a copy.
inline void ReplaceLinkByFile(const boost::filesystem::path& link) {
    namespace fs = boost::filesystem;
    const fs::path original = fs::read_symlink(link);
    fs::remove(link);
    boost::system::error_code failed;
    fs::create_hard_link(original, link, failed);
    if (failed) fs::copy_file(original, link);
}

// A copy of the install tree for one test, as IntegrationTests::CopyInstallTree makes it, with the tray skin's files
// copied rather than linked: the storage library reads no page through a link. The tray runs as the session's user,
// so where the build lies in a folder only its owner may enter (a clone in a private temporary folder), the install
// folder's own files are put in place too: the tray loads its libraries there by path. Returns the copy's install
// folder.
inline boost::filesystem::path CopyInstallTreeWithSkin(const boost::filesystem::path& from,
                                                       const boost::filesystem::path& to) {
    namespace fs = boost::filesystem;
    IntegrationTests::CopyInstallTree(from, to);
    const fs::path folder = to / IntegrationTests::InstallFolderName;
    for (fs::directory_iterator entry(folder / "CorvaneTrayDefaultSkin"), end; entry != end; ++entry) {
        if (!fs::is_symlink(entry->symlink_status())) continue;
        const fs::path original = fs::read_symlink(entry->path());
        fs::remove(entry->path());
        fs::copy_file(original, entry->path());
    }
    if (!ReachableByOthers(from / IntegrationTests::InstallFolderName / "CorvaneTray")) {
        for (fs::directory_iterator entry(folder), end; entry != end; ++entry)
            if (fs::is_symlink(entry->symlink_status()) && fs::is_regular_file(entry->path()))
                ReplaceLinkByFile(entry->path());
    }
    return folder;
}

}  // namespace CorvaneTrayTests
