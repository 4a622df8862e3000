#pragma once

#include "FileSystemHelper/Descriptor.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>

namespace FileSystemHelper {
class TemporaryFolder;
}

namespace CorvaneEmailProtection {

// The module's private folder (0700, below the data folder) for the marked copies handed back to the proxy and
// the copies given to the anti-spam engine. What lies there is mail of the user, malware included, so no other
// account may read it, and each file is removed once its reader is done with it.
//
// Threads: any; the folder is fixed at construction and every file gets a fresh name.
class TempFiles {
  public:
    // Makes the folder; when it cannot be made, this is logged and every path is empty (each later file step then
    // fails and its message passes unchanged).
    TempFiles();
    ~TempFiles();

    const boost::filesystem::path& Folder() const { return folder_; }

    // A new name in the folder: a random UUID and the extension. Empty without a folder.
    boost::filesystem::path TempFilePath(const std::string& extension) const;

    // Creates the file for reading and writing, never over an existing file or through a link, mode 0600. Throws
    // ExceptionHelper::Windows "Couldn't create temp file. Path - <path>".
    static FileSystemHelper::Descriptor Create(const boost::filesystem::path& path);

    // Removes the file when it goes.
    class Remover {
      public:
        explicit Remover(boost::filesystem::path path) : path_(std::move(path)) {}
        ~Remover();
        Remover(const Remover&) = delete;
        Remover& operator=(const Remover&) = delete;

      private:
        boost::filesystem::path path_;
    };

  private:
    std::unique_ptr<FileSystemHelper::TemporaryFolder> holder_;
    boost::filesystem::path folder_;
};

}  // namespace CorvaneEmailProtection
