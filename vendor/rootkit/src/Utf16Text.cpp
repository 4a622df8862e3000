#include "Utf16Text.h"

#include "StringHelper/StringHelper.h"

namespace RootkitScanner {

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// Only the pairing of surrogates is done here; which code points stand for raw bytes is StringHelper's rule,
// so the scanner reads and writes file names exactly as the rest of the suite does.
std::string ToBytes(const std::u16string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            wide += static_cast<wchar_t>(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                         (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            wide += static_cast<wchar_t>(unit);
        }
    }
    return StringHelper::ToNarrow(wide);
}

std::string ToBytes(const char16_t* text) { return text ? ToBytes(std::u16string(text)) : std::string(); }

std::u16string ToUtf16(const std::string& bytes) {
    const std::wstring wide = StringHelper::ToWide(bytes);
    std::u16string text;
    text.reserve(wide.size());
    for (const wchar_t character : wide) {
        const auto code = static_cast<char32_t>(character);
        if (code < 0x10000) {
            text += static_cast<char16_t>(code);
        } else {
            text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return text;
}

}  // namespace RootkitScanner
