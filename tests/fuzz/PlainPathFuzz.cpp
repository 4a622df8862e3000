// The stores' reading of a path a user's request names (an exclusion, a scan path, a firewall rule's program): the
// path without its detours, in bytes and as the wide text the stores keep. Whatever the bytes, the plain path holds
// no empty, "." or inner ".." part, is no longer than the path (but for "." of a relative path that led nowhere),
// reads plain again as itself, and the wide form is the narrow one's.

#include "PathHelper/PlainPath.h"
#include "StringHelper/StringHelper.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(const std::string& path) {
    const std::string plain = PathHelper::PlainPath(path);
    if (path.empty() != plain.empty()) std::abort();
    if (plain.empty()) return;
    if (plain.size() > path.size() && plain != ".") std::abort();
    if ((path[0] == '/') != (plain[0] == '/')) std::abort();
    if (PathHelper::PlainPath(plain) != plain) std::abort();
    if (plain != "/" && plain != "." && plain.back() == '/') std::abort();
    bool named = false;
    for (std::size_t from = plain[0] == '/' ? 1 : 0; from <= plain.size() && plain != "/" && plain != ".";) {
        std::size_t to = plain.find('/', from);
        if (to == std::string::npos) to = plain.size();
        const std::string part = plain.substr(from, to - from);
        if (part.empty() || part == ".") std::abort();
        // A ".." only ahead of every name, and never above the root.
        if (part == "..") {
            if (named || plain[0] == '/') std::abort();
        } else {
            named = true;
        }
        from = to + 1;
    }
    if (PathHelper::PlainPath(StringHelper::ToWide(path)) != StringHelper::ToWide(plain)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
