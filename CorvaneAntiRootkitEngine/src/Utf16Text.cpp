/*
 * Converts text between the suite's wide strings and UTF-16 units, and turns wide text into a
 * path. ToWide reads a buffer of known capacity, so that buffer need not hold a terminator.
 */
#include "Utf16Text.h"

#include "StringHelper/StringHelper.h"

namespace CorvaneAntiRootkitEngine {
namespace Detail {

std::u16string ToUtf16(const std::wstring& text) {
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t character : text) {
        const auto code = static_cast<char32_t>(character);
        if (code < 0x10000) {
            units += static_cast<char16_t>(code);
        } else if (code <= 0x10FFFF) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower ten,
            // 0x200, give 0xDE00.
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            // No surrogate pair can express a value above 0x10FFFF, so U+FFFD takes its place.
            units += u'\xFFFD';
        }
    }
    return units;
}

std::wstring ToWide(const char16_t* buffer, std::size_t capacity) {
    std::wstring wide;
    if (!buffer) return wide;
    for (std::size_t index = 0; index < capacity && buffer[index] != u'\0'; ++index) {
        const char16_t first = buffer[index];
        // The index + 1 test keeps the look-ahead inside the buffer; a high surrogate in the last
        // slot is appended alone.
        if (first >= 0xD800 && first <= 0xDBFF && index + 1 < capacity && buffer[index + 1] >= 0xDC00 &&
            buffer[index + 1] <= 0xDFFF) {
            const char16_t second = buffer[++index];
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

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
