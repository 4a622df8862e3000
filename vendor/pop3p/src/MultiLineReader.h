#pragma once

#include <cstddef>
#include <functional>

namespace Pop3Proxy {

// Follows a multi-line answer as it arrives in pieces: finds its terminating line and hands on the data between
// with one leading dot removed from every line that starts with one. With `crlfOnly` only CR LF ends a line (a
// bare LF is data); otherwise LF alone does too.
class MultiLineReader {
  public:
    explicit MultiLineReader(bool crlfOnly) : crlfOnly_(crlfOnly) {}

    // Reads from `data` up to the end of the terminating line or the end of the input, passing the unstuffed data
    // to `emit` (which may be empty); returns how many bytes it took. Bytes it cannot judge yet (a dot at a line's
    // start without what follows it) are left for the next call.
    std::size_t Feed(const char* data, std::size_t size, const std::function<void(const char*, std::size_t)>& emit);
    bool Done() const { return done_; }

  private:
    const bool crlfOnly_;
    bool lineStart_ = true;
    char previous_ = '\n';
    bool done_ = false;
};

}  // namespace Pop3Proxy
