#pragma once

#include "DotStuffer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Pop3Proxy {

struct Context;
class MessageStore;

// One retrieved message on its way to the client: offered to the callback (unless it is relayed unscanned), then
// written out by its session in parts as fast as the client takes them.
//
// Threads: used by its session's thread only.
class Retrieval {
  public:
    // `scan` false: a message over the size limit, sent on with its status line unchanged and without the
    // terminating line, which follows as the server sends it.
    Retrieval(std::unique_ptr<MessageStore> store, std::string status, bool crlfOnly, bool scan);
    ~Retrieval();
    Retrieval(const Retrieval&) = delete;
    Retrieval& operator=(const Retrieval&) = delete;

    // Offers the message to the callback, unless it is relayed unscanned or the proxy stops.
    void Scan(Context& context);
    // Appends the next part of what the client gets, about `most` bytes of the message; false when the message's
    // file cannot be read.
    bool Render(std::string& out, std::size_t most);
    bool Rendered() const { return rendered_; }

  private:
    // The status line as the client gets it, the first time.
    void Begin();
    const char* Trailer() const;
    // Everything is rendered: the message is done with.
    void Finish();

    std::unique_ptr<MessageStore> store_;
    const std::string status_;
    const bool scan_;
    DotStuffer stuffer_;
    bool started_ = false;
    std::string head_;
    bool addLineEnd_ = false;
    std::uint64_t offset_ = 0;
    bool rendered_ = false;
};

}  // namespace Pop3Proxy
