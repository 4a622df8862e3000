#pragma once

#include <cstdint>
#include <string>

namespace MsiHelper {

// A four-part version, held so that read as one 64-bit number the major part is the highest 16 bits.
struct Version {
    std::uint16_t revision = 0;
    std::uint16_t build = 0;
    std::uint16_t minor = 0;
    std::uint16_t major = 0;

    std::uint64_t Value() const;
    bool operator==(const Version& other) const { return Value() == other.Value(); }
    bool operator!=(const Version& other) const { return Value() != other.Value(); }
    bool operator<(const Version& other) const { return Value() < other.Value(); }
    bool operator>(const Version& other) const { return Value() > other.Value(); }

    // "major.minor.build.revision" in decimal.
    static std::wstring ToString(const Version& version);
    // Reads four numbers separated by single characters ("11,12,945,9202" or "1.0.45.3"); a part that cannot
    // be read is 0, as are those after it.
    static Version FromString(const std::wstring& text);
};

}  // namespace MsiHelper
