#include "PlatformHelpers/SystemHelper/SessionLock.h"

#include "ExceptionHelper/Exception.h"
#include "PlatformHelpers/ProcessHelper/Process.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SystemHelper {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Another user could otherwise place a link or a lock of their own where this user's lock goes.
void CheckOwnFolder(const boost::filesystem::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't inspect " + folder.string(), errno));
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 0022) != 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(
            folder.string() + " is not a folder of this user that only this user may write", EACCES));
}

}  // namespace

boost::filesystem::path SessionLock::Folder() {
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    if (!runtime.empty()) return boost::filesystem::path(runtime);
    const boost::filesystem::path folder =
        boost::filesystem::temp_directory_path() / ("corvane-" + std::to_string(::geteuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't create " + folder.string(), errno));
    CheckOwnFolder(folder);
    return folder;
}

std::string SessionLock::SessionKey() {
    std::string key = ProcessHelper::Process::SessionId(static_cast<std::uint32_t>(::getpid()));
    if (key.empty()) key = Variable("XDG_SESSION_ID");
    if (key.empty()) key = "nosession";
    // The key becomes part of a file name.
    for (char& c : key)
        if (c == '/' || c == '\0') c = '_';
    return key;
}

boost::filesystem::path SessionLock::LockPath(const std::string& name) {
    return Folder() / (name + "." + SessionKey());
}

boost::shared_ptr<SessionLock> SessionLock::TryAcquire(const std::string& name) {
    const boost::filesystem::path path = LockPath(name);
    FileSystemHelper::Descriptor descriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (descriptor.Get() < 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't open " + path.string(), errno));
    if (::flock(descriptor.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return boost::shared_ptr<SessionLock>();
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't lock " + path.string(), errno));
    }
    return boost::shared_ptr<SessionLock>(new SessionLock(std::move(descriptor)));
}

}  // namespace SystemHelper
