#pragma once

#include "FileSystemHelper/Descriptor.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace FileSystemHelper {
class TemporaryFolder;
}

namespace CorvaneEmailProtection {

// The module's private folders (0700) for the marked copies handed back to the proxy and the copies given to the
// anti-spam engine. What lies there is mail of the user, malware included, so no other account may read it, and
// each file is removed once its reader is done with it.
//
// Every message makes and removes such a file, which on the disk's file system costs more than all the module's
// own work on the message (the journal, and every thread changing one folder): a message up to MemoryFileBytes
// gets its file in a folder below the service's run-time folder when that lies on a memory file system, as /run
// does; a larger one, or every one without such a folder, below the data folder.
//
// Threads: any; the folders are fixed at construction and every file gets a fresh name.
class TempFiles {
  public:
    static constexpr std::uint64_t MemoryFileBytes = 8 * 1024 * 1024;

    // Makes the folders; a folder that cannot be made is logged and not used (without any, every path is empty,
    // each later file step then fails and its message passes unchanged).
    TempFiles();
    ~TempFiles();

    // The folder of a small message's files: the memory one when there is one.
    const boost::filesystem::path& Folder() const { return memoryFolder_.empty() ? diskFolder_ : memoryFolder_; }
    // The folder of the files too large for memory.
    const boost::filesystem::path& DiskFolder() const { return diskFolder_; }

    // A new name for a file of about that many bytes: a random UUID and the extension, in the folder the size
    // belongs to. Empty without a folder.
    boost::filesystem::path TempFilePath(const std::string& extension, std::uint64_t bytes) const;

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
    void MakeMemoryFolder();

    std::unique_ptr<FileSystemHelper::TemporaryFolder> holder_;
    boost::filesystem::path diskFolder_;
    // Made and removed by this object.
    boost::filesystem::path memoryFolder_;
};

}  // namespace CorvaneEmailProtection
