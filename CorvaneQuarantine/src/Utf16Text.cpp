/*
 * Converts NUL-terminated UTF-16 to and from the suite's wide strings and paths. Paths pass
 * through wide text in both directions, which keeps the surrogate handling in one pair of
 * functions.
 */
#include "Utf16Text.h"

#include "StringHelper/StringHelper.h"

namespace CorvaneQuarantine {
namespace Detail {

std::u16string ToUtf16(const std::wstring& text) {
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t character : text) {
        const auto code = static_cast<char32_t>(character);
        if (code < 0x10000) {
            units += static_cast<char16_t>(code);
        } else if (code <= 0x10FFFF) {
            // U+10FFFF, the highest code point, less 0x10000 is 0xFFFFF: both ten-bit halves are
            // 0x3FF, giving 0xDBFF and 0xDFFF.
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += u'\xFFFD';
        }
    }
    return units;
}

std::u16string ToUtf16(const boost::filesystem::path& path) { return ToUtf16(ToWide(path)); }

std::wstring ToWide(const char16_t* text) {
    std::wstring wide;
    if (!text) return wide;
    for (const char16_t* unit = text; *unit; ++unit) {
        const char16_t first = *unit;
        // Reading unit[1] stays within the text because *unit is not NUL: at the end it is the
        // terminator, which fails the range test, so a final high surrogate is appended alone.
        if (first >= 0xD800 && first <= 0xDBFF && unit[1] >= 0xDC00 && unit[1] <= 0xDFFF) {
            const char16_t second = *++unit;
            // For 0xD800 0xDF48 the sum is 0x10000 + 0 + 0x348, which is U+10348.
            wide += static_cast<wchar_t>(0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) +
                                         (static_cast<char32_t>(second) - 0xDC00));
        } else {
            wide += static_cast<wchar_t>(first);
        }
    }
    return wide;
}

boost::filesystem::path ToPath(const std::wstring& text) {
    return boost::filesystem::path(StringHelper::ToNarrow(text));
}

std::wstring ToWide(const boost::filesystem::path& path) { return StringHelper::ToWide(path.string()); }

}  // namespace Detail
}  // namespace CorvaneQuarantine
