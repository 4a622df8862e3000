#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

// Text conversion between the suite's wide strings and narrow text, and the time texts the service and the
// pages exchange. Narrow text in the "ANSI code page" is UTF-8 here. File names are bytes that need not be
// valid UTF-8, so the conversion is lossless: a byte that is not part of a valid UTF-8 sequence becomes the
// code point U+DC80-U+DCFF and goes back to the same byte, so every byte string survives ToWide then ToNarrow.
// Nothing here throws for bad input.
namespace StringHelper {

constexpr std::uint32_t CodePageAnsi = 0;
constexpr std::uint32_t CodePageUtf8 = 65001;
constexpr std::uint32_t CodePageUsAscii = 20127;

// Narrow text (UTF-8, any bytes) to wide text. Embedded null characters are kept.
std::wstring ToWide(const std::string& text);
// The same into a text the caller keeps, whose room it reuses (a path a file on a hot road).
void ToWide(const std::string& text, std::wstring& into);

// Wide text to narrow text of a code page: 0 and 65001 give UTF-8 (with the lossless mapping back to bytes);
// 20127 gives US-ASCII with '?' for every character outside it, as the system's default character; any other
// code page gives empty text, as a failed conversion does.
std::string ToNarrow(const std::wstring& text, std::uint32_t codePage = CodePageAnsi);

// Wide text to UTF-16, for the libraries whose texts are UTF-16: code points above U+FFFF become surrogate pairs,
// code points above U+10FFFF become U+FFFD. A lone surrogate is carried unchanged both ways: a file-name byte that
// is not valid UTF-8 travels as U+DC80-U+DCFF, and it must reach the library and come back as the same unit, or
// such a file could neither be scanned, quarantined nor named in a record.
std::u16string ToUtf16(const std::wstring& text);
void ToUtf16(const std::wstring& text, std::u16string& into);
// UTF-16 text up to its NUL to wide text: surrogate pairs become code points, lone surrogates stay. A null text is
// empty.
std::wstring FromUtf16(const char16_t* text);
// The same for a buffer of this many units: up to its first NUL, and at most its whole length when it holds none
// (a pair cut by the end is a lone surrogate).
std::wstring FromUtf16(const char16_t* buffer, std::size_t capacity);

// The number in decimal.
std::wstring IntToWide(std::int32_t value);

// Reads a UTC time text in any form the suite writes or sends: "YYYY-MM-DD HH:MM:SS[.f]" (optionally without
// the time of day, which then means midnight), ISO basic "YYYYMMDDTHHMMSS[.f]" and ISO extended
// "YYYY-MM-DDTHH:MM:SS[.f]". Anything else gives not-a-date-time.
boost::posix_time::ptime ParseTimeText(const std::string& text);

// The ISO basic form the service stores and sends: "YYYYMMDDTHHMMSS", with "." and six digits of
// microseconds only when the fraction is not zero. Not-a-date-time gives empty text.
std::string ToIsoBasicText(const boost::posix_time::ptime& time);

// The display text of a UTC moment in the user's time zone: whole seconds since 1970 as a signed 64-bit
// number written with boost::locale's date-and-time display and local time zone, so under a locale generated
// by boost::locale it reads as a local date and time and under a plain locale as the number of seconds.
// Empty text on failure or for not-a-date-time.
std::wstring LocalTimeText(const boost::posix_time::ptime& time);
// The same for a time text (any form ParseTimeText reads); empty or unreadable text gives empty text.
std::wstring LocalTimeText(const std::string& time);
std::wstring LocalTimeText(const std::wstring& time);

// The names the pages use for the two conversions above.
std::wstring TimeTextToUnixSeconds(const std::wstring& time);
std::wstring TimeToLocalDateTimeText(const boost::posix_time::ptime& time);

// As a file manager orders names: runs of digits by their number ("eicar-2" before "eicar-10"), the rest character
// by character; of two runs of one number, the one with fewer leading zeros first.
bool NaturalLess(const std::wstring& left, const std::wstring& right);

}  // namespace StringHelper
