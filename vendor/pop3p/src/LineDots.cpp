#include "LineDots.h"

#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace Pop3Proxy {

namespace {

// Compared a vector at once; the compiler turns this into plain vector instructions.
typedef char Bytes16 __attribute__((vector_size(16)));
typedef char Bytes32 __attribute__((vector_size(32)));

// Where byte i of the vector at `at` is '.' and the byte before it '\n'; all zero when there is none.
inline Bytes16 Matches(const char* data, std::size_t at) {
    Bytes16 before, here;
    std::memcpy(&before, data + at - 1, sizeof before);
    std::memcpy(&here, data + at, sizeof here);
    return (before == (Bytes16{} + '\n')) & (here == (Bytes16{} + '.'));
}

__attribute__((target("avx2"))) inline Bytes32 MatchesWide(const char* data, std::size_t at) {
    Bytes32 before, here;
    std::memcpy(&before, data + at - 1, sizeof before);
    std::memcpy(&here, data + at, sizeof here);
    return (before == (Bytes32{} + '\n')) & (here == (Bytes32{} + '.'));
}

inline std::uint64_t Bits(Bytes16 bytes) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(bytes)));
}

__attribute__((target("avx2"))) inline std::uint64_t Bits(Bytes32 bytes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(bytes)));
}

inline std::size_t Rest(const char* data, std::size_t at, std::size_t size) {
    for (; at < size; ++at)
        if (data[at] == '.' && data[at - 1] == '\n') return at;
    return size;
}

}  // namespace

std::size_t LineDots::NextNarrow(const char* data, std::size_t size) {
    std::size_t at = 1;
    // Most of a message has no such place: 64 bytes a round, and where one has it, its place from the round's bits
    // (a dot-heavy message costs no slower walk after each one).
    for (; at + 64 <= size; at += 64) {
        const Bytes16 a = Matches(data, at), b = Matches(data, at + 16), c = Matches(data, at + 32),
                      d = Matches(data, at + 48);
        std::uint64_t halves[2];
        const Bytes16 any = a | b | c | d;
        std::memcpy(halves, &any, sizeof halves);
        if ((halves[0] | halves[1]) != 0)
            return at +
                   static_cast<std::size_t>(__builtin_ctzll(Bits(a) | Bits(b) << 16 | Bits(c) << 32 | Bits(d) << 48));
    }
    return Rest(data, at, size);
}

__attribute__((target("avx2"))) std::size_t LineDots::NextWide(const char* data, std::size_t size) {
    std::size_t at = 1;
    for (; at + 64 <= size; at += 64) {
        const Bytes32 a = MatchesWide(data, at), b = MatchesWide(data, at + 32);
        const Bytes32 any = a | b;
        if (!_mm256_testz_si256(reinterpret_cast<__m256i>(any), reinterpret_cast<__m256i>(any)))
            return at + static_cast<std::size_t>(__builtin_ctzll(Bits(a) | Bits(b) << 32));
    }
    return Rest(data, at, size);
}

bool LineDots::Wide() {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}

std::size_t LineDots::Next(const char* data, std::size_t size) {
    return Wide() ? NextWide(data, size) : NextNarrow(data, size);
}

}  // namespace Pop3Proxy
