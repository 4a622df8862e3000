#pragma once

#include "Logger/ILogger.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Logger {

namespace Detail {
class wfile_t;
}

// The process logger every program creates first thing in its main routine: one UTF-16LE file per process run
// in the given folder, named after the process's creation time and id, opened at the first line. The maximum size
// bounds the run's files together: the file and the four older parts it is rotated into
// ("<name less .log>.<n>.log", Logger/FileDestination.h), each a fifth of it.
//
// A line reads "<level tag> [<index>] tid=<thread> <dd-MM-yyyy hh:mm:ss.micro> [Module Name: <component>.
// Function Name: <function>. Line: <line>] <message>" and ends with U+000A.
//
// Threads: any thread writes. mutex_ is taken once per line and guards the line index, the time stamp and the
// destination, so lines never interleave and indexes rise in file order. The threshold is written once, before
// Create returns, and read without the lock.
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
    // Closes the file for good; later lines are counted but reach no file.
    void CloseFile() override;

    const boost::filesystem::path& FilePath() const { return path_; }

  private:
    LoggerImpl(const boost::filesystem::path& folder, const std::wstring& componentName, std::uint32_t threshold,
               std::uint64_t maximumSize);
    void Init(const boost::filesystem::path& folder, const std::wstring& componentName, std::uint32_t threshold,
              std::uint64_t maximumSize);

    // 0 until Init has finished, so nothing is written by a half-built logger.
    std::atomic<std::uint32_t> threshold_{0};
    boost::filesystem::path path_;

    std::mutex mutex_;
    std::uint64_t index_ = 0;
    std::unique_ptr<Detail::wfile_t> destination_;
};

}  // namespace Logger
