#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace PathHelper {

// The form in which the scanner queues and compares scan and exclusion paths. Where the system was born a
// prefix lifted the classic path-length limit. Linux has limits of its own, which no prefix lifts: a path handed
// to one system call holds at most PATH_MAX (4096) bytes and each name at most NAME_MAX (255). So the path stays
// as it is, and a path past those limits fails with ENAMETOOLONG like any other unreadable one.
boost::filesystem::path LongPath(const boost::filesystem::path& path);

}  // namespace PathHelper

namespace FileSystemHelper {

// Whether the path's own entry is a symbolic link (looked at without following it). Never throws: a path that
// cannot be looked at is no link.
bool IsSymlink(const std::wstring& path);

}  // namespace FileSystemHelper
