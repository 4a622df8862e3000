#pragma once

#include <cstddef>
#include <string>

namespace Pop3Proxy {

// Dot-stuffs a message handed over in pieces, for the client: a line that starts with a dot gets a second one.
// `crlfOnly` as the reader had it: a dot after a bare LF is stuffed too when a bare LF ended lines there.
//
// Threads: used by one session at a time.
class DotStuffer {
  public:
    DotStuffer(std::string& out, bool crlfOnly) : out_(out), crlfOnly_(crlfOnly) {}

    void Add(const char* data, std::size_t size);

  private:
    std::string& out_;
    const bool crlfOnly_;
    bool lineStart_ = true;
    char last_ = 0;
    char beforeLast_ = 0;
};

}  // namespace Pop3Proxy
