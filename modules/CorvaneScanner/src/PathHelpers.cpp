/*
 * Passes scan paths through unchanged and tells symbolic links from other entries.
 */
#include "PathHelpers.h"

#include "StringHelper/StringHelper.h"

#include <sys/stat.h>

namespace PathHelper {

boost::filesystem::path LongPath(const boost::filesystem::path& path) { return path; }

}  // namespace PathHelper

namespace FileSystemHelper {

bool IsSymlink(const std::wstring& path) {
    try {
        struct stat status {};
        const std::string bytes = StringHelper::ToNarrow(path);
        // With stat the target would be examined and S_ISLNK would never hold; a dangling link
        // still counts as a link.
        return ::lstat(bytes.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace FileSystemHelper
