#include "MessageLimits.h"

#include "ExceptionHelper/Exception.h"

#include <mimetic/mimetic.h>

#include <strings.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneEmailProtection {

namespace {

// One level that may hold parts: a multipart with its delimiter ("--" and the boundary), or a message/rfc822 part
// (empty delimiter), whose message ends where the part does.
struct Level {
    std::string delimiter;
    mimetic::MimeEntity* entity;
};

// Where the body bytes being gathered go.
enum class Segment { None, Body, Preamble, Epilogue };

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The header's own comparison of a type with a literal reads as many bytes of the literal as the type holds, past
// its end when the type carries a NUL after the literal's letters: the lengths are compared first here.
bool Names(const mimetic::istring& value, const char* name) {
    return value.size() == std::strlen(name) && ::strncasecmp(value.data(), name, value.size()) == 0;
}

enum class LineKind { Field, Continuation, Ignored, NotAField };

// A header line as the parser has always read one: a name of printable characters other than the colon, blanks
// before the colon dropped, the value after the blanks that follow it; a line that starts with a colon is skipped;
// anything else ends the header and starts the body.
LineKind ReadHeaderLine(const char* line, const char* end, std::string& name, std::string& value) {
    if (line == end) return LineKind::NotAField;
    if (IsBlank(*line)) return LineKind::Continuation;
    if (*line == ':') return LineKind::Ignored;
    const char* at = line;
    while (at < end && *at > 32 && *at < 127 && *at != ':') ++at;
    const char* nameEnd = at;
    while (at < end && IsBlank(*at)) ++at;
    if (at == end || *at != ':') return LineKind::NotAField;
    name.assign(line, nameEnd);
    for (++at; at < end && IsBlank(*at);) ++at;
    value.assign(at, end);
    return LineKind::Field;
}

[[noreturn]] void TooLarge() { BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Message header too large")); }

}  // namespace

void MessageLimits::Check(const char* begin, const char* end) {
    mimetic::MimeEntity scratch;
    Walk(begin, end, false, scratch);
}

void MessageLimits::CheckHeader(const char* begin, const char* end) {
    mimetic::MimeEntity scratch;
    Walk(begin, end, true, scratch);
}

void MessageLimits::Load(const char* begin, const char* end, mimetic::MimeEntity& entity) {
    Walk(begin, end, false, entity);
}

void MessageLimits::LoadHeader(const char* begin, const char* end, mimetic::MimeEntity& entity) {
    Walk(begin, end, true, entity);
}

void MessageLimits::Walk(const char* begin, const char* end, bool headerOnly, mimetic::MimeEntity& root) {
    std::vector<Level> levels;
    mimetic::MimeEntity* current = &root;
    bool inHeader = true;
    std::size_t headerBytes = 0, fields = 0, fieldBytes = 0;
    std::string name, value;
    bool haveField = false;

    mimetic::MimeEntity* target = nullptr;
    Segment segment = Segment::None;
    const char* segmentBegin = nullptr;

    const auto endField = [&] {
        if (!haveField) return;
        mimetic::Header& header = current->header();
        const auto field = header.insert(header.end(), mimetic::Field());
        field->name(name);
        field->value(value);
        haveField = false;
    };
    const auto startSegment = [&](mimetic::MimeEntity* entity, Segment kind, const char* at) {
        target = entity;
        segment = kind;
        segmentBegin = at;
    };
    // The line end in front of a delimiter line belongs to the delimiter.
    const auto endSegment = [&](const char* at, bool beforeDelimiter) {
        if (!target) return;
        if (beforeDelimiter && at > segmentBegin && at[-1] == '\n') {
            --at;
            if (at > segmentBegin && at[-1] == '\r') --at;
        }
        mimetic::Body& body = target->body();
        std::string& bytes = segment == Segment::Preamble   ? body.preamble()
                             : segment == Segment::Epilogue ? body.epilogue()
                                                            : static_cast<std::string&>(body);
        bytes.append(segmentBegin, at);
        target = nullptr;
        segment = Segment::None;
    };
    const auto newChild = [&](mimetic::MimeEntity* parent) {
        std::unique_ptr<mimetic::MimeEntity> child(new mimetic::MimeEntity);
        parent->body().parts().push_back(child.get());
        current = child.release();
        inHeader = true;
        headerBytes = fields = fieldBytes = 0;
    };
    const auto endHeader = [&](const char* bodyBegin) {
        endField();
        // The type the model will have: the header's own reading of the fields just stored.
        const mimetic::ContentType& type = static_cast<const mimetic::Header&>(current->header()).contentType();
        const std::string boundary = Names(type.type(), "multipart") ? type.param("boundary") : std::string();
        const bool message = Names(type.type(), "message") && Names(type.subtype(), "rfc822");
        if (!boundary.empty() || message) {
            levels.push_back(Level{message ? std::string() : "--" + boundary, current});
            if (levels.size() > MaximumNesting)
                BOOST_THROW_EXCEPTION(NestingTooDeep());
        }
        if (message) {
            // A nested message's header follows its part's header at once.
            newChild(current);
            return;
        }
        inHeader = false;
        startSegment(current, boundary.empty() ? Segment::Body : Segment::Preamble, bodyBegin);
    };

    for (const char* line = begin; line < end;) {
        const void* const feed = std::memchr(line, '\n', static_cast<std::size_t>(end - line));
        const char* lineEnd = feed ? static_cast<const char*>(feed) : end;
        const char* next = lineEnd < end ? lineEnd + 1 : end;
        const char* textEnd = lineEnd > line && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        const std::size_t length = static_cast<std::size_t>(textEnd - line);

        if (inHeader) {
            headerBytes += static_cast<std::size_t>(next - line);
            if (headerBytes > MaximumHeaderBytes) TooLarge();
            if (length == 0) {
                if (headerOnly) {
                    endField();
                    return;
                }
                endHeader(next);
                line = next;
                continue;
            }
            std::string lineName, lineValue;
            const LineKind kind = haveField || !IsBlank(*line) ? ReadHeaderLine(line, textEnd, lineName, lineValue)
                                                               : LineKind::NotAField;
            if (kind == LineKind::Continuation) {
                fieldBytes += length;
                if (fieldBytes > MaximumFieldBytes) TooLarge();
                const char* text = line;
                while (text < textEnd && IsBlank(*text)) ++text;
                // Unfolded with one blank; a value that starts on the next line starts at its first character.
                if (!value.empty()) value += ' ';
                value.append(text, textEnd);
                line = next;
                continue;
            }
            if (kind == LineKind::Field || kind == LineKind::Ignored) {
                endField();
                if (++fields > MaximumHeaderFields) TooLarge();
                fieldBytes = length;
                if (fieldBytes > MaximumFieldBytes) TooLarge();
                name.swap(lineName);
                value.swap(lineValue);
                haveField = kind == LineKind::Field;
                line = next;
                continue;
            }
            // Not a field: the header ended without its empty line, and this line is the first of the body.
            if (headerOnly) {
                endField();
                return;
            }
            headerBytes -= static_cast<std::size_t>(next - line);
            endHeader(line);
            continue;
        }
        if (length >= 2 && line[0] == '-' && line[1] == '-') {
            // The innermost level whose delimiter starts the line decides; the levels inside it end there.
            for (std::size_t level = levels.size(); level-- > 0;) {
                const std::string& delimiter = levels[level].delimiter;
                if (delimiter.empty() || length < delimiter.size() ||
                    std::string::traits_type::compare(line, delimiter.data(), delimiter.size()) != 0)
                    continue;
                const bool closing = length >= 2 + delimiter.size() && line[delimiter.size()] == '-' &&
                                     line[delimiter.size() + 1] == '-';
                endSegment(line, true);
                mimetic::MimeEntity* const parent = levels[level].entity;
                levels.resize(closing ? level : level + 1);
                if (closing)
                    startSegment(parent, Segment::Epilogue, next);
                else
                    newChild(parent);
                break;
            }
        }
        line = next;
    }
    if (headerOnly) TooLarge();
    if (inHeader) endField();
    endSegment(end, false);
}

}  // namespace CorvaneEmailProtection
