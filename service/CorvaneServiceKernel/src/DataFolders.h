#pragma once

#include <boost/filesystem/path.hpp>

namespace CorvaneCommon {

// The data folder's "Logs" and "CrashDumps" folders, where every program of the suite writes its logs and
// crash reports. Throw when the all-users application-data folder cannot be found.
boost::filesystem::path LogsFolder();
boost::filesystem::path CrashDumpsFolder();

}  // namespace CorvaneCommon
