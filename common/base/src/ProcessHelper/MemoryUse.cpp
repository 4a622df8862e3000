#include "ProcessHelper/MemoryUse.h"

#include <malloc.h>
#include <unistd.h>

namespace ProcessHelper {
namespace {

// Two arenas for every four processors, at least two: the measured service kept 169 mappings after a burst with
// the default of eight a processor, and its scans and calls still find an arena free.
constexpr int ArenasPerFourProcessors = 2;
// Blocks from this size up are mapped for themselves. The C library would otherwise raise the threshold each time
// such a block is freed, up to 32 MiB, and every later large value would stay on a heap once freed.
constexpr int MappedFrom = 256 * 1024;

}  // namespace

void LimitRetainedMemory() {
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    const long arenas = processors > 0 ? processors * ArenasPerFourProcessors / 4 : 2;
    ::mallopt(M_ARENA_MAX, static_cast<int>(arenas < 2 ? 2 : arenas));
    ::mallopt(M_MMAP_THRESHOLD, MappedFrom);
}

void ReturnFreedMemory() { ::malloc_trim(0); }

}  // namespace ProcessHelper
