#pragma once

#include "Logger/ILogger.h"
#include "Logger/UserLineBudget.h"
#include "TimeHelper/Clock.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Logger {

namespace Detail {
class wfile_t;
}

// The process logger every program creates first thing in its main routine: one UTF-16LE file per process run
// in the given folder, named after the process's creation time and id, opened at the first line. The maximum size
// bounds the run's files together: the file and the four older parts it is rotated into
// ("<name less .log>.<n>.log", Logger/FileDestination.h), each a fifth of it, the first of them (the start-up
// part) kept for good.
//
// Lines written on a user's behalf (ILogger::SwapThreadLineOwner, WriteRefusal; Logger::LinesOnBehalf) count in
// that user's budget (Logger::UserLineBudget: 1,000 lines and 1 MiB a minute), past which they are counted and
// told in one line. A user is anyone but root and the program's own user, whose lines are the program's own. Once
// a line on a user's behalf has come, the program's own lines are also kept apart from them: each is written to
// "<name less .log>.own.log" as well (rotated the same way into ".own.<n>.log" parts), which no user's line
// reaches. That chain takes a fifth of the maximum size (four files of a twentieth), and the file and its parts
// keep the other four fifths (the start-up part and two others beside the file), so no user's lines, however
// many users write them, push the program's own out of the run's log.
//
// A line reads "<level tag> [<index>] tid=<thread> <dd-MM-yyyy hh:mm:ss.micro> [Module Name: <component>.
// Function Name: <function>. Line: <line>] <message>" and ends with U+000A.
//
// Threads: any thread writes. mutex_ is taken once per line and guards the line index, the time stamp and the
// destination, so lines never interleave and indexes rise in file order; it also guards the budget, the second
// chain and the clock. The threshold is written once, before Create returns, and read without the lock. Each
// thread's line owner is the thread's own (thread-local storage of this program, shared by every library it
// loads).
class LoggerImpl final : public ILogger {
  public:
    // Throws when the process creation time cannot be read; nothing of the logger remains then. The folder (with
    // its missing parents) is created when missing; a folder that cannot be made is ignored and its lines lost.
    // The returned pointer deletes the logger through its own type: ILogger has no virtual destructor.
    static boost::shared_ptr<ILogger> Create(const boost::filesystem::path& folder, const std::wstring& componentName,
                                             std::uint32_t threshold, std::uint64_t maximumSize);

    // "<creation time as ISO basic text>PID<process id>_<component>.log".
    static boost::filesystem::path FileName(const boost::posix_time::ptime& creationTime, std::uint32_t processId,
                                            const std::wstring& componentName);

    ~LoggerImpl();

    // Never throws: a line that cannot be written is lost.
    void Write(const std::wstring& component, const std::string& function, std::uint64_t line, std::uint32_t level,
               const std::wstring& message) override;
    bool IsEnabled(std::uint32_t level) override;
    // Writes the count lines of every open minute of the budget, then closes the files for good; later lines are
    // counted but reach no file.
    void CloseFile() override;
    bool SwapThreadLineOwner(const LineOwner* next, LineOwner* previous) override;
    void WriteRefusal(const LineOwner& owner, const std::string& what, const std::wstring& component,
                      const std::string& function, std::uint64_t line, std::uint32_t level,
                      const std::wstring& message) override;

    const boost::filesystem::path& FilePath() const { return path_; }
    // "<name less .log>.own.log", made at the first line on a user's behalf.
    boost::filesystem::path OwnLinesPath() const;

    // The clock the budget's minutes are read from.
    void SetClockForTesting(boost::shared_ptr<const TimeHelper::Clock> clock);
    // Other limits of the budget, or none (every user's line is written), for a benchmark's baseline.
    void SetUserLineLimitsForTesting(std::optional<UserLineBudget::Limits> limits);

  private:
    LoggerImpl(const boost::filesystem::path& folder, const std::wstring& componentName, std::uint32_t threshold,
               std::uint64_t maximumSize);
    void Init(const boost::filesystem::path& folder, const std::wstring& componentName, std::uint32_t threshold,
              std::uint64_t maximumSize);
    // The line as the files hold it, less its head.
    static std::string Body(const std::wstring& component, const std::string& function, std::uint64_t line,
                            const std::wstring& message);
    // Whether the user's lines are the program's own.
    bool OwnUser(std::uint32_t user) const;
    // Writes one line (mutex_ held): to the file, and to the own lines' chain when it is the program's own and
    // that chain has begun.
    void WriteLocked(std::uint32_t level, const std::string& body, bool own);
    // The count lines the budget has due (mutex_ held).
    void WriteCountLinesLocked(std::vector<UserLineBudget::CountLine>& due);
    // Starts the own lines' chain (mutex_ held), once.
    void KeepOwnLinesApartLocked();

    // 0 until Init has finished, so nothing is written by a half-built logger.
    std::atomic<std::uint32_t> threshold_{0};
    boost::filesystem::path path_;

    std::wstring componentName_;
    std::uint64_t maximumSize_ = 0;
    std::uint32_t ownUser_ = 0;

    std::mutex mutex_;
    std::uint64_t index_ = 0;
    std::unique_ptr<Detail::wfile_t> destination_;
    std::unique_ptr<Detail::wfile_t> ownLines_;
    bool ownLinesApart_ = false;
    bool closed_ = false;
    boost::shared_ptr<const TimeHelper::Clock> clock_ = TimeHelper::Clock::System();
    std::optional<UserLineBudget> budget_{UserLineBudget()};
};

}  // namespace Logger
