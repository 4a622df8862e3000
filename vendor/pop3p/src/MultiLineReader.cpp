#include "MultiLineReader.h"

#include <cstring>

namespace Pop3Proxy {

std::size_t MultiLineReader::Feed(const char* data, std::size_t size,
                                  const std::function<void(const char*, std::size_t)>& emit) {
    // Data is handed on in runs as long as possible: a run ends only where a stuffed dot is dropped, at the
    // terminating line and at the end of the input.
    std::size_t at = 0;
    std::size_t run = 0;
    auto flush = [&](std::size_t end) {
        if (end > run && emit) emit(data + run, end - run);
    };
    while (at < size && !done_) {
        if (lineStart_) {
            if (data[at] == '.') {
                if (at + 1 >= size) break;
                if (data[at + 1] == '\r') {
                    if (at + 2 >= size) break;
                    if (data[at + 2] == '\n') {
                        flush(at);
                        done_ = true;
                        return at + 3;
                    }
                } else if (data[at + 1] == '\n' && !crlfOnly_) {
                    flush(at);
                    done_ = true;
                    return at + 2;
                }
                // A stuffed dot: the server added it.
                flush(at);
                ++at;
                run = at;
                previous_ = '.';
            }
            lineStart_ = false;
            continue;
        }
        const void* found = std::memchr(data + at, '\n', size - at);
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1 : size;
        if (end > at) {
            if (found) {
                const char beforeLf = end - at >= 2 ? data[end - 2] : previous_;
                lineStart_ = !crlfOnly_ || beforeLf == '\r';
            }
            previous_ = data[end - 1];
        }
        at = end;
    }
    flush(at);
    return at;
}

}  // namespace Pop3Proxy
