#pragma once

#include <cstdint>
#include <string>

namespace Logger {
namespace Detail {

// The log-file destination (wfile_t): a UTF-16LE text file that starts with a byte-order mark, receives every
// line with one system call as soon as it is written, and starts over when it has grown past its maximum size.
//
// The file lives in a folder every user may write, under a name others can guess, so it is only ever created,
// never opened by name when something already stands there (a planted file or link is not written through;
// the lines are lost as with any file that cannot be opened), and starting over truncates the open file rather
// than reopening the name. While open it holds a shared flock, which tells the service's clean-up of the logs
// folder that the file is in use. A program that runs as root creates it readable by root alone (0600), any
// other program 0644.
//
// Not thread-safe: the logger writes under its per-line lock.
class wfile_t {
  public:
    wfile_t(std::string fileName, std::uint64_t maximumSize);
    ~wfile_t();
    wfile_t(const wfile_t&) = delete;
    wfile_t& operator=(const wfile_t&) = delete;

    // Writes one whole line, given as its UTF-16LE bytes in up to two parts (head and text). A file that could
    // not be created is tried again at the next line; failures are not reported.
    void Write(const std::string& head, const std::string& text);

  private:
    bool Open();

    const std::string fileName_;
    const std::uint64_t maximumSize_;
    int descriptor_ = -1;
};

}  // namespace Detail
}  // namespace Logger
