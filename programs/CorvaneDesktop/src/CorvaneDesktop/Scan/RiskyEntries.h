#pragma once

#include <optional>
#include <string>

namespace CorvaneDesktop {

// What the exclusion pages question or refuse before an entry reaches the service: entries that would silently turn
// scanning off, or that the ignore list could never match.
namespace RiskyEntries {

// What excluding a folder turns off: nothing more than the folder, the whole system ("/"), or a whole file system
// (the folder is a mount point).
enum class Excluded { Folder, WholeSystem, WholeFileSystem };

// The path as the folder prompt gives it, against the mount table in the form of /proc/self/mountinfo.
Excluded WhatExcluding(const std::string& path, const std::string& mountInfo);
// Against this process's own mount table (none read, a folder), on the path as links and ".." resolve it.
Excluded WhatExcluding(const std::string& path);

// Why the ignore list would never match this extension (English, for Translate), or nothing when it would. The list
// compares a file name's ending after its last dot, letter case aside, without wildcards; one leading dot is
// dropped.
std::optional<const char*> ExtensionRefusal(const std::wstring& extension);

// The longest extension taken.
constexpr std::size_t LongestExtension = 32;

// What a user outside the administrators' group is told when the service refuses an exclusion, translated: an
// exclusion turns scanning off for every user.
std::wstring AddRefusalText();

}  // namespace RiskyEntries
}  // namespace CorvaneDesktop
