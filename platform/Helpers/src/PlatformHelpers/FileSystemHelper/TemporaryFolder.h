#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace FileSystemHelper {

// A private folder for one piece of work: a folder with a random name (0700) below a root of this process's user
// (0700), removed with everything in it when the object goes. What is kept there may be another user's file or
// malware, so the root is checked with lstat and must be a real folder of this user without group or other access.
class TemporaryFolder {
  public:
    // Below the data folder's `rootName`. Throws ExceptionHelper::Windows when the root is unfit or the folder
    // cannot be made.
    explicit TemporaryFolder(const std::string& rootName);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const boost::filesystem::path& Path() const { return path_; }

    // Makes the root 0700 when missing (missing levels above it 0755) and checks it: a folder, not a link, of this
    // process's user, without group or other access. False, with errno set, otherwise; an unfit root is left as it
    // is.
    static bool PrepareRoot(const boost::filesystem::path& root);

  private:
    boost::filesystem::path path_;
};

}  // namespace FileSystemHelper
