#include "Message.h"

#include "TextMatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>

namespace AntispamEngine {

namespace {

// RFC 2046 allows 70; longer ones are no boundary of a well-formed message and are not walked.
constexpr std::size_t MaximumBoundary = 200;

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (Blank(text.front()) || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (Blank(text.back()) || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

// The next line (without its end) from `position`, which moves past the line end.
std::string_view NextLine(std::string_view text, std::size_t& position) {
    const std::size_t end = text.find('\n', position);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(position, stop - position);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    position = end == std::string_view::npos ? text.size() : end + 1;
    return line;
}

bool LooksLikeField(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c <= ' ' || c >= 0x7f) return false;
    }
    return true;
}

// The entity's header fields and its body. Header lines run to the first blank line; a first line that is no
// field means the entity has no header at all.
std::string_view SplitHeaders(std::string_view text, std::vector<std::pair<std::string, std::string>>& headers) {
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t lineStart = position;
        const std::string_view line = NextLine(text, position);
        if (line.empty()) return text.substr(position);
        if (Blank(line.front()) && !headers.empty()) {
            headers.back().second += ' ';
            headers.back().second += std::string(Trim(line));
            continue;
        }
        if (!LooksLikeField(line)) return text.substr(lineStart);
        const std::size_t colon = line.find(':');
        headers.emplace_back(VendorRuleText::LowerAscii(Trim(line.substr(0, colon))),
                             std::string(Trim(line.substr(colon + 1))));
    }
    return std::string_view();
}

std::string Field(const std::vector<std::pair<std::string, std::string>>& headers, const char* name) {
    for (const auto& [field, value] : headers)
        if (field == name) return value;
    return std::string();
}

// A parameter of a structured field ("boundary" of Content-Type), quotes taken off.
std::string Parameter(const std::string& value, const std::string& name) {
    std::size_t position = value.find(';');
    while (position != std::string::npos && position < value.size()) {
        ++position;
        while (position < value.size() && Blank(value[position])) ++position;
        const std::size_t equals = value.find('=', position);
        if (equals == std::string::npos) return std::string();
        const std::string key =
            VendorRuleText::LowerAscii(Trim(std::string_view(value).substr(position, equals - position)));
        std::string parameter;
        position = equals + 1;
        if (position < value.size() && value[position] == '"') {
            ++position;
            while (position < value.size() && value[position] != '"') {
                if (value[position] == '\\' && position + 1 < value.size()) ++position;
                parameter += value[position++];
            }
            position = value.find(';', position);
        } else {
            const std::size_t end = value.find(';', position);
            parameter = std::string(Trim(std::string_view(value).substr(
                position, end == std::string::npos ? std::string::npos : end - position)));
            position = end;
        }
        if (key == name) return parameter;
    }
    return std::string();
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = VendorRuleText::LowerAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void DecodeBase64(std::string_view text, std::size_t budget, std::string& decoded) {
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (decoded.size() >= budget || c == '=') return;
        const int value = Base64Value(c);
        if (value < 0) continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            decoded += static_cast<char>((bits >> count) & 0xff);
        }
    }
}

void DecodeQuotedPrintable(std::string_view text, std::size_t budget, std::string& decoded) {
    for (std::size_t i = 0; i < text.size() && decoded.size() < budget; ++i) {
        if (text[i] != '=') {
            decoded += text[i];
            continue;
        }
        if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (i + 1 < text.size() && text[i + 1] == '\n') {
            i += 1;
        } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
        } else {
            decoded += '=';
        }
    }
}

}  // namespace

namespace {

// An open multipart level: its boundary, that boundary's hash, and the depth of its parts.
struct Level {
    std::string boundary;
    std::uint64_t hash;
    std::size_t depth;
};

// Delimiter lines are recognised by hashes of their first bytes, with a base drawn once per process, so that no
// message can be made to collide with the boundaries of its levels.
std::uint64_t HashBase() {
    static const std::uint64_t base = [] {
        std::random_device device;
        return ((static_cast<std::uint64_t>(device()) << 32) | device()) | 1;
    }();
    return base;
}

std::uint64_t Hash(std::string_view text) {
    const std::uint64_t base = HashBase();
    std::uint64_t hash = 0;
    for (const char c : text) hash = hash * base + static_cast<unsigned char>(c) + 1;
    return hash;
}

// Which open level a line starting with "--" delimits (innermost first), and whether it closes that level; npos
// for none. A delimiter is "--", the boundary, then the line's end (blanks allowed) or "--". The line's first
// bytes are hashed once, each level costs a constant, and bytes are compared only for the level that matches, so
// a line costs its length once whatever the levels are.
std::size_t Delimits(std::string_view line, const std::vector<Level>& levels, bool& closing) {
    std::size_t contentEnd = line.size();
    while (contentEnd > 2 && (Blank(line[contentEnd - 1]) || line[contentEnd - 1] == '\r')) --contentEnd;
    const std::string_view rest = line.substr(2);
    // Hashed only as far as the longest boundary the line can hold.
    std::size_t needed = 0;
    for (const Level& level : levels)
        if (level.boundary.size() <= rest.size()) needed = std::max(needed, level.boundary.size());
    if (needed == 0) return std::string_view::npos;
    std::uint64_t prefix[MaximumBoundary + 1];
    const std::uint64_t base = HashBase();
    prefix[0] = 0;
    for (std::size_t i = 0; i < needed; ++i) prefix[i + 1] = prefix[i] * base + static_cast<unsigned char>(rest[i]) + 1;
    for (std::size_t level = levels.size(); level-- > 0;) {
        const std::string& boundary = levels[level].boundary;
        if (boundary.size() > needed || prefix[boundary.size()] != levels[level].hash) continue;
        const std::size_t after = 2 + boundary.size();
        closing = line.substr(after, 2) == "--";
        if (!closing && after < contentEnd) continue;
        if (rest.compare(0, boundary.size(), boundary) != 0) continue;
        return level;
    }
    return std::string_view::npos;
}

}  // namespace

// One pass over the message, its open multipart levels on a stack: a line is looked at once however deep it lies,
// so the walk takes time linear in the message whatever its nesting (walking each level's parts again would cost
// the depth times the message).
Message ReadMessage(std::string_view raw) {
    Message message;
    message.body = SplitHeaders(raw, message.headers);

    std::size_t decodedSize = 0;
    std::vector<Level> levels;
    // The encoded text part being read: where its body starts and its transfer encoding.
    std::size_t leafStart = std::string_view::npos;
    std::string leafEncoding;

    const auto endLeaf = [&](std::size_t end, bool beforeDelimiter) {
        if (leafStart == std::string_view::npos) return;
        if (beforeDelimiter && end > leafStart && raw[end - 1] == '\n') --end;
        if (beforeDelimiter && end > leafStart && raw[end - 1] == '\r') --end;
        const std::string_view body = raw.substr(leafStart, end - leafStart);
        leafStart = std::string_view::npos;
        if (decodedSize >= MaximumDecodedText) return;
        std::string decoded;
        const std::size_t budget = MaximumDecodedText - decodedSize;
        if (leafEncoding == "base64")
            DecodeBase64(body, budget, decoded);
        else
            DecodeQuotedPrintable(body, budget, decoded);
        decodedSize += decoded.size();
        message.texts.push_back(std::move(decoded));
    };
    // An entity starting at `position` (its header first; the top level's is read already): a multipart opens a
    // level, a message/rfc822 part's message follows at once, an encoded text part is read to its end. Where
    // reading goes on.
    const auto begin = [&](std::size_t position, std::size_t depth, bool top) {
        for (;;) {
            std::vector<std::pair<std::string, std::string>> headers;
            const std::string_view body = top ? message.body : SplitHeaders(raw.substr(position), headers);
            const auto& fields = top ? message.headers : headers;
            const std::size_t bodyStart = body.data() ? static_cast<std::size_t>(body.data() - raw.data()) : raw.size();
            const std::string contentType = Field(fields, "content-type");
            const std::string type =
                VendorRuleText::LowerAscii(Trim(std::string_view(contentType).substr(0, contentType.find(';'))));
            if (type.compare(0, 10, "multipart/") == 0) {
                const std::string boundary = Parameter(contentType, "boundary");
                if (!boundary.empty() && boundary.size() <= MaximumBoundary && depth < MaximumDepth)
                    levels.push_back(Level{boundary, Hash(boundary), depth + 1});
                return bodyStart;
            }
            if (type == "message/rfc822") {
                if (depth >= MaximumDepth) return bodyStart;
                position = bodyStart;
                ++depth;
                top = false;
                continue;
            }
            if (!type.empty() && type.compare(0, 5, "text/") != 0) return bodyStart;
            // Text that travels as it is is matched in the raw body already; only encoded text needs decoding.
            const std::string encoding = VendorRuleText::LowerAscii(Trim(Field(fields, "content-transfer-encoding")));
            if (encoding == "base64" || encoding == "quoted-printable") {
                leafStart = bodyStart;
                leafEncoding = encoding;
            }
            return bodyStart;
        }
    };

    std::size_t position = begin(0, 0, true);
    while (position < raw.size()) {
        const void* const feed = std::memchr(raw.data() + position, '\n', raw.size() - position);
        const std::size_t lineEnd = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - raw.data())
                                         : raw.size();
        const std::size_t next = feed ? lineEnd + 1 : raw.size();
        const std::string_view line = raw.substr(position, lineEnd - position);
        bool closing = false;
        const std::size_t level = !levels.empty() && line.size() >= 2 && line[0] == '-' && line[1] == '-'
                                      ? Delimits(line, levels, closing)
                                      : std::string_view::npos;
        if (level == std::string_view::npos) {
            position = next;
            continue;
        }
        // The levels inside the one delimited end here, and so does the part being read.
        endLeaf(position, true);
        const std::size_t depth = levels[level].depth;
        levels.resize(closing ? level : level + 1);
        position = closing ? next : begin(next, depth, false);
    }
    endLeaf(raw.size(), false);
    return message;
}

}  // namespace AntispamEngine
