#include "CorvaneDesktop/Scan/ScanTexts.h"

#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/conversion.hpp>
#include <boost/date_time/posix_time/posix_time_io.hpp>

#include <cstdio>
#include <ctime>
#include <sstream>

namespace CorvaneDesktop {
namespace View {

namespace {

// The service's paths may carry the long-path prefix; the user is shown the path without it.
const std::wstring LongPathPrefix = L"\\\\?\\";

}  // namespace

namespace {

// Characters a file name may hold that would not read as themselves: control characters, and the marks that turn
// the direction of the text or hide in it (a right-to-left override makes "gnp.exe" read "exe.png").
bool Invisible(wchar_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || (c >= 0x200b && c <= 0x200f) ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x2069) || c == 0xfeff;
}

}  // namespace

std::wstring ScanTexts::ShownPath(const std::wstring& path) {
    const std::size_t from = path.compare(0, LongPathPrefix.size(), LongPathPrefix) == 0 ? LongPathPrefix.size() : 0;
    std::wstring shown;
    shown.reserve(path.size() - from);
    for (std::size_t i = from; i < path.size(); ++i) {
        const wchar_t c = path[i];
        if (!Invisible(c)) {
            shown += c;
            continue;
        }
        wchar_t escaped[12];
        std::swprintf(escaped, 12, c < 0x80 ? L"\\x%02X" : L"\\u%04X", static_cast<unsigned>(c));
        shown += escaped;
    }
    return shown;
}

std::wstring ScanTexts::Duration(const boost::posix_time::time_duration& duration) {
    std::wostringstream text;
    text << duration;
    return text.str();
}

std::wstring ScanTexts::Estimate(std::uint64_t seconds) {
    std::uint64_t minutes = seconds / 60;
    if (minutes == 0) minutes = 1;
    return Duration(boost::posix_time::minutes(static_cast<long>(minutes)));
}

std::wstring ScanTexts::QuarantineDate(std::int64_t seconds) {
    if (seconds == 0) return std::wstring();
    return StringHelper::LocalTimeText(boost::posix_time::from_time_t(static_cast<std::time_t>(seconds)));
}

}  // namespace View
}  // namespace CorvaneDesktop
