#pragma once

#include <cstddef>
#include <cstdint>

namespace CorvaneEmailProtection {

// A message body as the POP3 proxy hands it over, in the proxy's own layout.
struct BdpMessageBody {
    enum Type : std::uint32_t {
        // data: the zero-terminated UTF-16 path of the proxy's private file.
        File = 1,
        // data: an open file descriptor of the proxy (the handle where the proxy was born), which stays the proxy's.
        Handle = 2,
        // data: the first byte of `size` bytes.
        Buffer = 3,
    };
    std::uint32_t type;
    std::uint64_t size;
    void* data;
};
static_assert(offsetof(BdpMessageBody, size) == 8 && offsetof(BdpMessageBody, data) == 16,
              "the proxy's layout of a message body");

}  // namespace CorvaneEmailProtection
