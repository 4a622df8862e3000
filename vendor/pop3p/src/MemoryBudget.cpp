/*
 * Reserves bytes by compare-and-swap, refusing a total that would pass the limit or wrap around.
 */
#include "MemoryBudget.h"

namespace Pop3Proxy {

bool MemoryBudget::TryReserve(std::uint64_t bytes) {
    std::uint64_t used = used_.load();
    do {
        if (used + bytes > limit_ || used + bytes < used) return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
}

}  // namespace Pop3Proxy
