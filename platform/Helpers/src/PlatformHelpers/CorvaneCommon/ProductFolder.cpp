#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Folder.h"
#include "PlatformHelpers/PathHelper/Special.h"
#include "StringHelper/StringHelper.h"

#include <cerrno>

namespace CorvaneCommon {

boost::filesystem::path DataFolder() {
    return DataFolderIn(PathHelper::Special::FolderPath(PathHelper::CSIDL_COMMON_APPDATA));
}

namespace {

// Creates one folder with an exact mode (the umask must not narrow it); an existing folder is left alone.
void MakeFolder(const boost::filesystem::path& folder, mode_t mode) {
    if (FileSystemHelper::Folder::Create(folder, mode).Get() < 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't create folder. Path = " + folder.string(), errno));
}

}  // namespace

void CreateDataFolderTree() {
    const boost::filesystem::path root = PathHelper::Special::FolderPath(PathHelper::CSIDL_COMMON_APPDATA);
    const boost::filesystem::path company = root / StringHelper::ToNarrow(CompanyName());
    const boost::filesystem::path data = company / StringHelper::ToNarrow(ProductFolderName());
    MakeFolder(company, 0755);
    MakeFolder(data, 0755);
    MakeFolder(data / "Options", 0755);
    MakeFolder(data / "History", 0755);
    MakeFolder(data / "Statistics", 0755);
    MakeFolder(data / "Logs", 01777);
    MakeFolder(data / "CrashDumps", 01777);
}

}  // namespace CorvaneCommon
