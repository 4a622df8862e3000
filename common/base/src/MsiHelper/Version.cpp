#include "MsiHelper/Version.h"

#include <sstream>

namespace MsiHelper {

std::uint64_t Version::Value() const {
    return (static_cast<std::uint64_t>(major) << 48) | (static_cast<std::uint64_t>(minor) << 32) |
           (static_cast<std::uint64_t>(build) << 16) | revision;
}

std::wstring Version::ToString(const Version& version) {
    std::wostringstream text;
    text << version.major << L'.' << version.minor << L'.' << version.build << L'.' << version.revision;
    return text.str();
}

Version Version::FromString(const std::wstring& text) {
    Version version;
    std::wistringstream stream(text);
    std::uint16_t* parts[] = {&version.major, &version.minor, &version.build, &version.revision};
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) stream.get();  // one separator character, whatever it is
        unsigned long value = 0;
        if (!(stream >> value)) break;
        *parts[i] = static_cast<std::uint16_t>(value);
    }
    return version;
}

}  // namespace MsiHelper
