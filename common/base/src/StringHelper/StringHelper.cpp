/*
 * Converts between UTF-8 bytes, wide text and UTF-16, turns UTC time texts into display text, and
 * orders names. ToWide asks ValidSequenceLength at each position whether to decode or to escape a
 * byte, and ToNarrow undoes both through AppendUtf8, so the two sides must agree on the escape
 * range. The time functions meet in ptime: texts are parsed into it first, and its special values
 * end as empty text.
 */
#include "StringHelper/StringHelper.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/locale/formatting.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace StringHelper {

namespace {

constexpr char32_t EscapeBase = 0xDC00;  // undecodable byte b becomes EscapeBase + b (b >= 0x80)
constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence starting at text[i], or 0 when the bytes there are not one.
std::size_t ValidSequenceLength(const std::string& text, std::size_t i) {
    const std::size_t left = text.size() - i;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they are not accepted as lead
    // bytes.
    if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && IsContinuation(at(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The remaining length is tested first, so at() does not read past a sequence cut off by
        // the end of the text.
        if (left < 3 || !IsContinuation(at(1)) || !IsContinuation(at(2))) return 0;
        if (lead == 0xE0 && at(1) < 0xA0) return 0;  // overlong
        // This also keeps the escapes reversible: the bytes ED B2 80 would decode to U+DC80 and
        // come back as the single byte 80; refused here, they become three escapes and come back
        // as three bytes.
        if (lead == 0xED && at(1) > 0x9F) return 0;  // surrogate code points are not UTF-8
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !IsContinuation(at(1)) || !IsContinuation(at(2)) || !IsContinuation(at(3))) return 0;
        if (lead == 0xF0 && at(1) < 0x90) return 0;  // overlong
        if (lead == 0xF4 && at(1) > 0x8F) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

// Writes one code point. The escape range lies inside the surrogate range, so it must be tested
// first: U+DCE9 gives the byte E9, while U+D800 gives the three bytes of U+FFFD.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
        out += static_cast<char>(c - EscapeBase);  // an escaped byte goes back as itself
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        AppendUtf8(out, Replacement);
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Empty text is not a number. The cast is needed because isdigit is undefined for negative char
// values.
bool AllDigits(const std::string& text) {
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !text.empty();
}

}  // namespace

std::wstring ToWide(const std::string& text) {
    std::wstring result;
    ToWide(text, result);
    return result;
}

void ToWide(const std::string& text, std::wstring& result) {
    result.clear();
    // Each step uses at least one byte and adds one character, so this room is enough.
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = ValidSequenceLength(text, i);
        const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
        switch (length) {
            case 1:
                result += static_cast<wchar_t>(byte(0));
                break;
            case 2:
                // The lead gives the high bits and each continuation byte six more: C3 A9 is (3 <<
                // 6) | 0x29, which is U+00E9.
                result += static_cast<wchar_t>(((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F));
                break;
            case 3:
                result += static_cast<wchar_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
                break;
            case 4:
                result += static_cast<wchar_t>(((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                                               ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F));
                break;
            default:
                result += static_cast<wchar_t>(EscapeBase + byte(0));
                break;
        }
        // After an escape only one byte is passed, so valid text right behind it is still decoded:
        // C3 41 gives U+DCC3 and then 'A'.
        i += length == 0 ? 1 : length;
    }
}

std::string ToNarrow(const std::wstring& text, std::uint32_t codePage) {
    std::string result;
    if (codePage == CodePageAnsi || codePage == CodePageUtf8) {
        result.reserve(text.size());
        for (wchar_t c : text) AppendUtf8(result, static_cast<char32_t>(c));
    } else if (codePage == CodePageUsAscii) {
        result.reserve(text.size());
        // Compared as unsigned, so a negative wchar_t also becomes '?'.
        for (wchar_t c : text) result += static_cast<char32_t>(c) < 0x80 ? static_cast<char>(c) : '?';
    }
    return result;
}

std::u16string ToUtf16(const std::wstring& text) {
    std::u16string units;
    ToUtf16(text, units);
    return units;
}

void ToUtf16(const std::wstring& text, std::u16string& units) {
    units.clear();
    units.reserve(text.size());
    for (const wchar_t character : text) {
        const auto code = static_cast<char32_t>(character);
        if (code < 0x10000) {
            units += static_cast<char16_t>(code);
        } else if (code <= 0x10FFFF) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its lower ten bits
            // 0x200 give DE00.
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(Replacement);
        }
    }
}

std::wstring FromUtf16(const char16_t* text) {
    return text ? FromUtf16(text, std::char_traits<char16_t>::length(text)) : std::wstring();
}

std::wstring FromUtf16(const char16_t* buffer, std::size_t capacity) {
    std::wstring wide;
    if (!buffer) return wide;
    for (std::size_t index = 0; index < capacity && buffer[index] != u'\0'; ++index) {
        const char16_t first = buffer[index];
        // The capacity is tested before the next unit is read. A NUL is no low surrogate, so a
        // high one just before it stays alone.
        if (first >= 0xD800 && first <= 0xDBFF && index + 1 < capacity && buffer[index + 1] >= 0xDC00 &&
            buffer[index + 1] <= 0xDFFF) {
            // Takes the second unit here, so the loop's own step moves past the whole pair.
            const char16_t second = buffer[++index];
            wide += static_cast<wchar_t>(0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) +
                                         (static_cast<char32_t>(second) - 0xDC00));
        } else {
            wide += static_cast<wchar_t>(first);
        }
    }
    return wide;
}

std::wstring IntToWide(std::int32_t value) { return std::to_wstring(value); }

boost::posix_time::ptime ParseTimeText(const std::string& text) {
    using namespace boost::posix_time;
    try {
        if (text.empty()) return ptime();
        const std::size_t t = text.find('T');
        // The 'T' is looked for first, then a hyphen in the date part tells the extended form from
        // the basic one.
        if (t != std::string::npos) {
            const std::string date = text.substr(0, t);
            return date.find('-') != std::string::npos ? from_iso_extended_string(text) : from_iso_string(text);
        }
        if (text.find(' ') != std::string::npos) return time_from_string(text);
        // Eight bare digits, such as "20240229", need the parser for dates without separators.
        if (text.size() == 8 && AllDigits(text)) return ptime(boost::gregorian::from_undelimited_string(text));
        return ptime(boost::gregorian::from_simple_string(text));
    } catch (const std::exception&) {
        // The boost parsers throw on text they cannot read; callers see only the special value.
        return ptime();
    }
}

std::string ToIsoBasicText(const boost::posix_time::ptime& time) {
    if (time.is_special()) return std::string();
    return boost::posix_time::to_iso_string(time);
}

std::wstring LocalTimeText(const boost::posix_time::ptime& time) {
    try {
        if (time.is_special()) return std::wstring();
        const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
        // 64 bits: a 32-bit count wraps after January 2038 and shows a date in 1901.
        const auto seconds = static_cast<std::int64_t>((time - epoch).total_microseconds() / 1000000);
        std::wostringstream stream;
        // These manipulators only set how boost::locale formats the number that follows. The
        // stream takes the global locale as it is when the stream is made.
        stream << boost::locale::as::datetime << boost::locale::as::local_time << seconds;
        return stream.str();
    } catch (const std::exception&) {
        return std::wstring();
    }
}

std::wstring LocalTimeText(const std::string& time) {
    if (time.empty()) return std::wstring();
    return LocalTimeText(ParseTimeText(time));
}

std::wstring LocalTimeText(const std::wstring& time) { return LocalTimeText(ToNarrow(time)); }

std::wstring TimeTextToUnixSeconds(const std::wstring& time) { return LocalTimeText(time); }

std::wstring TimeToLocalDateTimeText(const boost::posix_time::ptime& time) { return LocalTimeText(time); }

namespace {
bool IsDecimalDigit(wchar_t character) { return character >= L'0' && character <= L'9'; }
}  // namespace

bool NaturalLess(const std::wstring& left, const std::wstring& right) {
    // A report's rows share long folder names, and a page of rows is sorted anew on every read: their equal start
    // decides nothing, but a number that runs through the first difference is compared whole, from its first digit.
    std::size_t i = static_cast<std::size_t>(std::mismatch(left.begin(), left.end(), right.begin(), right.end()).first -
                                             left.begin());
    while (i > 0 && IsDecimalDigit(left[i - 1])) --i;
    // All before i is equal in both texts, so one start serves both. "a12" and "a13" differ at
    // index 2, but the comparison starts at 1 to see 12 and 13 whole.
    std::size_t j = i;
    while (i < left.size() && j < right.size()) {
        if (!IsDecimalDigit(left[i]) || !IsDecimalDigit(right[j])) {
            // A digit facing a non-digit also ends here, decided by character code.
            if (left[i] != right[j]) return left[i] < right[j];
            ++i;
            ++j;
            continue;
        }
        std::size_t leftEnd = i;
        std::size_t rightEnd = j;
        while (leftEnd < left.size() && IsDecimalDigit(left[leftEnd])) ++leftEnd;
        while (rightEnd < right.size() && IsDecimalDigit(right[rightEnd])) ++rightEnd;
        // Zeros are skipped up to the last digit, which stays, so "000" counts as the one-digit
        // number 0.
        std::size_t leftStart = i;
        std::size_t rightStart = j;
        while (leftStart + 1 < leftEnd && left[leftStart] == L'0') ++leftStart;
        while (rightStart + 1 < rightEnd && right[rightStart] == L'0') ++rightStart;
        // Without its leading zeros, the longer number is the larger; of two as long, the first digit that differs.
        if (leftEnd - leftStart != rightEnd - rightStart) return leftEnd - leftStart < rightEnd - rightStart;
        // Runs of equal length order as text just as they do as numbers, so no conversion can
        // overflow.
        const int order = left.compare(leftStart, leftEnd - leftStart, right, rightStart, rightEnd - rightStart);
        if (order != 0) return order < 0;
        // Leading zeros decide at once, before the rest is looked at: "a1z" comes before "a01b".
        if (leftEnd - i != rightEnd - j) return leftEnd - i < rightEnd - j;
        i = leftEnd;
        j = rightEnd;
    }
    // One text is used up: the shorter goes first, and equal texts give false, as a sort's
    // comparison must.
    return left.size() - i < right.size() - j;
}

}  // namespace StringHelper
