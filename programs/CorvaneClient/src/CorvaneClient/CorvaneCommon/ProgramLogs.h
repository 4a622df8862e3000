#pragma once

#include "CorvaneServiceKernel/Feedback.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <vector>

namespace CorvaneCommon {

// The user's own program logs for the support form, read by this program as the user from the user's own log folder
// (`folder`, Logger::LogFolder()): the service reads nothing of a user's folders. Only logs as every reader of them
// takes them (FileSystemHelper::OpenLogFile: regular files with one link, no link followed, none that is sparse), the
// newest first (their names begin with the time of their program's start), each whole while they fit in `budget`
// bytes together, then the last part of the one that no longer fits, and none after it. Nothing when the folder
// cannot be read.
std::vector<CorvaneServiceKernel::FeedbackLog> ReadProgramLogs(const boost::filesystem::path& folder,
                                                               std::size_t budget);

}  // namespace CorvaneCommon
