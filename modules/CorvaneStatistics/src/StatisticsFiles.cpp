#include "StatisticsFiles.h"

#include "FileSystemHelper/Descriptor.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/lexical_cast.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace CorvaneStatistics {

namespace {

constexpr const wchar_t* Component = L"CorvaneStatistics";
constexpr std::size_t TimePointCap = 64;

unsigned short Part(const std::string& word, std::size_t offset, std::size_t length) {
    if (word.size() <= offset) return 0;  // a part the word is too short to hold
    return boost::lexical_cast<unsigned short>(word.substr(offset, length));
}

}  // namespace

boost::filesystem::path StatisticsFolder() { return CorvaneCommon::DataFolder() / "Statistics"; }

boost::filesystem::path TimePointFilePath() { return StatisticsFolder() / "timepoint"; }

boost::filesystem::path InstallationFilePath() { return StatisticsFolder() / "installation"; }

boost::gregorian::date UtcDate(std::time_t time) {
    std::tm broken{};
    if (!::gmtime_r(&time, &broken)) throw std::runtime_error("could not convert calendar time to UTC time");
    return boost::gregorian::date(static_cast<unsigned short>(broken.tm_year + 1900),
                                  static_cast<unsigned short>(broken.tm_mon + 1),
                                  static_cast<unsigned short>(broken.tm_mday));
}

std::optional<boost::gregorian::date> ReadLastSendDate() {
    try {
        std::string problem;
        const auto content = Detail::ReadSmallFile(TimePointFilePath(), TimePointCap, problem);
        if (!content) {
            if (!problem.empty()) CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(problem));
            return std::nullopt;
        }
        const std::size_t begin = content->find_first_not_of(" \t\r\n\v\f");
        const std::string word = begin == std::string::npos
                                     ? std::string()
                                     : content->substr(begin, content->find_first_of(" \t\r\n\v\f", begin) - begin);
        const unsigned short year = Part(word, 0, 4), month = Part(word, 4, 2), day = Part(word, 6, 2);
        if (day == 0 || day > 31) throw std::out_of_range("Day of month value is out of range 1..31");
        return boost::gregorian::date(year, month, day);
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
        return std::nullopt;
    }
}

void SaveLastSendDate(const boost::gregorian::date& date) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"saving last send date");
    try {
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d", static_cast<int>(date.year()), static_cast<int>(date.month()),
                      static_cast<int>(date.day()));
        if (!Detail::ReplaceFile(TimePointFilePath(), text, 0644))
            CORVANE_LOG(Component, Logger::LevelError,
                        L"couldn't write " << TimePointFilePath().wstring() << L": "
                                           << StringHelper::ToWide(std::strerror(errno)));
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

namespace Detail {

std::optional<std::string> ReadSmallFile(const boost::filesystem::path& path, std::size_t cap, std::string& problem) {
    const FileSystemHelper::Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno != ENOENT) problem = "couldn't open " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = path.string() + " is not a regular file";
        return std::nullopt;
    }
    if (status.st_uid != 0 && status.st_uid != ::geteuid()) {
        problem = path.string() + " belongs to another user";
        return std::nullopt;
    }
    std::string content(cap + 1, '\0');
    std::size_t have = 0;
    while (have < content.size()) {
        const ssize_t got = ::read(file.Get(), &content[have], content.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            problem = "couldn't read " + path.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have > cap) {
        problem = path.string() + " is larger than " + std::to_string(cap) + " bytes";
        return std::nullopt;
    }
    content.resize(have);
    return content;
}

bool ReplaceFile(const boost::filesystem::path& path, const std::string& content, unsigned mode) {
    const std::string temporary = path.string() + ".new";
    ::unlink(temporary.c_str());  // one left by a write that was cut short
    FileSystemHelper::Descriptor file(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777));
    if (file.Get() < 0) return false;
    bool written = ::fchmod(file.Get(), mode & 07777) == 0;
    for (std::size_t done = 0; written && done < content.size();) {
        const ssize_t put = ::write(file.Get(), content.data() + done, content.size() - done);
        if (put < 0 && errno == EINTR) continue;
        written = put > 0;
        if (written) done += static_cast<std::size_t>(put);
    }
    written = written && ::fsync(file.Get()) == 0;
    const int closed = ::close(file.Release());
    if (!written || closed != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

}  // namespace Detail

}  // namespace CorvaneStatistics
