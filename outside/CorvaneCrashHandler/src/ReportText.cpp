/*
 * Formats text, numbers, names and times by hand into a fixed buffer and sends it out with plain
 * write calls, so that PostBug can use it inside a signal handler. The formatters all end in the
 * two-argument Append, which alone keeps the length within Capacity and the terminator in place.
 * WriteTo leaves the text where it is, so a reused object needs Clear first.
 */
#include "ReportText.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace CorvaneCrashHandler::Detail {

ReportText& ReportText::Append(const char* text) { return Append(text, std::strlen(text)); }

ReportText& ReportText::Append(const char* text, std::size_t length) {
    // Cannot wrap, as length_ never exceeds Capacity, and the buffer's extra byte holds the
    // terminator. At length 4090, appending 10 characters takes 5 and Full() turns true; text that
    // fits exactly also counts as full.
    const std::size_t room = Capacity - length_;
    const std::size_t taken = length < room ? length : room;
    std::memcpy(buffer_ + length_, text, taken);
    length_ += taken;
    buffer_[length_] = '\0';
    return *this;
}

ReportText& ReportText::AppendDecimal(std::uint64_t value, int minimumDigits) {
    char digits[24];
    int count = 0;
    // Digits come out lowest first and are reversed below. The do loop makes 0 print as "0", and
    // 20 digits hold the largest 64-bit value. 7 with minimumDigits 2 gives '7', '0', then "07".
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 20);
    while (count < minimumDigits && count < 20) digits[count++] = '0';
    char reversed[24];
    for (int i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
    return Append(reversed, static_cast<std::size_t>(count));
}

ReportText& ReportText::AppendSignedDecimal(std::int64_t value) {
    if (value < 0) {
        Append("-", 1);
        // Negating the lowest int64 would overflow, so one is added before and after: -5 becomes
        // 4, then 5.
        return AppendDecimal(static_cast<std::uint64_t>(-(value + 1)) + 1);
    }
    return AppendDecimal(static_cast<std::uint64_t>(value));
}

ReportText& ReportText::AppendHexadecimal(std::uintptr_t value) {
    static const char digits[] = "0123456789abcdef";
    char text[2 + 2 * sizeof value];
    std::size_t length = 0;
    text[length++] = '0';
    text[length++] = 'x';
    bool started = false;
    for (int shift = static_cast<int>(8 * sizeof value) - 4; shift >= 0; shift -= 4) {
        const unsigned digit = static_cast<unsigned>((value >> shift) & 0xF);
        // Skips leading zeros but keeps the last digit, so 0 prints as "0x0" and 31 as "0x1f".
        if (digit != 0 || started || shift == 0) {
            text[length++] = digits[digit];
            started = true;
        }
    }
    return Append(text, length);
}

ReportText& ReportText::AppendFileNamePart(const std::wstring& text) {
    for (const wchar_t character : text) {
        const std::uint32_t code = static_cast<std::uint32_t>(character);
        char encoded[4];
        std::size_t length = 0;
        // Surrogates and codes above 0x10FFFF have no UTF-8 form, so they become '_' too; a
        // negative wchar_t lands there through the unsigned cast.
        if (code < 0x20 || code == '/' || code == 0x7F || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) {
            encoded[length++] = '_';
        } else if (code < 0x80) {
            encoded[length++] = static_cast<char>(code);
        } else if (code < 0x800) {
            // For example, 0xE9 becomes the bytes 0xC3 0xA9.
            encoded[length++] = static_cast<char>(0xC0 | (code >> 6));
            encoded[length++] = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            encoded[length++] = static_cast<char>(0xE0 | (code >> 12));
            encoded[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            encoded[length++] = static_cast<char>(0xF0 | (code >> 18));
            encoded[length++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | (code & 0x3F));
        }
        Append(encoded, length);
    }
    return *this;
}

ReportText& ReportText::AppendTime(std::int64_t secondsSince1970) {
    // The civil date of a day count (the proleptic Gregorian calendar), by arithmetic alone: the library's
    // time conversions are not safe in a signal handler.
    std::int64_t days = secondsSince1970 / 86400;
    std::int64_t seconds = secondsSince1970 % 86400;
    // Division truncates towards zero, so times before 1970 are moved back a day: -1 becomes day
    // -1, second 86399, which is 23:59:59.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Counts days from 1 March of year 0, so that a leap day falls at the end of its year.
    days += 719468;
    // An era is 400 years, 146097 days; the subtraction makes the division round down for negative
    // days.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0. Day 0 of 1970 has dayOfYear 306, which gives monthIndex 10,
    // day 1, month 1.
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February belong to the March-based year before: 369 + 4 * 400 + 1 is 1970.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    AppendDecimal(static_cast<std::uint64_t>(year), 4);
    AppendDecimal(static_cast<std::uint64_t>(month), 2);
    AppendDecimal(static_cast<std::uint64_t>(day), 2);
    Append("T", 1);
    AppendDecimal(static_cast<std::uint64_t>(seconds / 3600), 2);
    AppendDecimal(static_cast<std::uint64_t>(seconds / 60 % 60), 2);
    return AppendDecimal(static_cast<std::uint64_t>(seconds % 60), 2);
}

void ReportText::Clear() {
    length_ = 0;
    buffer_[0] = '\0';
}

bool ReportText::WriteTo(int descriptor) const {
    std::size_t written = 0;
    while (written < length_) {
        // A write may take only part of the text, so the loop goes on from there. Interrupted
        // calls are retried; another error or a zero result returns false, with the part already
        // written left in place.
        const ssize_t done = ::write(descriptor, buffer_ + written, length_ - written);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        written += static_cast<std::size_t>(done);
    }
    return true;
}

}  // namespace CorvaneCrashHandler::Detail
