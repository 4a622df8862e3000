/*
 * Converts text between UTF-16 and UTF-8 bytes, one code point at a time and with no state kept
 * between calls. FromUtf8 measures the sequence at its position with ValidSequenceLength, decodes
 * it and appends one or two units; a byte that starts no valid sequence is carried as one low
 * surrogate. ToUtf8 joins surrogate pairs first and passes each code point to AppendUtf8, which
 * turns those carriers back into bytes. Both directions must agree on the escape range.
 */
#include "Utf16Text.h"

namespace ScanEngine {

namespace {

constexpr char32_t EscapeBase = 0xDC00;  // an undecodable byte b (>= 0x80) travels as EscapeBase + b
constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there are not one (the same rule as the
// suite's wide-text conversion, so both directions agree on every byte string).
std::size_t ValidSequenceLength(const std::string& text, std::size_t i) {
    // Requires i < text.size(), because the lead byte is read before any length test. The later
    // reads are guarded by `left`, so a sequence cut off by the end of the text counts as invalid.
    const std::size_t left = text.size() - i;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && IsContinuation(at(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !IsContinuation(at(1)) || !IsContinuation(at(2))) return 0;
        if (lead == 0xE0 && at(1) < 0xA0) return 0;  // overlong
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

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
        // Must be tested before the general surrogate branch, which would replace the escape with
        // U+FFFD. Example: 0xDCE9 - 0xDC00 = 0xE9, written as one raw byte.
        out += static_cast<char>(c - EscapeBase);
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

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // Example: U+1F600 leaves 0xF600; its upper ten bits are 0x3D and its lower ten 0x200,
        // giving the pair D83D DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string ToUtf8(const std::u16string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A pair is joined before its low half can be taken for an escaped byte: in D83D DC80 the
        // second unit belongs to the pair.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(result, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(result, unit);
        }
    }
    return result;
}

std::string ToUtf8(const char16_t* text) { return text ? ToUtf8(std::u16string(text)) : std::string(); }

std::u16string FromUtf8(const std::string& text) {
    std::u16string result;
    // Enough for any input: no sequence yields more units than it has bytes (four bytes give two
    // units, an invalid byte gives one).
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = ValidSequenceLength(text, i);
        // The step through unsigned char prevents sign extension where char is signed; 0xE9 would
        // otherwise become 0xFFFFFFE9.
        const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
        switch (length) {
            case 1:
                AppendUtf16(result, byte(0));
                break;
            case 2:
                AppendUtf16(result, ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F));
                break;
            case 3:
                AppendUtf16(result, ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
                break;
            case 4:
                AppendUtf16(result, ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                                        (byte(3) & 0x3F));
                break;
            default:
                result += static_cast<char16_t>(EscapeBase + byte(0));
                break;
        }
        // An invalid lead consumes just itself, so decoding resumes at the next byte: E2 82 41
        // becomes DCE2 DC82 0041.
        i += length == 0 ? 1 : length;
    }
    return result;
}

std::u16string CopyText(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace ScanEngine
