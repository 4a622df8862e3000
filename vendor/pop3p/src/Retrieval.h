#pragma once

#include "DotStuffer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Pop3Proxy {

struct Context;
class MemoryBudget;
class MessageStore;

// One retrieved message on its way to the client: offered to the callback (unless it is relayed unscanned), then
// written out by its session in parts as fast as the client takes them.
//
// Threads: Scan and Prepare run on a callback worker or on the session's thread, and nothing else touches it until
// it is Ready. Ready is set, and Render called, under the session's output lock, by the session's thread or a worker.
class Retrieval {
  public:
    // What Prepare renders at the most: a message up to this size is made whole on the worker.
    static constexpr std::size_t PreparedPart = 1u << 20;

    // `scan` false: a message over the size limit, sent on with its status line unchanged and without the
    // terminating line, which follows as the server sends it.
    Retrieval(std::unique_ptr<MessageStore> store, std::string status, bool crlfOnly, bool scan);
    ~Retrieval();
    Retrieval(const Retrieval&) = delete;
    Retrieval& operator=(const Retrieval&) = delete;

    // The octet count of a "+OK" status line, 0 when it has none: the server's word, a hint at the most.
    static std::uint64_t OctetCount(const std::string& status);

    // Offers the message to the callback, unless it is relayed unscanned or the proxy stops; how long the callback
    // took.
    std::chrono::steady_clock::duration Scan(Context& context);
    // Makes the first part of what the client gets ready beforehand, on the worker, when `budget` has room for it.
    void Prepare(MemoryBudget& budget);
    // Scanned (or not to be scanned) and, when a worker did it, prepared: the session may render it.
    bool Ready() const { return ready_.load(std::memory_order_acquire); }
    void SetReady() { ready_.store(true, std::memory_order_release); }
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
    void ReleasePrepared();

    std::unique_ptr<MessageStore> store_;
    const std::string status_;
    const bool scan_;
    DotStuffer stuffer_;
    bool started_ = false;
    std::string head_;
    bool addLineEnd_ = false;
    std::uint64_t offset_ = 0;
    bool rendered_ = false;
    std::atomic<bool> ready_;
    // What Prepare rendered, counted in *preparedBudget_ until the session takes it.
    std::string prepared_;
    MemoryBudget* preparedBudget_ = nullptr;
    std::uint64_t preparedReserved_ = 0;
    // The message's file could not be read while preparing it.
    bool failed_ = false;
    // The callback asked that nothing of the message reach the client.
    bool withheld_ = false;
};

}  // namespace Pop3Proxy
