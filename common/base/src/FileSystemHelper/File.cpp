#include "FileSystemHelper/File.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/OpenObject.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystemHelper {

namespace {

boost::posix_time::ptime FromEpoch(std::int64_t seconds, std::uint32_t nanoseconds) {
    return boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1)) + boost::posix_time::seconds(seconds) +
           boost::posix_time::microseconds(nanoseconds / 1000);
}

}  // namespace

boost::posix_time::ptime File::CreationTime(const boost::filesystem::path& path) {
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &status) != 0) return boost::posix_time::ptime();
    if (status.stx_mask & STATX_BTIME) return FromEpoch(status.stx_btime.tv_sec, status.stx_btime.tv_nsec);
    if (status.stx_mask & STATX_MTIME) return FromEpoch(status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec);
    return boost::posix_time::ptime();
}

std::int64_t File::GetSize(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't get file size"));
    return static_cast<std::int64_t>(status.st_size);
}

std::int64_t File::GetSize(const boost::filesystem::path& path) {
    const Descriptor file = OpenRegularFileForReading(path.string());
    if (file.Get() < 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't open file. Path - " + path.string()));
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || status.st_size < 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't get file size. Path - " + path.string()));
    return static_cast<std::int64_t>(status.st_size);
}

bool File::ReadAll(const std::wstring& path, std::vector<unsigned char>& content) {
    const Descriptor file = OpenRegularFileForReading(StringHelper::ToNarrow(path));
    const int fd = file.Get();
    if (fd < 0) return false;
    const std::int64_t size = GetSize(fd);
    if (size <= 0) return false;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    content = std::move(bytes);
    return true;
}

void File::CopyDirectoryRecursively(const boost::filesystem::path& source, const boost::filesystem::path& destination) {
    namespace fs = boost::filesystem;
    if (!fs::exists(source))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Source directory doesn't exist. Path : " + source.string()));
    if (!fs::exists(destination))
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Destination directory doesn't exist. Path : " + destination.string()));
    boost::system::error_code error;
    fs::directory_iterator entry(source, error);
    if (error) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("couldn't access path. error=" + error.message()));
    try {
        for (; entry != fs::directory_iterator(); entry.increment(error)) {
            if (error)
                BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("couldn't access path. error=" + error.message()));
            const fs::path target = destination / entry->path().filename();
            const fs::file_status status = entry->symlink_status();
            if (fs::is_regular_file(status)) {
                fs::copy_file(entry->path(), target, fs::copy_options::none);
            } else if (fs::is_directory(status)) {
                fs::create_directories(target);
                CopyDirectoryRecursively(entry->path(), target);
            }
        }
    } catch (const fs::filesystem_error& failure) {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(failure.what()));
    }
}

boost::filesystem::path UniqueTemporaryPath() {
    boost::system::error_code error;
    const boost::filesystem::path folder = boost::filesystem::temp_directory_path(error);
    if (error) return boost::filesystem::path();
    return folder / boost::uuids::to_string(boost::uuids::random_generator()());
}

}  // namespace FileSystemHelper
