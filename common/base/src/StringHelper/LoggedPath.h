#pragma once

#include <cstddef>
#include <string>

namespace StringHelper {

// A path as a log line shows it: at most LoggedPathHead characters of its start and LoggedPathTail of its end (the
// file's name and the folders just above it), with what lies between told by its length:
// "/home/u/aaaa[... 3609 characters cut ...]aaaa/file.com". A path a user chose can be as long as the system
// allows, and a line each for thousands of them would cost the log far more than what they tell. A shorter path
// stays as it is. The narrow form counts characters of UTF-8 and never cuts one in two.
constexpr std::size_t LoggedPathHead = 96;
constexpr std::size_t LoggedPathTail = 160;
std::wstring LoggedPath(const std::wstring& path);
std::string LoggedPath(const std::string& path);

}  // namespace StringHelper
