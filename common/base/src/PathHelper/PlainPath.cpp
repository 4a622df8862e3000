#include "PathHelper/PlainPath.h"

#include <vector>

namespace PathHelper {

namespace {

template <class Text>
Text Plain(const Text& path) {
    using Char = typename Text::value_type;
    const Char slash = '/';
    const Text dot(1, Char('.'));
    const Text dots(2, Char('.'));
    if (path.empty()) return path;
    const bool absolute = path[0] == slash;
    std::vector<Text> parts;
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t to = path.find(slash, from);
        if (to == Text::npos) to = path.size();
        const Text part = path.substr(from, to - from);
        from = to + 1;
        if (part.empty() || part == dot) continue;
        if (part != dots) {
            parts.push_back(part);
        } else if (!parts.empty() && parts.back() != dots) {
            parts.pop_back();
        } else if (!absolute) {
            parts.push_back(part);
        }
    }
    Text plain;
    for (const Text& part : parts) {
        if (!plain.empty() || absolute) plain += slash;
        plain += part;
    }
    if (plain.empty()) return absolute ? Text(1, slash) : dot;
    return plain;
}

}  // namespace

std::string PlainPath(const std::string& path) { return Plain(path); }
std::wstring PlainPath(const std::wstring& path) { return Plain(path); }

}  // namespace PathHelper
