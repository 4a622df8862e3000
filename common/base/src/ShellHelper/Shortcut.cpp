/*
 * Rewrites the icon line of a desktop entry. SetIcon reads the whole file into memory, copies it
 * line by line with the new icon placed in the main section, checks that the icon exists, and only
 * then swaps the file on disk. The old entry stays in place until the final rename, so a failure
 * before that leaves it as it was.
 */
#include "ShellHelper/Shortcut.h"

#include "COMHelper/CoInitializeGuard.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace ShellHelper {

namespace {

// O_NOFOLLOW makes the open fail when the path has become a symbolic link since SetIcon's lstat.
bool ReadEntry(const boost::filesystem::path& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    // read gives 0 at the end of the file and -1 on an error, so a partly read entry counts as a
    // failure.
    return got == 0;
}

// Replaces the file through a new file renamed over it, so a reader never sees half an entry.
bool ReplaceEntry(const boost::filesystem::path& path, const std::string& content, mode_t mode) {
    const std::string temporary = path.string() + ".corvane-new";
    // O_EXCL refuses a name that already exists, so nothing found there is overwritten.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
    if (fd < 0) return false;
    // A short write is a failure too, and the data is flushed before the rename can make it the
    // entry.
    const bool written =
        ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool Shortcut::SetIcon(const boost::filesystem::path& shortcut, const boost::filesystem::path& icon, int /*index*/) {
    try {
        COMHelper::CoInitializeGuard apartment;
        std::string content;
        struct stat status {};
        if (::lstat(shortcut.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || !ReadEntry(shortcut, content))
            return false;

        std::istringstream lines(content);
        std::string line;
        std::ostringstream result;
        bool inEntry = false;
        bool sawEntry = false;
        bool iconSet = false;
        const auto setIconHere = [&] {
            result << "Icon=" << icon.string() << '\n';
            iconSet = true;
        };
        while (std::getline(lines, line)) {
            if (!line.empty() && line[0] == '[') {
                // The next section's header ends the entry: a missing icon line is added before
                // that header is copied.
                if (inEntry && !iconSet) setIconHere();
                inEntry = line == "[Desktop Entry]";
                sawEntry = sawEntry || inEntry;
            } else if (inEntry && line.compare(0, 5, "Icon=") == 0) {
                // The first icon line is replaced where it stands and repeats are dropped;
                // "Icon[de]=" does not match and is kept.
                if (!iconSet) setIconHere();
                continue;
            }
            result << line << '\n';
        }
        if (inEntry && !iconSet) setIconHere();
        if (!sawEntry) return false;

        boost::system::error_code error;
        const auto iconStatus = boost::filesystem::status(icon, error);
        if (iconStatus.type() == boost::filesystem::status_error ||
            iconStatus.type() == boost::filesystem::file_not_found)
            return false;
        return ReplaceEntry(shortcut, result.str(), status.st_mode);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace ShellHelper
