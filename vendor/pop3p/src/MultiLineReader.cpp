#include "MultiLineReader.h"

#include <cstring>

namespace Pop3Proxy {

std::size_t MultiLineReader::Feed(const char* data, std::size_t size,
                                  const std::function<void(const char*, std::size_t)>& emit) {
    std::size_t at = 0;
    while (at < size && !done_) {
        if (lineStart_) {
            if (data[at] == '.') {
                if (at + 1 >= size) break;
                if (data[at + 1] == '\r') {
                    if (at + 2 >= size) break;
                    if (data[at + 2] == '\n') {
                        done_ = true;
                        return at + 3;
                    }
                } else if (data[at + 1] == '\n' && !crlfOnly_) {
                    done_ = true;
                    return at + 2;
                }
                // A stuffed dot: the server added it.
                ++at;
                previous_ = '.';
            }
            lineStart_ = false;
            continue;
        }
        const void* found = std::memchr(data + at, '\n', size - at);
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1 : size;
        if (end > at) {
            if (emit) emit(data + at, end - at);
            if (found) {
                const char beforeLf = end - at >= 2 ? data[end - 2] : previous_;
                lineStart_ = !crlfOnly_ || beforeLf == '\r';
            }
            previous_ = data[end - 1];
        }
        at = end;
    }
    return at;
}

}  // namespace Pop3Proxy
