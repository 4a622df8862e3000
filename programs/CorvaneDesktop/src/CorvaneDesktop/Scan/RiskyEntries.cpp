/*
 * Sorts a folder by what excluding it would cover and gives the words for refusing an extension or
 * an exclusion. The one-argument WhatExcluding gathers this process's mount table and the resolved
 * path, then leaves the comparison to the two-argument one, which works on the texts it is handed.
 * ExtensionRefusal returns untranslated English for its caller to translate, while AddRefusalText
 * translates its own.
 */
#include "CorvaneDesktop/Scan/RiskyEntries.h"

#include "CorvaneDesktop/Shell/Translation.h"
#include "PathHelper/PlainPath.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace CorvaneDesktop {
namespace RiskyEntries {

namespace {

// The mount table writes blanks, tabs, new lines and backslashes in its paths as three octal digits.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash: "\040" at i = 0 has size 4, 3 < 4 holds, and
        // it becomes character 32, a blank. A shorter or non-octal run is kept as written.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                text += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

}  // namespace

Excluded WhatExcluding(const std::string& path, const std::string& mountInfo) {
    if (path.empty() || path[0] != '/') return Excluded::Folder;
    const std::string folder = PathHelper::PlainPath(path);
    if (folder == "/") return Excluded::WholeSystem;
    std::istringstream lines(mountInfo);
    for (std::string line; std::getline(lines, line);) {
        // mount id, parent id, major:minor, root, mount point, ...
        std::istringstream fields(line);
        std::string field;
        // Skips four fields, so the next read yields the mount point: "/mnt" in "36 35 98:0 / /mnt
        // rw". On a shorter line the stream has failed by then and the line is passed over.
        for (int skipped = 0; skipped < 4 && fields >> field; ++skipped) {
        }
        // Unescaping has to follow the split, since a decoded blank would cut the path in two.
        if (fields >> field && PathHelper::PlainPath(Unescaped(field)) == folder) return Excluded::WholeFileSystem;
    }
    return Excluded::Folder;
}

Excluded WhatExcluding(const std::string& path) {
    std::ifstream file("/proc/self/mountinfo");
    const std::string table((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A relative path leaves here, before it could be resolved against this process's current
    // directory.
    if (path.empty() || path[0] != '/') return Excluded::Folder;
    // The folder the service will exclude is the one the path leads to: "/usr/.." or a link to "/" is "/". What
    // does not exist is judged as written, its existing part resolved.
    std::error_code failed;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, failed);
    return WhatExcluding(failed ? path : resolved.string(), table);
}

std::optional<const char*> ExtensionRefusal(const std::wstring& extension) {
    // Just one dot goes: ".gz" is judged as "gz", "." as empty, and "..gz" keeps a dot that is
    // refused below.
    const std::wstring text = !extension.empty() && extension[0] == L'.' ? extension.substr(1) : extension;
    if (text.empty()) return "Type the extension, such as \"exe\".";
    if (text.size() > LongestExtension) return "An extension is at most 32 characters long.";
    if (text.find_first_of(L"/\\") != std::wstring::npos)
        return "An extension is the end of a file name: it holds no \"/\" or \"\\\".";
    if (text.find_first_of(L"*?[]") != std::wstring::npos)
        return "The exclusion list takes the extension itself, without wildcards such as \"*\" or \"?\".";
    if (text.find(L'.') != std::wstring::npos)
        return "Only what follows a file name's last dot counts: type the extension without dots, such as \"gz\".";
    for (const wchar_t c : text)
        if (c < 0x20 || c == 0x7f) return "An extension holds no control characters.";
    return std::nullopt;
}

std::wstring AddRefusalText() {
    return Presenter::Translate(
        "Only an administrator of this computer can exclude files from scanning: an exclusion applies to every user.");
}

}  // namespace RiskyEntries
}  // namespace CorvaneDesktop
