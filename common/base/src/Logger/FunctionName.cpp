#include "Logger/FunctionName.h"

#include <cstring>
#include <utility>
#include <vector>

namespace Logger {

namespace {

bool IsIdentifierCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsOperatorKeyword(const std::string& text, std::size_t i) {
    static const char keyword[] = "operator";
    const std::size_t length = sizeof(keyword) - 1;
    if (text.compare(i, length, keyword) != 0) return false;
    if (i > 0 && IsIdentifierCharacter(text[i - 1])) return false;
    return i + length >= text.size() || !IsIdentifierCharacter(text[i + length]);
}

// Skips the operator's own symbol (or the type of a conversion operator) so that its brackets and blanks are
// not taken for template brackets, a parameter list or the blank after a return type.
std::size_t SkipOperatorName(const std::string& text, std::size_t i) {
    i += std::strlen("operator");
    if (text.compare(i, 2, "()") == 0) return i + 2;
    if (i < text.size() && text[i] != ' ') {
        static const char symbols[] = "<>=!+-*/%^&|~[],";
        while (i < text.size() && std::strchr(symbols, text[i]) && text[i] != '\0') ++i;
        return i;
    }
    // A conversion operator's type may hold template brackets of its own.
    int angleDepth = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '(' && angleDepth == 0) break;
        if (c == '<') ++angleDepth;
        if (c == '>' && angleDepth > 0) --angleDepth;
        ++i;
    }
    return i;
}

// "[with I = Ns::IKernel; int N = 3; std::string = ...]" gives (I, Ns::IKernel), (N, 3); entries that name a
// typedef rather than a template parameter are of no use for the name and are left out.
std::vector<std::pair<std::string, std::string>> TemplateArguments(const std::string& list) {
    std::vector<std::pair<std::string, std::string>> arguments;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = start;
        int depth = 0;
        for (; end < list.size(); ++end) {
            const char c = list[end];
            if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
            if ((c == '>' || c == ')' || c == ']' || c == '}') && depth > 0) --depth;
            if (c == ';' && depth == 0) break;
        }
        const std::string entry = list.substr(start, end - start);
        start = end + 1;
        while (start < list.size() && list[start] == ' ') ++start;

        const std::size_t equals = entry.find(" = ");
        if (equals == std::string::npos) continue;
        std::string name = entry.substr(0, equals);
        const std::size_t blank = name.rfind(' ');
        if (blank != std::string::npos) name.erase(0, blank + 1);
        bool plain = !name.empty();
        for (char c : name) plain = plain && IsIdentifierCharacter(c);
        if (plain) arguments.emplace_back(name, entry.substr(equals + 3));
    }
    return arguments;
}

// Replaces template parameter names inside template brackets only: outside them the same identifier would be a
// namespace, class or function name.
std::string SubstituteTemplateArguments(const std::string& name,
                                        const std::vector<std::pair<std::string, std::string>>& arguments) {
    std::string result;
    int angleDepth = 0;
    std::size_t i = 0;
    while (i < name.size()) {
        if (IsOperatorKeyword(name, i)) {
            const std::size_t end = SkipOperatorName(name, i);
            result.append(name, i, end - i);
            i = end;
            continue;
        }
        const char c = name[i];
        if (IsIdentifierCharacter(c)) {
            std::size_t end = i;
            while (end < name.size() && IsIdentifierCharacter(name[end])) ++end;
            const std::string identifier = name.substr(i, end - i);
            const std::string* replacement = nullptr;
            if (angleDepth > 0)
                for (const auto& argument : arguments)
                    if (argument.first == identifier) replacement = &argument.second;
            result += replacement ? *replacement : identifier;
            i = end;
            continue;
        }
        if (c == '<') ++angleDepth;
        if (c == '>' && angleDepth > 0) --angleDepth;
        result += c;
        ++i;
    }
    return result;
}

}  // namespace

std::string QualifiedFunctionName(const char* prettyFunction) {
    if (!prettyFunction) return std::string();
    std::string signature = prettyFunction;

    std::vector<std::pair<std::string, std::string>> arguments;
    const std::size_t with = signature.rfind(" [with ");
    if (with != std::string::npos && !signature.empty() && signature.back() == ']') {
        arguments = TemplateArguments(signature.substr(with + 7, signature.size() - with - 8));
        signature.erase(with);
    }

    // The name starts after the last blank outside brackets (the end of the return type) and ends at the first
    // parameter list outside brackets.
    std::size_t nameStart = 0;
    int depth = 0;
    std::size_t i = 0;
    while (i < signature.size()) {
        if (depth == 0 && IsOperatorKeyword(signature, i)) {
            i = SkipOperatorName(signature, i);
            continue;
        }
        const char c = signature[i];
        if (c == '(' && depth == 0) {
            return SubstituteTemplateArguments(signature.substr(nameStart, i - nameStart), arguments);
        }
        if (c == '<' || c == '(' || c == '[') ++depth;
        if ((c == '>' || c == ')' || c == ']') && depth > 0) --depth;
        if (c == ' ' && depth == 0) nameStart = i + 1;
        ++i;
    }
    return prettyFunction;
}

}  // namespace Logger
