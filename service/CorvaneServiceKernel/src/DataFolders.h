#pragma once

#include <boost/filesystem/path.hpp>

namespace CorvaneCommon {

// The data folder's "Logs" and "CrashDumps" folders, the service's own: where the service's programs write their logs
// and crash reports (the users' programs keep theirs in their own folders, CorvaneCommon::UserStateFolder). Throw
// when the all-users application-data folder cannot be found.
boost::filesystem::path LogsFolder();
boost::filesystem::path CrashDumpsFolder();

}  // namespace CorvaneCommon
