#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace PathHelper {

// A new name in `folder` (the system's temporary folder when empty): a random version-4 UUID in its lower-case
// text form, with `extension` (a missing leading dot is added; an empty one gives no extension). The file is not
// created. An empty path when the folder cannot be found or is no folder; never throws for file-system failures.
boost::filesystem::path UniqueTempPath(const std::string& extension,
                                       const boost::filesystem::path& folder = boost::filesystem::path());

}  // namespace PathHelper
