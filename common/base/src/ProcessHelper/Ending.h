#pragma once

#include <sys/types.h>

namespace ProcessHelper {

// Whether the process is on its way out: exiting (its exit under way), a zombie whose threads may still be closing
// its files, gone, or with a SIGKILL pending that nothing can stop. What it holds (a lock, a listening socket) goes
// within moments then. A process that runs on, and one whose state cannot be read while it is there, are not.
bool IsEnding(pid_t pid);

}  // namespace ProcessHelper
