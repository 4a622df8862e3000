#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

// How the scan pages write paths and times.
struct ScanTexts {
    // The path without a leading long-path prefix ("\\?\"); a prefix later in the path stays. Control characters
    // and the marks that turn or hide text (bidirectional overrides and isolates, zero-width characters) are shown
    // escaped, "\x0A" and "\u202E", so the name reads as what it is.
    static std::wstring ShownPath(const std::wstring& path);
    // A shown path cut to at most `characters` by leaving out its middle ("/home/user/…/deep/file.exe"): its start
    // (where it is) and its end (the file's name) are what a reader needs in a row.
    static std::wstring ShortPath(const std::wstring& shown, std::size_t characters = PathCharacters);
    static constexpr std::size_t PathCharacters = 80;
    // The date-time library's own duration text: total hours (two digits at least, no wrap at a day), minutes,
    // seconds, the fraction only when there is one, and "-" before a negative duration.
    static std::wstring Duration(const boost::posix_time::time_duration& duration);
    // A scan's or a clean's estimate rounded up to the next half minute, "Less than a minute" below one: never less
    // than the pace gives, and never a figure that reads as finished.
    static std::wstring Estimate(std::uint64_t seconds);
    // How long a scan ran, from its report's times, in whole seconds; "Less than a second" below one, so a scan
    // that took part of a second never reads as taking none.
    static std::wstring RunDuration(const boost::posix_time::time_duration& run);
    // When a file went into the quarantine (seconds since 1970, UTC) as a local date and time; empty for 0, the
    // store's "not known".
    static std::wstring QuarantineDate(std::int64_t seconds);
};

}  // namespace View
}  // namespace CorvaneDesktop
