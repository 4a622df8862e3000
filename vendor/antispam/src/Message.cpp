#include "Message.h"

#include "TextMatch.h"

#include <cstdint>

namespace AntispamEngine {

namespace {

// RFC 2046 allows 70; longer ones are no boundary of a well-formed message and are not walked.
constexpr std::size_t MaximumBoundary = 200;

struct Entity {
    std::string_view text;
    std::size_t depth;
};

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

// The parts of a multipart body: the text between each delimiter line ("--" boundary at a line start) and the line
// end before the next one, up to the closing delimiter.
std::vector<std::string_view> Parts(std::string_view body, const std::string& boundary) {
    std::vector<std::string_view> parts;
    const VendorRuleText::Needle delimiter("--" + boundary);
    std::size_t partStart = std::string_view::npos;
    for (std::size_t found = delimiter.Find(body); found != std::string_view::npos;
         found = delimiter.Find(body, found + 1)) {
        if (found > 0 && body[found - 1] != '\n') continue;
        // "--b1" is no delimiter of "--b10": the boundary must end at the line end, blanks, or the closing "--".
        const std::size_t after = found + 2 + boundary.size();
        const bool closing = body.substr(after, 2) == "--";
        std::size_t lineEnd = after;
        const std::string_view tail = NextLine(body, lineEnd);
        if (!closing && Trim(tail).size() != 0) continue;
        if (partStart != std::string_view::npos) {
            std::size_t end = found;
            if (end > partStart && body[end - 1] == '\n') --end;
            if (end > partStart && body[end - 1] == '\r') --end;
            parts.push_back(body.substr(partStart, end - partStart));
        }
        if (closing) break;
        partStart = lineEnd;
    }
    return parts;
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

Message ReadMessage(std::string_view raw) {
    Message message;
    message.body = SplitHeaders(raw, message.headers);

    std::size_t decodedSize = 0;
    std::vector<Entity> pending{Entity{raw, 0}};
    while (!pending.empty()) {
        const Entity entity = pending.back();
        pending.pop_back();
        std::vector<std::pair<std::string, std::string>> headers;
        const std::string_view body = entity.depth == 0 ? message.body : SplitHeaders(entity.text, headers);
        const auto& fields = entity.depth == 0 ? message.headers : headers;
        const std::string contentType = Field(fields, "content-type");
        const std::string type =
            VendorRuleText::LowerAscii(Trim(std::string_view(contentType).substr(0, contentType.find(';'))));

        if (type.compare(0, 10, "multipart/") == 0) {
            const std::string boundary = Parameter(contentType, "boundary");
            if (boundary.empty() || boundary.size() > MaximumBoundary || entity.depth >= MaximumDepth) continue;
            const std::vector<std::string_view> parts = Parts(body, boundary);
            for (auto part = parts.rbegin(); part != parts.rend(); ++part)
                pending.push_back(Entity{*part, entity.depth + 1});
            continue;
        }
        if (type == "message/rfc822") {
            if (entity.depth < MaximumDepth) pending.push_back(Entity{body, entity.depth + 1});
            continue;
        }
        if (!type.empty() && type.compare(0, 5, "text/") != 0) continue;

        // Text that travels as it is is matched in the raw body already; only encoded text needs decoding.
        const std::string encoding = VendorRuleText::LowerAscii(Trim(Field(fields, "content-transfer-encoding")));
        if (encoding != "base64" && encoding != "quoted-printable") continue;
        if (decodedSize >= MaximumDecodedText) continue;
        std::string decoded;
        const std::size_t budget = MaximumDecodedText - decodedSize;
        if (encoding == "base64")
            DecodeBase64(body, budget, decoded);
        else
            DecodeQuotedPrintable(body, budget, decoded);
        decodedSize += decoded.size();
        message.texts.push_back(std::move(decoded));
    }
    return message;
}

}  // namespace AntispamEngine
