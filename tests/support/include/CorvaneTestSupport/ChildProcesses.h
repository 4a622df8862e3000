#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace CorvaneTestSupport {

// The live children of a process whose command name (as /proc/<pid>/stat gives it) is `name`: the scan engine's
// host is the child "scanhost" of whatever loaded the engine, which a test kills to see the engine fail. Ended
// children not yet reaped are left out.
std::vector<pid_t> ChildProcesses(pid_t parent, const std::string& name);

}  // namespace CorvaneTestSupport
