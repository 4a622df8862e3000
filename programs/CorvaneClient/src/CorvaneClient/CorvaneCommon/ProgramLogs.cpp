/*
 * Collects the newest program logs of the current user into memory, within one byte budget shared
 * by all of them. The folder is opened once and each log is opened relative to that descriptor, so
 * replacing the folder's path midway does not redirect the reads.
 */
#include "CorvaneClient/CorvaneCommon/ProgramLogs.h"

#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/FolderEntries.h"
#include "FileSystemHelper/LogFiles.h"
#include "StringHelper/StringHelper.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>

namespace CorvaneCommon {

namespace {

// The last `length` bytes of the file; short when the file shrank meanwhile.
std::string Tail(int file, std::uint64_t size, std::size_t length) {
    std::string content(length, '\0');
    std::size_t taken = 0;
    // With size 70 and length 40 the read starts at offset 30; callers keep length at or below
    // size, or the subtraction would wrap.
    const auto from = static_cast<off_t>(size - length);
    while (taken < length) {
        // pread takes its own offset and may return fewer bytes than asked, hence the loop.
        const ssize_t got = ::pread(file, content.data() + taken, length - taken, from + static_cast<off_t>(taken));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        taken += static_cast<std::size_t>(got);
    }
    content.resize(taken);
    return content;
}

}  // namespace

std::vector<CorvaneServiceKernel::FeedbackLog> ReadProgramLogs(const boost::filesystem::path& folder,
                                                               std::size_t budget) {
    std::vector<CorvaneServiceKernel::FeedbackLog> logs;
    const FileSystemHelper::Descriptor held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (held.Get() < 0) return logs;
    std::vector<std::string> names;
    FileSystemHelper::ListFolder(held.Get(), names);
    // Descending by name puts the newest first, so the budget goes to recent logs.
    std::sort(names.begin(), names.end(), std::greater<std::string>());
    std::size_t left = budget;
    for (const std::string& name : names) {
        if (left == 0) break;
        if (!FileSystemHelper::IsLogName(name)) continue;
        struct stat opened {};
        const FileSystemHelper::Descriptor file = FileSystemHelper::OpenLogFile(held.Get(), name, opened);
        if (file.Get() < 0 || opened.st_uid != ::geteuid() || FileSystemHelper::IsSparse(opened)) continue;
        const auto size = static_cast<std::uint64_t>(opened.st_size);
        CorvaneServiceKernel::FeedbackLog log;
        log.Name = StringHelper::ToWide(name);
        log.Size = size;
        // With a budget of 100 and logs of 60 and 70 bytes, the first is taken whole and the
        // second gives its last 40. Size still says 70, which shows that the content was cut.
        log.Content = Tail(file.Get(), size, static_cast<std::size_t>(std::min<std::uint64_t>(size, left)));
        // Charges what was really read, so a file that shrank uses less of the budget.
        left -= log.Content.size();
        logs.push_back(std::move(log));
    }
    return logs;
}

}  // namespace CorvaneCommon
