#pragma once

#include "ExceptionHelper/Exception.h"

#include <cstddef>

namespace mimetic {
class MimeEntity;
}

namespace CorvaneEmailProtection {

// What the MIME parser is given. It parses nested parts by recursion and a long header field in more than linear
// time, and it runs on a proxy worker thread: one crafted mail could end the service or hold a thread for minutes.
// So the parser never walks a message itself: this walk delimits every header block and every part without
// recursion, reads each header block's fields into the part's header, takes the part's type from that very header
// (so the levels it counts are the levels the model holds, however the fields are spelled) and builds the tree
// level by level. A message it refuses is not modelled (the module still scans its raw bytes).
class MessageLimits {
  public:
    // What is thrown for a message nested past the limit: nothing in the module, the engines included, has looked
    // at its deeper levels, so it has not been fully scanned.
    struct NestingTooDeep : ExceptionHelper::Exception {
        NestingTooDeep() : ExceptionHelper::Exception("Message nesting too deep") {}
    };

    // The model is built and marked on the POP3 proxy's callback threads, whose stacks are 8 MiB. Nothing here
    // recurses; the model's own walks (entities, writing, destruction) recurse once a level, and 32 levels of them
    // run on a 256 KiB stack (MessageFromBufferTest), far inside that.
    static constexpr std::size_t MaximumNesting = 32;
    static constexpr std::size_t MaximumHeaderBytes = 1024 * 1024;
    static constexpr std::size_t MaximumFieldBytes = 64 * 1024;
    static constexpr std::size_t MaximumHeaderFields = 10000;

    // Throws NestingTooDeep ("Message nesting too deep") for more than MaximumNesting multipart or
    // message/rfc822 levels, "Message header too large" for a header block, an unfolded field or a field count
    // over its bound.
    static void Check(const char* begin, const char* end);
    // The same for the top-level header alone, which must end within the bytes given.
    static void CheckHeader(const char* begin, const char* end);

    // Check, building the message into an empty entity as it goes.
    static void Load(const char* begin, const char* end, mimetic::MimeEntity& entity);
    // CheckHeader, reading the top-level header's fields into an empty entity.
    static void LoadHeader(const char* begin, const char* end, mimetic::MimeEntity& entity);

  private:
    static void Walk(const char* begin, const char* end, bool headerOnly, mimetic::MimeEntity& root);
};

}  // namespace CorvaneEmailProtection
