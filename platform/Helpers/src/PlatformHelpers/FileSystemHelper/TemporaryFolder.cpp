/*
 * Gives one piece of work its own folder for an object's lifetime: the constructor makes it below
 * a root that PrepareRoot has accepted, and the destructor deletes it but leaves the root.
 */
#include "PlatformHelpers/FileSystemHelper/TemporaryFolder.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Folder.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace FileSystemHelper {

bool TemporaryFolder::PrepareRoot(const boost::filesystem::path& root) {
    if (Folder::Create(root, 0700).Get() < 0) return false;
    struct stat status {};
    if (::lstat(root.c_str(), &status) != 0) return false;
    // No system call has failed here, so errno is set by hand for the constructor's message. A
    // root of mode 0750 is refused, since 0750 & 077 leaves 050.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0) {
        errno = EPERM;
        return false;
    }
    return true;
}

TemporaryFolder::TemporaryFolder(const std::string& rootName) {
    const boost::filesystem::path root = CorvaneCommon::DataFolder() / rootName;
    if (!PrepareRoot(root))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Unfit temporary root. Path = " + root.string(), errno));
    const boost::filesystem::path path = root / boost::uuids::to_string(boost::uuids::random_generator()());
    // mkdir fails on a name that already exists, so a folder is never shared.
    if (::mkdir(path.c_str(), 0700) != 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't create folder. Path = " + path.string(), errno));
    path_ = path;
}

TemporaryFolder::~TemporaryFolder() {
    // Links inside are removed, never followed.
    boost::system::error_code ignored;
    // With an error_code, a failed removal is not thrown out of the destructor.
    boost::filesystem::remove_all(path_, ignored);
}

}  // namespace FileSystemHelper
