#pragma once

#include "CorvaneFeedback/IFeedback.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace CorvaneFeedback {
namespace Detail {

constexpr std::size_t LogsArchiveCap = 10 * 1024 * 1024;

// What bounds an archive. The cap bounds what is written; reading is bounded on its own, since logs of zeros
// deflate a thousandfold: no file is read past `cap` bytes (a longer log is cut there), all files together past
// `readBudget`, and a sparse file (its size more than eight times what it occupies, and over 1 MiB) is left out.
// Each is said in the archive's "notes.txt".
struct LogsArchiveLimits {
    std::size_t cap = LogsArchiveCap;
    std::size_t readBudget = 4 * LogsArchiveCap;
    // Asked before every read: true ends the archive (no archive, nothing logged as a failure).
    std::function<bool()> cancelled;
    // Told the size of every read, after it (tests count the bytes and hold the archive between two reads).
    std::function<void(std::size_t)> afterReadForTesting;
};

// Zips, in memory, the ".log" files of the `logs` folder (the service's Logs folder) that may go with a form of
// `sender`: the service's own (files of this process's user) only when the sender may see them; then the sender's own
// program logs that the sender's program read as that user and sent with the form (`programs`), each as
// "programs\<name>", with a note for one the program cut. The walk never follows a link: folders and files are opened
// relative to their parent with O_NOFOLLOW, at most 8 levels deep, and a file is read only when it is a regular file
// with one link that is still the file the walk classified (FileSystemHelper::OpenLogFile). Links, hard-linked files,
// FIFOs, sockets and devices are left out (logged at 2000 by name). Entry names are relative to `logs`, joined with
// "\", deflated at the default level without time or attributes. The archive is refused as soon as it would pass the
// cap (logged at 2000). False, with the reason logged, when there is no archive to send (or it was cancelled);
// nothing is written anywhere.
bool CreateLogsAttach(const boost::filesystem::path& logs, const Sender& sender,
                      const std::vector<ProgramLog>& programs, std::vector<unsigned char>& archive,
                      const LogsArchiveLimits& limits = LogsArchiveLimits());

}  // namespace Detail
}  // namespace CorvaneFeedback
