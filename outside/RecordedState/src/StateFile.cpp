#include "RecordedState/StateFile.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Descriptor.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace RecordedState {

namespace {

using FileSystemHelper::Descriptor;

[[noreturn]] void Fail(const std::string& what, const boost::filesystem::path& path) {
    BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(what + " " + path.string()));
}

// Held for the whole read-change-write, so concurrent changes from other processes are never lost.
Descriptor LockExclusively(const boost::filesystem::path& path) {
    const boost::filesystem::path lockPath = path.string() + ".lock";
    Descriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.Get() < 0) Fail("Couldn't open lock file", lockPath);
    while (::flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) Fail("Couldn't lock", lockPath);
    }
    return lock;
}

}  // namespace

StateFile::StateFile(std::wstring component, const std::string& fileName)
    : component_(std::move(component)), path_(CorvaneCommon::DataFolder() / "Options" / fileName) {}

nlohmann::json StateFile::Load() const {
    Descriptor file(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT) return nlohmann::json::object();
        Fail("Couldn't open state file", path_);
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) Fail("Couldn't read state file", path_);
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        const boost::filesystem::path damaged = path_.string() + ".damaged";
        CORVANE_LOG(component_, Logger::LevelError,
                    L"damaged state file moved aside. path=" << StringHelper::ToWide(damaged.string()));
        if (::rename(path_.c_str(), damaged.c_str()) != 0) Fail("Couldn't move damaged state file", path_);
        return nlohmann::json::object();
    }
    return document;
}

void StateFile::Update(const std::function<void(nlohmann::json&)>& change) const {
    const Descriptor lock = LockExclusively(path_);
    nlohmann::json document = Load();
    change(document);

    // A new file renamed over the old one: a reader never sees half a document.
    const std::string text = document.dump(4) + "\n";
    const boost::filesystem::path temporary = path_.string() + ".new";
    ::unlink(temporary.c_str());
    {
        Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (file.Get() < 0) Fail("Couldn't create state file", temporary);
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t count = ::write(file.Get(), text.data() + written, text.size() - written);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                ::unlink(temporary.c_str());
                Fail("Couldn't write state file", temporary);
            }
            written += static_cast<std::size_t>(count);
        }
        if (::fsync(file.Get()) != 0) {
            ::unlink(temporary.c_str());
            Fail("Couldn't write state file", temporary);
        }
    }
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        Fail("Couldn't replace state file", path_);
    }
}

nlohmann::json StateFile::Read() const {
    // Exclusive as well: a damaged document is moved aside while reading.
    const Descriptor lock = LockExclusively(path_);
    return Load();
}

}  // namespace RecordedState
