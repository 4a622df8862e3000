#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

#include <string>

namespace CorvaneServiceKernel {
namespace Detail {

// The time text of NotificationCenter.db, in UTC: "20160725T134501.250000", the fraction only when it is not
// zero, and "not-a-date-time" for a moment that was never set. Throws std::exception subclasses only for values
// that cannot be formatted.
std::wstring NotificationTimeText(const boost::posix_time::ptime& time);

// The inverse: eight date digits, "T", six time digits and an optional fraction of one or more digits (cut to
// microseconds). Anything else, "not-a-date-time" included, throws std::invalid_argument.
boost::posix_time::ptime NotificationTimeFromText(const std::wstring& text);

}  // namespace Detail
}  // namespace CorvaneServiceKernel
