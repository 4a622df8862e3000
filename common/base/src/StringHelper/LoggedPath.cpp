/*
 * Shortens a long path for the log: each overload builds a table of the offsets where characters
 * begin, and Cut uses it to keep both ends whole and to count what it drops.
 */
#include "StringHelper/LoggedPath.h"

#include <vector>

namespace StringHelper {

namespace {

template <class Text>
Text Cut(const Text& path, const std::vector<std::size_t>& starts) {
    // `starts` holds the offset of every character, and the text's length last.
    const std::size_t characters = starts.size() - 1;
    if (characters <= LoggedPathHead + LoggedPathTail) return path;
    // Of 300 characters the first 96 stay, the tail starts at character 140, and the marker
    // reports 44.
    const std::size_t head = starts[LoggedPathHead];
    const std::size_t tail = starts[characters - LoggedPathTail];
    const std::string marker =
        "[... " + std::to_string(characters - LoggedPathHead - LoggedPathTail) + " characters cut ...]";
    Text cut = path.substr(0, head);
    cut.append(marker.begin(), marker.end());
    cut.append(path, tail, Text::npos);
    return cut;
}

}  // namespace

std::wstring LoggedPath(const std::wstring& path) {
    if (path.size() <= LoggedPathHead + LoggedPathTail) return path;
    std::vector<std::size_t> starts(path.size() + 1);
    for (std::size_t i = 0; i <= path.size(); ++i) starts[i] = i;
    return Cut(path, starts);
}

std::string LoggedPath(const std::string& path) {
    // A text never has more characters than bytes, so a path this short in bytes needs no table.
    if (path.size() <= LoggedPathHead + LoggedPathTail) return path;
    std::vector<std::size_t> starts;
    starts.reserve(path.size() + 1);
    for (std::size_t i = 0; i < path.size(); ++i)
        if ((static_cast<unsigned char>(path[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(path.size());
    return Cut(path, starts);
}

}  // namespace StringHelper
