/*
 * Adds a second dot at each line start while passing the message on in unchanged runs, and carries
 * the last two bytes over so that lines may be split anywhere between pieces.
 */
#include "DotStuffer.h"

#include "LineDots.h"

namespace Pop3Proxy {

void DotStuffer::Add(const char* data, std::size_t size, const std::function<void(const char*, std::size_t)>& sink) {
    static const char dot[] = ".";
    if (size == 0) return;
    // Handed on in runs up to each line that starts with a dot.
    std::size_t run = 0;
    if (lineStart_ && data[0] == '.') sink(dot, 1);
    std::size_t at = 0;
    for (;;) {
        at += LineDots::Next(data + at, size - at);
        if (at >= size) break;
        // When the dot is at index 1, the byte before the LF belongs to the previous piece.
        const char beforeLf = at >= 2 ? data[at - 2] : last_;
        if (!crlfOnly_ || beforeLf == '\r') {
            if (at > run) sink(data + run, at - run);
            sink(dot, 1);
            run = at;
        }
    }
    if (size > run) sink(data + run, size - run);
    beforeLast_ = size >= 2 ? data[size - 2] : last_;
    last_ = data[size - 1];
    lineStart_ = last_ == '\n' && (!crlfOnly_ || beforeLast_ == '\r');
}

}  // namespace Pop3Proxy
