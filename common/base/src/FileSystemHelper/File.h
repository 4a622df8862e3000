#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <vector>

namespace FileSystemHelper {

class File {
  public:
    // The creation time (UTC) of a file or folder; its modification time on a file system that keeps no
    // creation time; not-a-date-time when it cannot be read. Never throws.
    static boost::posix_time::ptime CreationTime(const boost::filesystem::path& path);
    // The size of an open file. Throws ExceptionHelper::Windows "Couldn't get file size".
    static std::int64_t GetSize(int fd);
    // The size of a regular file by its path, opened for reading (through the one open function: no link on the way,
    // never a FIFO or device) and closed again. Throws ExceptionHelper::Windows "Couldn't open file. Path - <path>" or
    // "Couldn't get file size. Path - <path>".
    static std::int64_t GetSize(const boost::filesystem::path& path);
    // Reads a whole existing regular file into the vector (opened as GetSize opens it). False, leaving the vector
    // untouched, when the file cannot be opened or read, and for an empty file, whose content could not be mapped.
    static bool ReadAll(const std::wstring& path, std::vector<unsigned char>& content);
    // Copies the regular files and folders below source into destination (both must exist). A file that
    // already exists at the destination is an error; entries that are neither are skipped.
    static void CopyDirectoryRecursively(const boost::filesystem::path& source,
                                         const boost::filesystem::path& destination);
};

// The system's temporary folder joined with a fresh random UUID; empty on a file-system error. Not created.
boost::filesystem::path UniqueTemporaryPath();

}  // namespace FileSystemHelper
