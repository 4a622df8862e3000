#include "ProcessHelper/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ProcessHelper {

int SetLowestThreadPriority() {
    const id_t thread = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    const int target = errno == 0 ? std::max(current, LowestThreadNice) : LowestThreadNice;
    if (errno == 0 && current == target) return 0;
    return ::setpriority(PRIO_PROCESS, thread, target) == 0 ? 0 : errno;
}

}  // namespace ProcessHelper
