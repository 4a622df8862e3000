#include "MultiLineReader.h"

#include "LineDots.h"

namespace Pop3Proxy {

std::size_t MultiLineReader::Feed(const char* data, std::size_t size,
                                  const std::function<void(const char*, std::size_t)>& emit) {
    // Data is handed on in runs as long as possible: a run ends only where a stuffed dot is dropped, at the
    // terminating line and at the end of the input. Only a dot at a line's start matters, so the reader jumps from
    // one dot after a line feed to the next.
    std::size_t at = 0;
    std::size_t run = 0;
    auto flush = [&](std::size_t end) {
        if (end > run && emit) emit(data + run, end - run);
    };
    auto before = [&](std::size_t index) { return index > 0 ? data[index - 1] : previous_; };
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
            }
            lineStart_ = false;
            continue;
        }
        const std::size_t dot = at + LineDots::Next(data + at, size - at);
        if (dot < size) {
            // A bare LF ends no line when only CR LF does.
            lineStart_ = !crlfOnly_ || (dot >= 2 ? data[dot - 2] : previous_) == '\r';
            at = dot;
            if (!lineStart_) ++at;
            continue;
        }
        // The next input may start a line.
        lineStart_ = data[size - 1] == '\n' && (!crlfOnly_ || before(size - 1) == '\r');
        at = size;
    }
    if (at > 0) previous_ = data[at - 1];
    flush(at);
    return at;
}

}  // namespace Pop3Proxy
