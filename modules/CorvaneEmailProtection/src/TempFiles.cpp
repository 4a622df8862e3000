#include "TempFiles.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/TemporaryFolder.h"
#include "Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace CorvaneEmailProtection {

TempFiles::TempFiles() {
    try {
        holder_ = std::make_unique<FileSystemHelper::TemporaryFolder>("EmailProtection");
        folder_ = holder_->Path();
    } catch (const std::exception&) {
        CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::TempFiles::TempFiles", Logger::LevelError,
                                     StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

TempFiles::~TempFiles() = default;

boost::filesystem::path TempFiles::TempFilePath(const std::string& extension) const {
    if (folder_.empty()) return boost::filesystem::path();
    thread_local boost::uuids::random_generator generator;
    return folder_ / (boost::uuids::to_string(generator()) + "." + extension);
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
