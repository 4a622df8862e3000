#pragma once

#include "InstalledService.h"

#include <boost/filesystem/operations.hpp>

namespace CorvaneTrayTests {

// A copy of the install tree for one test, as IntegrationTests::CopyInstallTree makes it, with the tray skin's files
// copied rather than linked: the storage library reads no page through a link. Returns the copy's install folder.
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
    return folder;
}

}  // namespace CorvaneTrayTests
