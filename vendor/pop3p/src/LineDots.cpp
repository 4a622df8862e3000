#include "LineDots.h"

#include <cstdint>
#include <cstring>

namespace Pop3Proxy {

namespace {

// Sixteen bytes compared at once; the compiler turns this into plain vector instructions.
typedef char Bytes __attribute__((vector_size(16)));

// Where byte i of the block at `at` is '.' and the byte before it '\n'; all zero when there is none.
inline Bytes Matches(const char* data, std::size_t at) {
    Bytes before, here;
    std::memcpy(&before, data + at - 1, sizeof before);
    std::memcpy(&here, data + at, sizeof here);
    return (before == (Bytes{} + '\n')) & (here == (Bytes{} + '.'));
}

inline bool Any(Bytes bytes) {
    std::uint64_t halves[2];
    std::memcpy(halves, &bytes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

}  // namespace

std::size_t LineDots::Next(const char* data, std::size_t size) {
    std::size_t at = 1;
    // Most of a message has no such place: 64 bytes a round until one does, then the block that has it.
    for (; at + 64 <= size; at += 64)
        if (Any(Matches(data, at) | Matches(data, at + 16) | Matches(data, at + 32) | Matches(data, at + 48))) break;
    for (; at + 16 <= size; at += 16)
        if (Any(Matches(data, at))) break;
    for (; at < size; ++at)
        if (data[at] == '.' && data[at - 1] == '\n') return at;
    return size;
}

}  // namespace Pop3Proxy
