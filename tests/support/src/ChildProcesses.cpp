#include "CorvaneTestSupport/ChildProcesses.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>

namespace CorvaneTestSupport {

std::vector<pid_t> ChildProcesses(pid_t parent, const std::string& name) {
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (!proc) return children;
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // "pid (name) state parent ...": the name may hold spaces and parentheses, so it ends at the last ')'.
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) continue;
        if (line.substr(open + 1, close - open - 1) != name || line[close + 2] == 'Z') continue;
        if (std::atoi(line.c_str() + close + 4) == parent) children.push_back(pid);
    }
    ::closedir(proc);
    return children;
}

}  // namespace CorvaneTestSupport
