#pragma once

#include "FileSystemHelper/Descriptor.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace SystemHelper {

// A lock one process of a login session holds at a time: the desktop's, and the tray's, single-instance lock.
// It is a file locked with flock in the user's runtime folder ($XDG_RUNTIME_DIR, else "corvane-<uid>" in the
// system's temporary folder, made 0700 and accepted only as a real folder of the user that nobody else may
// write), named after the lock and the login session. The lock goes when its holder lets it go or the process
// ends, however it ends.
class SessionLock {
  public:
    // The lock, or empty when another process of the session holds it. Throws ExceptionHelper::Windows when the
    // folder or the file cannot be made or opened.
    static boost::shared_ptr<SessionLock> TryAcquire(const std::string& name);

    // The folder the lock files are in (made when needed).
    static boost::filesystem::path Folder();
    // The login session: the process's session id, else $XDG_SESSION_ID, else one fixed key for every session.
    static std::string SessionKey();
    static boost::filesystem::path LockPath(const std::string& name);

  private:
    explicit SessionLock(FileSystemHelper::Descriptor descriptor) : descriptor_(std::move(descriptor)) {}

    FileSystemHelper::Descriptor descriptor_;
};

}  // namespace SystemHelper
