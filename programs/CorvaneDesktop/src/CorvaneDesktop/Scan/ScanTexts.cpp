#include "CorvaneDesktop/Scan/ScanTexts.h"

#include "CorvaneDesktop/Shell/PageElement.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/conversion.hpp>
#include <boost/date_time/posix_time/posix_time_io.hpp>

#include <ctime>
#include <sstream>

namespace CorvaneDesktop {
namespace View {

namespace {

// The service's paths may carry the long-path prefix; the user is shown the path without it.
const std::wstring LongPathPrefix = L"\\\\?\\";

}  // namespace

std::wstring ScanTexts::ShownPath(const std::wstring& path) {
    const std::size_t from = path.compare(0, LongPathPrefix.size(), LongPathPrefix) == 0 ? LongPathPrefix.size() : 0;
    return ShownText(path.substr(from));
}

std::wstring ScanTexts::Duration(const boost::posix_time::time_duration& duration) {
    std::wostringstream text;
    text << duration;
    return text.str();
}

std::wstring ScanTexts::ShortPath(const std::wstring& shown, std::size_t characters) {
    if (shown.size() <= characters || characters < 3) return shown;
    // The end keeps the name whole when it fits in half of what is shown.
    const std::size_t room = characters - 1;
    std::size_t tail = room / 2;
    const std::size_t slash = shown.find_last_of(L'/');
    if (slash != std::wstring::npos && shown.size() - slash <= room / 2 + room / 4) tail = shown.size() - slash;
    const std::size_t head = room - tail;
    return shown.substr(0, head) + L"\u2026" + shown.substr(shown.size() - tail);
}

std::wstring ScanTexts::Estimate(std::uint64_t seconds) {
    if (seconds < 60) return Presenter::Translate("Less than a minute");
    // Up to the next half minute: a figure below what the pace gives promises an end that comes later.
    const std::uint64_t halves = (seconds + 29) / 30;
    return Duration(boost::posix_time::seconds(static_cast<long>(halves * 30)));
}

std::wstring ScanTexts::RunDuration(const boost::posix_time::time_duration& run) {
    // Whole seconds: the fraction is dropped, not rounded; a negative difference (a clock set back) keeps its sign.
    if (!run.is_negative() && run < boost::posix_time::seconds(1)) return Presenter::Translate("Less than a second");
    return Duration(boost::posix_time::time_duration(run.hours(), run.minutes(), run.seconds()));
}

std::wstring ScanTexts::QuarantineDate(std::int64_t seconds) {
    if (seconds == 0) return std::wstring();
    return StringHelper::LocalTimeText(boost::posix_time::from_time_t(static_cast<std::time_t>(seconds)));
}

}  // namespace View
}  // namespace CorvaneDesktop
