#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/filesystem/path.hpp>

#include <string>

namespace CorvaneDesktop {

// The date the suite was installed for this user: the creation time of the marker FirstRun in the user's own
// Options folder, which some web links carry.
class InstallDate {
  public:
    // The UTC calendar date of the marker's creation as "YYYYMMDD"; empty, with an error line per call, when the
    // marker is missing or unreadable. A folder in the marker's place counts as the marker. Never throws.
    static std::wstring Get();
    // The UTC calendar date of a time (UTC) as "YYYYMMDD".
    static std::wstring DateText(const boost::posix_time::ptime& time);

    // The user's application-data folder, then "Tallomir", "Corvane 11", "Options", "FirstRun".
    static boost::filesystem::path MarkerPath();
    static boost::filesystem::path AppendOptions(const boost::filesystem::path& folder);
    static boost::filesystem::path AppendFirstRun(const boost::filesystem::path& folder);
};

}  // namespace CorvaneDesktop
