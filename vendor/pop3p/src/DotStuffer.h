#pragma once

#include <cstddef>
#include <functional>

namespace Pop3Proxy {

// Dot-stuffs a message handed over in pieces, for the client: a line that starts with a dot gets a second one.
// `crlfOnly` as the reader had it: a dot after a bare LF is stuffed too when a bare LF ended lines there.
//
// Threads: used by one session at a time.
class DotStuffer {
  public:
    explicit DotStuffer(bool crlfOnly) : crlfOnly_(crlfOnly) {}

    // Hands the stuffed form of the next piece of the message to `sink`, in runs of `data` and the added dots.
    void Add(const char* data, std::size_t size, const std::function<void(const char*, std::size_t)>& sink);

  private:
    const bool crlfOnly_;
    bool lineStart_ = true;
    char last_ = 0;
    char beforeLast_ = 0;
};

}  // namespace Pop3Proxy
