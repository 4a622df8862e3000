#pragma once

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/filesystem/path.hpp>

#include <ctime>
#include <optional>
#include <string>

// The statistics folder (made by the service's start with the data folder tree, mode 0755) and its two files:
// "timepoint", the UTC date of the last report that went out, and "installation", the enciphered installation
// identifier.
namespace CorvaneStatistics {

boost::filesystem::path StatisticsFolder();
boost::filesystem::path TimePointFilePath();
boost::filesystem::path InstallationFilePath();

// The UTC date of a calendar time. Throws std::runtime_error when it cannot be converted.
boost::gregorian::date UtcDate(std::time_t time);

// The date in the time-point file: its first word, year, month and day as eight digits (anything after the eighth
// character is ignored). Nothing when the file is missing (not logged), and when it is a link, over 64 bytes or
// not a valid date (logged at 4000). Never throws.
std::optional<boost::gregorian::date> ReadLastSendDate();

// Writes the date as eight digits through a new file renamed over the old one (mode 0644), so a link planted in
// the folder is never written through. Failures are logged at 4000. Never throws.
void SaveLastSendDate(const boost::gregorian::date& date);

namespace Detail {

// Reads a regular file of root or this process's user, of at most `cap` bytes, without following a link. Nothing
// when it is missing; `problem` says why otherwise.
std::optional<std::string> ReadSmallFile(const boost::filesystem::path& path, std::size_t cap, std::string& problem);

// Replaces the file through a new file (O_CREAT | O_EXCL | O_NOFOLLOW) renamed over it. False, with errno, on
// failure; nothing is left behind.
bool ReplaceFile(const boost::filesystem::path& path, const std::string& content, unsigned mode);

}  // namespace Detail

}  // namespace CorvaneStatistics
