/*
 * Serves a skin's files from a folder on disk and refuses whatever is not a plain file inside it.
 * SkinFolder turns a skin's name into the folder a StorageImpl is built with. Exists and Read then
 * take the same path: Resolve checks the text and splits it into names, OpenParent walks down to
 * the holding folder, and the last name is looked up relative to that open folder. Neither member
 * changes after construction, so concurrent calls share no changing state.
 */
#include "StorageImpl.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Descriptor.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

namespace Vaultrix {
namespace Detail {

namespace {

using FileSystemHelper::Descriptor;

// The address of this very function makes dladdr report the library that contains it, not the
// program that loaded it.
boost::filesystem::path LibraryFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || !info.dli_fname)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't find the storage library's folder", ENOENT));
    // The loader may report a relative name; absolute completes it from the working folder at the
    // time of the call.
    return boost::filesystem::absolute(boost::filesystem::path(info.dli_fname)).parent_path();
}

// The case of the ending does not matter. A bare ".dll" does not count, so cutting the ending off
// leaves at least one character.
bool EndsWithDll(const std::string& name) {
    const std::string suffix = ".dll";
    if (name.size() <= suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const char c = name[name.size() - suffix.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

boost::filesystem::path SkinFolder(const std::wstring& name) {
    const boost::filesystem::path given(StringHelper::ToNarrow(name));
    const std::string file = given.filename().string();
    // These would name the parent folder or no skin at all. A name ending in "/" is refused here
    // too, since its last part is empty or ".".
    if (file.empty() || file == "." || file == "..")
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Not a skin name: " + given.string(), EINVAL));
    // "TestSkin.dll" has 12 characters, so the first 8, "TestSkin", are kept.
    const std::string folder = EndsWithDll(file) ? file.substr(0, file.size() - 4) : file;
    return given.has_parent_path() ? given.parent_path() / folder : LibraryFolder() / folder;
}

StorageImpl::StorageImpl(std::wstring name, boost::filesystem::path folder)
    : name_(std::move(name)), folder_(std::move(folder)) {}

std::wstring StorageImpl::Name() { return name_; }

// Works on the text alone and touches no disk. ".." is refused even where it would stay inside the
// skin, as in "locale/../Loading.htm".
std::optional<std::vector<std::string>> StorageImpl::Resolve(const std::wstring& path) const {
    std::string text = StringHelper::ToNarrow(path);
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text.empty() || text.front() == '/') return std::nullopt;
    std::vector<std::string> names;
    std::size_t start = 0;
    // With <= a text ending in "/" gets one more pass, whose empty part is dropped: "a/" gives "a"
    // and then "", so the result is just "a".
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        const std::string part = text.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") names.push_back(part);
        start = end + 1;
    }
    // A path such as "." leaves no names; callers use names.back(), which needs at least one.
    if (names.empty()) return std::nullopt;
    return names;
}

// The last name is left to the caller, so for "Loading.htm" the loop does not run and the skin's
// own folder is returned. The caller owns the returned descriptor.
int StorageImpl::OpenParent(const std::vector<std::string>& names) const {
    int folder = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t i = 0; i + 1 < names.size() && folder >= 0; ++i) {
        const Descriptor above(folder);
        folder = ::openat(above.Get(), names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return folder;
}

bool StorageImpl::Exists(const std::wstring& path) {
    const std::optional<std::vector<std::string>> names = Resolve(path);
    if (!names) return false;
    const Descriptor folder(OpenParent(*names));
    struct stat status {};
    // As Read opens it: a link in the file's place is not the file.
    return folder.Get() >= 0 && ::fstatat(folder.Get(), names->back().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(status.st_mode);
}

std::string StorageImpl::Read(const std::wstring& path) {
    const std::string what = StringHelper::ToNarrow(name_) + ": " + StringHelper::ToNarrow(path);
    const std::optional<std::vector<std::string>> names = Resolve(path);
    if (!names) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(what, EINVAL));

    const Descriptor folder(OpenParent(*names));
    if (folder.Get() < 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(what, errno));
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe, and O_NOCTTY
    // keeps a terminal from becoming the process's own; the type check below then refuses both.
    const Descriptor file(
        ::openat(folder.Get(), names->back().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (file.Get() < 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(what, errno));
    struct stat status {};
    // The open descriptor is asked, not the path, so type and size belong to the file that is
    // read.
    if (::fstat(file.Get(), &status) != 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(what, errno));
    if (!S_ISREG(status.st_mode)) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(what, EISDIR));
    if (static_cast<std::uint64_t>(status.st_size) > MaximumFileSize)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(what, EFBIG));

    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count < 0) {
            // A signal interrupted the read before it delivered bytes, so it is simply repeated.
            if (errno == EINTR) continue;
            BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(what, errno));
        }
        if (count == 0) break;
        // The size is checked again while reading: a file that grows after fstat is still bounded.
        if (bytes.size() + static_cast<std::size_t>(count) > MaximumFileSize)
            BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(what, EFBIG));
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

}  // namespace Detail
}  // namespace Vaultrix
