#include "DotStuffer.h"

#include "LineDots.h"

namespace Pop3Proxy {

void DotStuffer::Add(const char* data, std::size_t size) {
    if (size == 0) return;
    // Appended in runs up to each line that starts with a dot.
    std::size_t run = 0;
    if (lineStart_ && data[0] == '.') out_ += '.';
    std::size_t at = 0;
    for (;;) {
        const std::size_t dot = at + LineDots::Next(data + at, size - at);
        if (dot >= size) break;
        const char beforeLf = dot >= 2 ? data[dot - 2] : last_;
        if (!crlfOnly_ || beforeLf == '\r') {
            out_.append(data + run, dot - run);
            out_ += '.';
            run = dot;
        }
        at = dot;
    }
    out_.append(data + run, size - run);
    beforeLast_ = size >= 2 ? data[size - 2] : last_;
    last_ = data[size - 1];
    lineStart_ = last_ == '\n' && (!crlfOnly_ || beforeLast_ == '\r');
}

}  // namespace Pop3Proxy
