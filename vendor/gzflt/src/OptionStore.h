#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Gzflt {

// Every option the module set, and the exclusion lists the decisions consult. Set from the module's threads
// and read by every worker: the lock guards all members.
class OptionStore {
  public:
    // Statuses are 0 or a negative errno value; an option the library does not know answers -EINVAL.
    std::int32_t Set(std::uint32_t option, std::uint64_t value);
    // A text: even byte length, NUL-terminated, at most 64 KiB; otherwise -EINVAL and nothing changes.
    std::int32_t SetText(std::uint32_t option, const void* data, std::uint32_t length);
    std::int32_t Get(std::uint32_t option, std::uint64_t* value);

    // The value last set, or the default.
    std::uint64_t Value(std::uint32_t option);
    // One of the lists (option ids 55, 59, 63, 82 and the excluded programs), sorted.
    std::vector<std::string> List(std::uint32_t option);
    std::vector<std::int32_t> ProtectedProcesses();

    // Whether the name's last extension is excluded (one leading dot ignored, ASCII case ignored).
    bool ExcludedExtension(const std::string& path, bool network);
    // Whether the path lies at or below an excluded path (component-wise, case-sensitive).
    bool ExcludedPath(const std::string& path);
    bool ExcludedProgram(const std::string& program);
    // Whether any program is excluded: reading an opener's program costs a look into /proc, saved when none is.
    bool HasExcludedPrograms();
    // Whether an excluded path or extension could apply: the file's name is read only then.
    bool HasExclusions(bool network);

    // Whether the option changes what the verdict cache may answer: every cached verdict then goes.
    static bool ClearsCache(std::uint32_t option, std::uint64_t value);

  private:
    std::mutex lock_;
    std::map<std::uint32_t, std::uint64_t> values_;
    std::map<std::uint32_t, std::set<std::string>> lists_;
    std::set<std::int32_t> protectedProcesses_;
};

}  // namespace Gzflt
