#include "ThreadPriority.h"

#include "Log.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace CorvaneScanner {
namespace Detail {

void SetThreadPriority() {
    const id_t thread = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    const int target = errno == 0 ? std::max(current, LowestThreadNice) : LowestThreadNice;
    if (errno == 0 && current == target) return;
    if (::setpriority(PRIO_PROCESS, thread, target) != 0) {
        const int error = errno;
        CORVANE_SCANNER_LOG(ScannerFunction, "SetThreadPriority", Logger::LevelError,
                            L"Couldn't set thread priority. Error: " << error);
    }
}

}  // namespace Detail
}  // namespace CorvaneScanner
