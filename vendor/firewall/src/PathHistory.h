#pragma once

#include "TableCompiler.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Firewall {

// Every file that the path of a deny rule has named since the rules were compiled: the one named then, and each
// one that took the path later (an upgrade renamed over it, a copy written to it, a link made to it), seen through
// a watch on the path's folder, so that a process running any of them stays denied wherever its file went since.
//
// Files are told by device and inode. A file that leaves the rule's name by a rename inside its folder is followed
// to its new name, which is looked at when the change is read; one moved out of the folder before the change was
// read is not found (the watch's own thread reads changes as they come, and every decision reads what is pending
// first). A freed inode reused by an unrelated file is denied too, for as long as the rule is kept.
// At most FilesPerRule files are kept per rule: beyond, the oldest after the one compiled go first. The record of a
// rule lasts as long as the rule: an update that keeps it (TakeOver) keeps the record.
//
// Threads: a thread of its own reads the folder watch until the object is destroyed; CatchUp (any thread) reads
// what is pending. mutex_ guards everything but the descriptors, which live as long as the object.
class PathHistory {
  public:
    static constexpr std::size_t FilesPerRule = 256;

    // Watches the folders of the deny rules that name a program; `rules` in list order, as the matcher has them.
    explicit PathHistory(const std::vector<CompiledRule>& rules);
    ~PathHistory();
    PathHistory(const PathHistory&) = delete;
    PathHistory& operator=(const PathHistory&) = delete;

    // Whether the rule's path has named this file since the rules were compiled, after reading what is pending.
    bool Named(std::size_t rule, const ExecutableIdentity& file) const;
    // Records a file seen at the rule's path otherwise (a process started from it).
    void Record(std::size_t rule, const ExecutableIdentity& file) const;
    // Reads the changes of the watched folders that are pending.
    void CatchUp() const;
    // Whether any rule is followed (a deny rule naming a program).
    bool Empty() const { return watched_.empty(); }
    // Takes over what the previous rules' history learned for each rule that is kept (a deny rule of the same
    // path and directions), after reading its pending changes: the files its path named and the names they were
    // followed to. Called once the new watch is in place, so a change made in between is read by one of them.
    void TakeOver(const PathHistory& previous);

  private:
    struct Watched {
        std::size_t rule;
        bool inbound;
        bool outbound;
        std::string folder;
        std::string name;
        std::vector<ExecutableIdentity> files;  // mutex_
        // Names in the folder that hold a file once at the rule's path, followed through renames (mutex_).
        std::set<std::string> movedTo;
    };

    void Read() const;
    void Look(Watched& watched, const std::string& path) const;
    void RecordLocked(Watched& watched, const ExecutableIdentity& file) const;

    mutable std::mutex mutex_;
    mutable std::vector<Watched> watched_;
    // The watch descriptor of each watched folder, and the entries of its rules.
    std::map<int, std::vector<std::size_t>> folders_;
    // The renames under way: the cookie of a file that left a followed name, and the entries it belongs to.
    mutable std::map<std::uint32_t, std::vector<std::size_t>> leaving_;  // mutex_
    int notify_ = -1;
    int stop_ = -1;
    std::thread thread_;
};

}  // namespace Firewall
