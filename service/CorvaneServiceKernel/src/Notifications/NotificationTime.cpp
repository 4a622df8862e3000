/*
 * Converts between a moment and its text, in two directions that mirror each other: what the
 * writer produces for an ordinary moment the reader turns back into the same moment. The writer
 * also has words for the special values, which the reader refuses, so a caller must handle those
 * before reading.
 */
#include "Notifications/NotificationTime.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdio>
#include <stdexcept>

namespace CorvaneServiceKernel {
namespace Detail {

namespace {

// Does no bounds check: the caller must have made sure that offset + count lies within the text.
// Callers ask for at most six digits, so the int can't overflow.
int Digits(const std::wstring& text, std::size_t offset, std::size_t count) {
    int value = 0;
    for (std::size_t index = offset; index < offset + count; ++index) {
        if (text[index] < L'0' || text[index] > L'9') throw std::invalid_argument("the time text is not a time");
        value = value * 10 + (text[index] - L'0');
    }
    return value;
}

}  // namespace

std::wstring NotificationTimeText(const boost::posix_time::ptime& time) {
    // Special values have no calendar fields, so they must leave before date() and time_of_day()
    // are read.
    if (time.is_not_a_date_time()) return L"not-a-date-time";
    if (time.is_pos_infinity()) return L"+infinity";
    if (time.is_neg_infinity()) return L"-infinity";
    const boost::gregorian::date date = time.date();
    const boost::posix_time::time_duration day = time.time_of_day();
    const long long fraction = day.fractional_seconds();
    wchar_t text[40];
    std::swprintf(text, sizeof text / sizeof text[0], L"%04d%02d%02dT%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<int>(date.month()), static_cast<int>(date.day()), static_cast<int>(day.hours()),
                  static_cast<int>(day.minutes()), static_cast<int>(day.seconds()));
    std::wstring result(text);
    if (fraction != 0) {
        // The leading zeros carry the scale: 5000 microseconds become ".005000", while ".5000"
        // would read back as half a second.
        std::swprintf(text, sizeof text / sizeof text[0], L".%06lld", fraction);
        result += text;
    }
    return result;
}

boost::posix_time::ptime NotificationTimeFromText(const std::wstring& text) {
    // "not-a-date-time" is also 15 characters long; it is refused because its ninth character is a
    // small t.
    if (text.size() < 15 || text[8] != L'T') throw std::invalid_argument("the time text is not a time");
    // Impossible months and days, such as 20160231, are left to the date constructor, which
    // throws.
    const boost::gregorian::date date(Digits(text, 0, 4), Digits(text, 4, 2), Digits(text, 6, 2));
    const int hours = Digits(text, 9, 2), minutes = Digits(text, 11, 2), seconds = Digits(text, 13, 2);
    if (hours > 23 || minutes > 59 || seconds > 59) throw std::invalid_argument("the time text is not a time");
    long long micro = 0;
    if (text.size() > 15) {
        if (text[15] != L'.' || text.size() == 16) throw std::invalid_argument("the time text is not a time");
        const std::size_t digits = text.size() - 16;
        micro = Digits(text, 16, digits < 6 ? digits : 6);
        // Scales a short fraction up to microseconds: ".25" gives 25, then four rounds make
        // 250000.
        for (std::size_t scale = digits; scale < 6; ++scale) micro *= 10;
        // Digits past the sixth don't count towards the value but must still be digits.
        for (std::size_t index = 16; index < text.size(); ++index)
            if (text[index] < L'0' || text[index] > L'9') throw std::invalid_argument("the time text is not a time");
    }
    return boost::posix_time::ptime(date, boost::posix_time::hours(hours) + boost::posix_time::minutes(minutes) +
                                              boost::posix_time::seconds(seconds) +
                                              boost::posix_time::microseconds(micro));
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel
