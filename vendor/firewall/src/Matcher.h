#pragma once

#include "PacketQueue.h"
#include "PathHistory.h"
#include "TableCompiler.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Firewall {

// The address of one end of a queued connection, IPv4 stored IPv4-mapped.
_FwIp IpOf(const NetfilterSupport::Endpoint& endpoint);

// The program a connection's owner runs: the path it was started from, and the file it runs.
struct RunningProgram {
    // The path of the program's file; for a process whose file was removed or replaced since it started, the path
    // it had then. Empty when the owner is unknown.
    std::string path;
    std::optional<ExecutableIdentity> executable;
};

// What a process runs, read through /proc/<pid>/exe. `linkTarget` is that link's text as the owner lookup read it:
// it ends in " (deleted)" once the file was removed or replaced, which is taken off only when the file really has
// no name left (a program may be named "x (deleted)" on purpose).
RunningProgram ProgramOf(pid_t pid, const std::string& linkTarget);

// Decides a queued connection with the ordered rule list and the default action of an applied state: the same
// rules, checked the same way, that the compiler writes into the table when no rule needs the queue.
class Matcher {
  public:
    struct Decision {
        _FwAction action = FW_ACTION_ALLOW;
        // False when no rule matched and the default action decided.
        bool matched = false;
        // The rule that matched, and whether it names a program.
        std::size_t rule = 0;
        bool namesProgram = false;
    };

    // The rules as the compiler read them (CompileRules) and the state's default action. With `followPaths` the
    // deny rules' paths are watched from now on (PathHistory), and a deny rule that `previous` had too (the same
    // path and directions) keeps every file its path named there: an update does not free a renamed program.
    Matcher(std::vector<CompiledRule> rules, const Settings& settings, bool followPaths = false,
            const Matcher* previous = nullptr);
    ~Matcher();
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // A rule naming a program matches a process started from that path. A deny rule also matches every process
    // that runs a file the path named since the rule was compiled (the one named then, and with `followPaths` each
    // that took the path later), wherever that file is now: a denied program does not free itself by renaming its
    // file, nor by an upgrade that renames its new file. Allow and report rules do not follow a file that left
    // their path (its inode may be reused for another file).
    Decision Decide(const QueuedPacket& packet, const RunningProgram& program) const;
    // The file the matching rule's path named when it was compiled, if there was one.
    const std::optional<ExecutableIdentity>& CompiledExecutable(std::size_t rule) const {
        return rules_[rule].executable;
    }
    // The decision for a connection no rule matches.
    Decision Unmatched() const { return {defaultAction_, false, 0, false}; }
    // Whether a program whose executable changed since its rule last matched counts as unmatched again.
    bool MonitorsProcessChanges() const { return monitorProcessChanges_; }

  private:
    std::vector<CompiledRule> rules_;
    _FwAction defaultAction_ = FW_ACTION_ALLOW;
    bool monitorProcessChanges_ = false;
    std::unique_ptr<PathHistory> history_;
};

}  // namespace Firewall
