#pragma once

#include <cstddef>

namespace Pop3Proxy {

// Where a multi-line answer can need attention: a dot right after a line feed. Every other byte of a message
// passes as it is, so readers and writers of dot-stuffed text skip to these places instead of walking lines.
class LineDots {
  public:
    // The index of the first '.' in `data` whose preceding byte, also in `data`, is '\n'; `size` when none.
    static std::size_t Next(const char* data, std::size_t size);
};

}  // namespace Pop3Proxy
