#include "LineDots.h"

#include <cstdint>
#include <cstring>

namespace Pop3Proxy {

namespace {

// Sixteen bytes compared at once; the compiler turns this into plain vector instructions.
typedef char Bytes __attribute__((vector_size(16)));

}  // namespace

std::size_t LineDots::Next(const char* data, std::size_t size) {
    std::size_t at = 1;
    if (size >= 17) {
        const Bytes lineFeed = Bytes{} + '\n';
        const Bytes dot = Bytes{} + '.';
        // Block i compares bytes [at - 1, at + 15) with the bytes one further on.
        for (; at + 16 <= size; at += 16) {
            Bytes before, here;
            std::memcpy(&before, data + at - 1, sizeof before);
            std::memcpy(&here, data + at, sizeof here);
            const Bytes both = (before == lineFeed) & (here == dot);
            std::uint64_t halves[2];
            std::memcpy(halves, &both, sizeof halves);
            if (halves[0] | halves[1]) break;
        }
    }
    for (; at < size; ++at)
        if (data[at] == '.' && data[at - 1] == '\n') return at;
    return size;
}

}  // namespace Pop3Proxy
