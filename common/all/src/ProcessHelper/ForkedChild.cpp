#include "ProcessHelper/ForkedChild.h"

#include <climits>

#include <sys/syscall.h>
#include <unistd.h>

namespace ProcessHelper {

namespace {

void CloseRange(unsigned first, unsigned last) {
    if (first > last) return;
    if (::syscall(SYS_close_range, first, last, 0u) == 0) return;
    // Kernels before 5.9: one by one, up to the process's limit.
    const long limit = ::sysconf(_SC_OPEN_MAX);
    const unsigned end =
        limit > 0 && static_cast<unsigned long>(limit) - 1 < last ? static_cast<unsigned>(limit - 1) : last;
    for (unsigned descriptor = first; descriptor <= end && descriptor < INT_MAX; ++descriptor)
        ::close(static_cast<int>(descriptor));
}

}  // namespace

void CloseDescriptorsExcept(const int* keep, std::size_t count) noexcept {
    unsigned first = 3;
    // The kept descriptors in ascending order, without allocating: a few passes over a short list.
    for (;;) {
        int next = -1;
        for (std::size_t i = 0; i < count; ++i)
            if (keep[i] >= static_cast<int>(first) && (next < 0 || keep[i] < next)) next = keep[i];
        if (next < 0) break;
        CloseRange(first, static_cast<unsigned>(next) - 1);
        first = static_cast<unsigned>(next) + 1;
    }
    CloseRange(first, ~0u);
}

}  // namespace ProcessHelper
