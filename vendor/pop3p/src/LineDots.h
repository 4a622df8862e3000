#pragma once

#include <cstddef>

namespace Pop3Proxy {

// Where a multi-line answer can need attention: a dot right after a line feed. Every other byte of a message
// passes as it is, so readers and writers of dot-stuffed text skip to these places instead of walking lines.
class LineDots {
  public:
    // The index of the first '.' in `data` whose preceding byte, also in `data`, is '\n'; `size` when none. With
    // 32-byte vectors where the processor has them.
    static std::size_t Next(const char* data, std::size_t size);

    // The two ways of Next, for tests: 16-byte vectors (every x86-64 processor) and 32-byte ones (only where
    // Wide is true).
    static std::size_t NextNarrow(const char* data, std::size_t size);
    static std::size_t NextWide(const char* data, std::size_t size);
    static bool Wide();
};

}  // namespace Pop3Proxy
