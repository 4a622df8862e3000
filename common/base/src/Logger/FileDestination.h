#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace Logger {
namespace Detail {

// The log-file destination (wfile_t): a UTF-16LE text file that starts with a byte-order mark and receives every
// line with one system call as soon as it is written. Once it has grown past its part size it is rotated: the file
// at the name is replaced by a new one and what it held is kept beside it as a part named "<name less .log>.<n>.log"
// (n counting up from 1 for the run), the oldest part going once more than `keptParts` are kept. So the run's files
// together stay within (keptParts + 1) part sizes and a flood of lines costs the oldest lines, never the log.
// With `keepStartUp` the first part (the run's start-up) is one of the kept parts for good: the oldest of the others
// goes instead, so the run's first lines are never pushed out by a flood.
//
// The file lives in a folder every user may write, under a name others can guess, so it is only ever created,
// never opened by name when something already stands there (a planted file or link is not written through;
// the lines are lost as with any file that cannot be opened). A rotation makes the new file under a random name
// of its own and swaps it in with the open file in one step (no moment leaves the name free for another user to
// take); a part takes a name no entry holds; a part is removed only while its name still leads to the file it
// was. Where the name no longer leads to the open file (only its owner or root can have moved it, the folder
// being sticky), or the swap cannot be made, the open file starts over in place as it did before parts were kept.
// While open it holds a shared flock, which tells the service's clean-up of the logs folder that the file is in
// use; the parts hold none, and the clean-up removes them by their age like any old log. A program that runs as
// root creates its files readable by root alone (0600), any other program 0644.
//
// Not thread-safe: the logger writes under its per-line lock.
class wfile_t {
  public:
    wfile_t(std::string fileName, std::uint64_t partSize, std::size_t keptParts, bool keepStartUp = false);
    ~wfile_t();
    wfile_t(const wfile_t&) = delete;
    wfile_t& operator=(const wfile_t&) = delete;

    // Writes one whole line, given as its UTF-16LE bytes in up to two parts (head and text). A file that could
    // not be created is tried again at the next line; failures are not reported.
    void Write(const std::string& head, const std::string& text);
    // How many parts are kept from the next rotation on (the start-up part among them).
    void KeptParts(std::size_t keptParts) { keptParts_ = keptParts; }

  private:
    struct KeptPart {
        std::string name;
        dev_t device;
        ino_t inode;
    };

    bool Open();
    // Moves the open file aside as the next part and opens a new one at the name; false when it could not (the
    // open file is left as it was).
    bool Rotate();
    std::string PartName(std::uint64_t number) const;

    const std::string fileName_;
    const std::uint64_t partSize_;
    std::size_t keptParts_;
    const bool keepStartUp_;
    bool startUpKept_ = false;
    int descriptor_ = -1;
    // The kept parts that rotate, oldest first (the start-up part is not among them).
    std::deque<KeptPart> kept_;
    std::uint64_t nextPart_ = 1;
};

}  // namespace Detail
}  // namespace Logger
