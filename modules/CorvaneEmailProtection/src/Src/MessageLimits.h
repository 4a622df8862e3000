#pragma once

#include <cstddef>

namespace CorvaneEmailProtection {

// What the MIME parser is given. It parses nested parts by recursion and a long header field in more than linear
// time, and it runs on a proxy worker thread: one crafted mail could end the service or hold a thread for minutes.
// So before it sees a message, this walks the message's header blocks and boundary lines without recursion and
// refuses one that the module does not model (the module still scans it on its raw bytes).
class MessageLimits {
  public:
    static constexpr std::size_t MaximumNesting = 32;
    static constexpr std::size_t MaximumHeaderBytes = 1024 * 1024;
    static constexpr std::size_t MaximumFieldBytes = 64 * 1024;
    static constexpr std::size_t MaximumHeaderFields = 10000;

    // Throws ExceptionHelper::Exception "Message nesting too deep" for more than MaximumNesting multipart or
    // message/rfc822 levels, "Message header too large" for a header block, an unfolded field or a field count
    // over its bound.
    static void Check(const char* begin, const char* end);
    // The same for the top-level header alone, which must end within the bytes given.
    static void CheckHeader(const char* begin, const char* end);

  private:
    static void Walk(const char* begin, const char* end, bool headerOnly);
};

}  // namespace CorvaneEmailProtection
