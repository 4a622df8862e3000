#include "MessageLimits.h"

#include "ExceptionHelper/Exception.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace CorvaneEmailProtection {

namespace {

// One level that may hold parts: a multipart with its boundary, or the message of a message/rfc822 part (empty
// boundary), which ends where its enclosing part does.
typedef std::vector<std::string> Levels;

struct ContentType {
    bool multipart = false;
    bool message = false;
    std::string boundary;
};

// The type and the boundary parameter of a Content-Type value, read as leniently as the parser reads them.
ContentType Parse(const std::string& value) {
    ContentType result;
    const std::size_t semicolon = value.find(';');
    const std::string type = boost::algorithm::trim_copy(value.substr(0, semicolon));
    result.multipart = boost::istarts_with(type, "multipart/");
    result.message = boost::iequals(type, "message/rfc822");
    for (std::size_t at = semicolon; at != std::string::npos && at < value.size();) {
        const std::size_t next = value.find(';', at + 1);
        std::string parameter =
            boost::algorithm::trim_copy(value.substr(at + 1, next == std::string::npos ? next : next - at - 1));
        if (boost::istarts_with(parameter, "boundary")) {
            const std::size_t equals = parameter.find('=');
            if (equals != std::string::npos) {
                std::string boundary = boost::algorithm::trim_copy(parameter.substr(equals + 1));
                if (boundary.size() >= 2 && boundary.front() == '"') {
                    const std::size_t close = boundary.find('"', 1);
                    boundary = boundary.substr(1, close == std::string::npos ? std::string::npos : close - 1);
                }
                result.boundary = boundary;
            }
        }
        at = next;
    }
    return result;
}

[[noreturn]] void TooLarge() { BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Message header too large")); }

}  // namespace

void MessageLimits::Check(const char* begin, const char* end) { Walk(begin, end, false); }

void MessageLimits::CheckHeader(const char* begin, const char* end) { Walk(begin, end, true); }

void MessageLimits::Walk(const char* begin, const char* end, bool headerOnly) {
    Levels levels;
    bool inHeader = true;
    std::size_t headerBytes = 0, fields = 0, fieldBytes = 0;
    std::string field;  // the current field while it may be the Content-Type, unfolded
    bool fieldIsContentType = false;
    ContentType type;

    const auto endField = [&] {
        if (fieldIsContentType) type = Parse(field.substr(field.find(':') + 1));
        field.clear();
        fieldIsContentType = false;
    };
    const auto endHeader = [&] {
        endField();
        const bool opens = (type.multipart && !type.boundary.empty()) || type.message;
        if (opens) {
            levels.push_back(type.message ? std::string() : type.boundary);
            if (levels.size() > MaximumNesting)
                BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Message nesting too deep"));
        }
        // A nested message's header follows its part's header at once.
        inHeader = type.message;
        headerBytes = fields = fieldBytes = 0;
        type = ContentType();
    };

    for (const char* line = begin; line < end;) {
        const void* const feed = std::memchr(line, '\n', static_cast<std::size_t>(end - line));
        const char* lineEnd = feed ? static_cast<const char*>(feed) : end;
        const char* next = lineEnd < end ? lineEnd + 1 : end;
        const char* textEnd = lineEnd > line && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        const std::size_t length = static_cast<std::size_t>(textEnd - line);

        if (inHeader) {
            if (headerOnly && length == 0) return;
            headerBytes += static_cast<std::size_t>(next - line);
            if (headerBytes > MaximumHeaderBytes) TooLarge();
            if (length == 0) {
                endHeader();
            } else if (*line == ' ' || *line == '\t') {
                fieldBytes += length;
                if (fieldBytes > MaximumFieldBytes) TooLarge();
                if (fieldIsContentType) field.append(line, textEnd);
            } else {
                endField();
                if (++fields > MaximumHeaderFields) TooLarge();
                fieldBytes = length;
                if (fieldBytes > MaximumFieldBytes) TooLarge();
                fieldIsContentType = length > 13 && boost::istarts_with(std::string(line, 13), "content-type:");
                if (fieldIsContentType) field.assign(line, textEnd);
            }
        } else if (length >= 2 && line[0] == '-' && line[1] == '-') {
            // The innermost level whose boundary starts the line decides; the levels inside it end there.
            for (std::size_t level = levels.size(); level-- > 0;) {
                const std::string& boundary = levels[level];
                if (boundary.empty() || length < 2 + boundary.size() ||
                    std::string::traits_type::compare(line + 2, boundary.data(), boundary.size()) != 0)
                    continue;
                const bool closing = length >= 4 + boundary.size() && line[2 + boundary.size()] == '-' &&
                                     line[3 + boundary.size()] == '-';
                levels.resize(closing ? level : level + 1);
                inHeader = !closing;
                break;
            }
        }
        line = next;
    }
    if (headerOnly) TooLarge();
}

}  // namespace CorvaneEmailProtection
