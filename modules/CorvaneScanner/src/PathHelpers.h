#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace PathHelper {

// The form in which the scanner queues and compares scan and exclusion paths. Where the system was born it
// lifted the classic path-length limit with a prefix; Linux has no such limit, so the path stays as it is.
boost::filesystem::path LongPath(const boost::filesystem::path& path);

}  // namespace PathHelper

namespace FileSystemHelper {

// Whether the path's own entry is a symbolic link (looked at without following it). Never throws: a path that
// cannot be looked at is no link.
bool IsSymlink(const std::wstring& path);

}  // namespace FileSystemHelper
