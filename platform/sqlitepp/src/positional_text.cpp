#include "positional_text.h"

namespace sqlitepp::detail {

namespace {

// The characters SQLite's tokenizer lets a parameter name continue with.
bool is_name_character(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '_' || byte == '$' || byte >= 0x80;
}

// The end of a quoted part that starts at `begin` with `open` and ends with `close`; a doubled closing quote
// inside it stands for the quote itself. Unterminated text runs to the end, where SQLite reports it.
std::string::size_type quoted_end(const std::string& text, std::string::size_type begin, char close) {
    std::string::size_type i = begin + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            if (close != ']' && i + 1 < text.size() && text[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

}  // namespace

std::string positional_text(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    std::string::size_type i = 0;
    while (i < text.size()) {
        const char c = text[i];
        std::string::size_type end = i + 1;
        if (c == '\'' || c == '"' || c == '`') {
            end = quoted_end(text, i, c);
        } else if (c == '[') {
            end = quoted_end(text, i, ']');
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            end = text.find('\n', i);
            end = end == std::string::npos ? text.size() : end + 1;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            end = text.find("*/", i + 2);
            end = end == std::string::npos ? text.size() : end + 2;
        } else if (c == ':' && i + 1 < text.size() && is_name_character(text[i + 1])) {
            end = i + 1;
            while (end < text.size() && is_name_character(text[end])) ++end;
            result += '?';
            i = end;
            continue;
        }
        result.append(text, i, end - i);
        i = end;
    }
    return result;
}

}  // namespace sqlitepp::detail
