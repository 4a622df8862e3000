#include "UniqueTempPath.h"

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace PathHelper {

boost::filesystem::path UniqueTempPath(const std::string& extension, const boost::filesystem::path& folder) {
    boost::system::error_code error;
    boost::filesystem::path base = folder;
    if (base.empty()) {
        base = boost::filesystem::temp_directory_path(error);
        if (error) return boost::filesystem::path();
    } else if (!boost::filesystem::is_directory(base, error) || error) {
        return boost::filesystem::path();
    }
    boost::filesystem::path path = base / boost::uuids::to_string(boost::uuids::random_generator()());
    if (!extension.empty()) path += extension[0] == '.' ? extension : "." + extension;
    return path;
}

}  // namespace PathHelper
