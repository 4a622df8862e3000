#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace AntispamEngine {

// What the rules look at in one mail message. The views point into the text the message was read from.
struct Message {
    // The top-level header fields, unfolded: the field name in lower case and the value without its blanks around.
    std::vector<std::pair<std::string, std::string>> headers;
    // The raw body as it came, transfer encodings and all.
    std::string_view body;
    // The decoded text of the base64 and quoted-printable text/* parts.
    std::vector<std::string> texts;
};

// The MIME structure is walked without recursion: at most MaximumDepth levels of multipart nesting are entered
// (deeper parts are judged only as raw text) and at most MaximumDecodedText bytes are decoded in all.
constexpr std::size_t MaximumDepth = 32;
constexpr std::size_t MaximumDecodedText = 4u << 20;

Message ReadMessage(std::string_view raw);

}  // namespace AntispamEngine
