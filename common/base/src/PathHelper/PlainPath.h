#pragma once

#include <string>

namespace PathHelper {

// The path as it reads without its detours: repeated and trailing slashes, "." parts and every ".." with the part
// before it taken out ("/usr/bin/../bin/curl" is "/usr/bin/curl", "excl/../excl" is "excl"). Above the root is the
// root ("/.." is "/"); a relative path keeps the ".." it starts with, and one that leads back to where it began is
// ".". Lexical only: no link is followed and nothing is looked at, so what the stores keep and compare is what the
// user named, written one way. Empty stays empty.
std::string PlainPath(const std::string& path);
std::wstring PlainPath(const std::wstring& path);

}  // namespace PathHelper
