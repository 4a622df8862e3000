#include "TempFiles.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Folder.h"
#include "Log.h"
#include "PlatformHelpers/FileSystemHelper/TemporaryFolder.h"
#include "RCF/Endpoint.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace CorvaneEmailProtection {

namespace {

constexpr char Function[] = "CorvaneEmailProtection::TempFiles::TempFiles";

// Beside the engine's extraction root, under a name of the module's own.
const char* const MemoryRootName = "EmailProtectionTemp";

boost::filesystem::path NewName(const boost::filesystem::path& folder, const std::string& extension) {
    thread_local boost::uuids::random_generator generator;
    return folder / (boost::uuids::to_string(generator()) + extension);
}

}  // namespace

TempFiles::TempFiles() {
    try {
        holder_ = std::make_unique<FileSystemHelper::TemporaryFolder>("EmailProtection");
        diskFolder_ = holder_->Path();
    } catch (const std::exception&) {
        CORVANE_EMAIL_PROTECTION_LOG(Function, Logger::LevelError,
                                     StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
    MakeMemoryFolder();
}

void TempFiles::MakeMemoryFolder() {
    const boost::filesystem::path runFolder = RCF::RpcDirectory();
    // A run-time folder that does not exist yet is not made here: the remote-call server makes it with the modes
    // its sockets need.
    if (!runFolder.is_absolute() || !FileSystemHelper::Folder::OnMemoryFileSystem(runFolder)) return;
    const boost::filesystem::path root = runFolder / MemoryRootName;
    const boost::filesystem::path folder = NewName(root, "");
    if (!FileSystemHelper::TemporaryFolder::PrepareRoot(root) || ::mkdir(folder.c_str(), 0700) != 0) {
        CORVANE_EMAIL_PROTECTION_LOG(Function, Logger::LevelWarning,
                                     L"Couldn't create folder, files go below the data folder. Path = "
                                         << folder.wstring() << L" error = "
                                         << StringHelper::ToWide(std::strerror(errno)));
        return;
    }
    memoryFolder_ = folder;
}

TempFiles::~TempFiles() {
    if (memoryFolder_.empty()) return;
    // Links inside are removed, never followed.
    boost::system::error_code ignored;
    boost::filesystem::remove_all(memoryFolder_, ignored);
}

boost::filesystem::path TempFiles::TempFilePath(const std::string& extension, std::uint64_t bytes) const {
    const boost::filesystem::path& folder = bytes <= MemoryFileBytes || diskFolder_.empty() ? Folder() : diskFolder_;
    if (folder.empty()) return boost::filesystem::path();
    return NewName(folder, "." + extension);
}

FileSystemHelper::Descriptor TempFiles::Create(const boost::filesystem::path& path) {
    FileSystemHelper::Descriptor fd(
        path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't create temp file. Path - " + path.string(),
                                                       path.empty() ? ENOENT : errno));
    return fd;
}

TempFiles::Remover::~Remover() {
    if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace CorvaneEmailProtection
