// The anti-spam engine's reader of a mail message: top-level header fields, the MIME structure walked without
// recursion to its depth limit, and the text parts decoded within their bound.

#include "Message.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const AntispamEngine::Message message = AntispamEngine::ReadMessage(raw);
    std::size_t decoded = 0;
    for (const auto& text : message.texts) decoded += text.size();
    if (decoded > AntispamEngine::MaximumDecodedText) std::abort();
    // The body is a view into the message it was read from.
    if (!message.body.empty() &&
        (message.body.data() < raw.data() || message.body.data() + message.body.size() > raw.data() + raw.size()))
        std::abort();
    return 0;
}
