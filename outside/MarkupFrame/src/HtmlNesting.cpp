#include "HtmlNesting.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace MarkupFrame {
namespace Detail {

namespace {

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* candidate) { return name == candidate; });
}

bool IsVoid(const std::string& name) {
    return IsOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img",
                          "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Text up to the element's own end tag, read without tags (outside foreign content).
bool HoldsRawText(const std::string& name) {
    return IsOneOf(name, {"script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes"});
}

bool IsHeading(const std::string& name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// Elements a "p" start tag or a block start tag closes when a "p" is the current element.
bool ClosesParagraph(const std::string& name) {
    return IsHeading(name) ||
           IsOneOf(name, {"address", "article", "aside",    "blockquote", "center", "details", "dialog",  "dir",
                          "div",     "dl",      "fieldset", "figcaption", "figure", "footer",  "header",  "hgroup",
                          "main",    "menu",    "nav",      "ol",         "p",      "section", "summary", "ul",
                          "pre",     "listing", "form",     "li",         "dd",     "dt",      "hr",      "xmp"});
}

// Whether a start tag of `name` closes the current element `top` by rules every HTML parser applies.
bool ClosesCurrent(const std::string& name, const std::string& top) {
    if (top == "p") return ClosesParagraph(name);
    if (top == "li") return name == "li";
    if (top == "dd" || top == "dt") return name == "dd" || name == "dt";
    if (top == "option") return name == "option" || name == "optgroup";
    if (top == "td" || top == "th") return name == "td" || name == "th" || name == "tr";
    if (top == "tr") return name == "tr";
    if (IsHeading(top)) return IsHeading(name);
    return false;
}

// Elements an end tag never closes past: the HTML rules look no further (their scopes end there).
bool IsScopeBoundary(const std::string& name) {
    return IsOneOf(
        name,
        {"applet", "caption", "html",   "table", "td", "th", "marquee", "object", "template",       "ul",
         "ol",     "button",  "select", "mi",    "mo", "mn", "ms",      "mtext",  "annotation-xml", "foreignobject",
         "desc",   "title",   "svg",    "math"});
}

// End tags of table parts close the cells and rows open inside them.
bool IsTablePart(const std::string& name) { return IsOneOf(name, {"table", "tbody", "thead", "tfoot", "tr"}); }

// Elements whose end tag an ordinary end tag does not close past, beyond the scope boundaries.
bool IsSpecial(const std::string& name) {
    return IsHeading(name) ||
           IsOneOf(name, {"address", "article", "aside",    "blockquote", "body",   "center",   "colgroup",   "dd",
                          "details", "dir",     "div",      "dl",         "dt",     "fieldset", "figcaption", "figure",
                          "footer",  "form",    "frameset", "head",       "header", "hgroup",   "li",         "listing",
                          "main",    "menu",    "nav",      "p",          "pre",    "section",  "summary",    "tbody",
                          "tfoot",   "thead",   "tr",       "textarea",   "xmp",    "noscript"});
}

// Elements the HTML rules open again at the next text or tag after something else closed them (they stay on the
// list of active formatting elements), and the elements that end such a list's reach.
bool IsFormatting(const std::string& name) {
    return IsOneOf(name,
                   {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

bool IsMarker(const std::string& name) {
    return IsOneOf(name, {"applet", "caption", "marquee", "object", "td", "th", "template"});
}

// An element counted open.
struct OpenElement {
    std::string name;
};

// Closes the open element of that name where the HTML rules surely would; leaves the stack as it is otherwise.
// Formatting elements above it stay counted until their own end tag: the rules open them again at the next tag or
// text (however many there are, when their attributes differ), unless a marker between goes too.
void CloseByEndTag(std::vector<OpenElement>& open, const std::string& name) {
    for (std::size_t i = open.size(); i-- > 0;) {
        const std::string& element = open[i].name;
        if (element == name) {
            std::vector<OpenElement> reopened;
            if (!IsMarker(element)) {
                for (std::size_t above = i + 1; above < open.size() && !IsMarker(open[above].name); ++above)
                    if (IsFormatting(open[above].name)) reopened.push_back(std::move(open[above]));
            }
            open.resize(i);
            for (OpenElement& formatting : reopened) open.push_back(std::move(formatting));
            return;
        }
        if (IsTablePart(name) && (element == "td" || element == "th" || IsTablePart(element)) && element != "table")
            continue;
        if (IsScopeBoundary(element)) return;
        if (!IsSpecial(name) && IsSpecial(element)) return;
    }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool StartsWithAt(const std::string& text, std::size_t at, const char* prefix, bool ignoreCase) {
    const std::size_t length = std::strlen(prefix);
    if (text.size() - std::min(at, text.size()) < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[at + i];
        if (ignoreCase ? std::tolower(static_cast<unsigned char>(c)) != prefix[i] : c != prefix[i]) return false;
    }
    return true;
}

// The position after the tag whose name ends at `at` (its attributes read as the tokenizer reads them), or npos
// when the text ends inside it.
std::size_t SkipAttributes(const std::string& text, std::size_t at) {
    enum class State { BeforeName, Name, AfterName, BeforeValue, Unquoted, AfterQuoted };
    State state = State::BeforeName;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        switch (state) {
            case State::BeforeName:
            case State::AfterQuoted:
                if (c == '>') return i + 1;
                // '=' here starts a name; a quote is part of one.
                if (!IsSpace(c) && c != '/') state = State::Name;
                break;
            case State::Name:
                if (c == '>') return i + 1;
                if (c == '=') state = State::BeforeValue;
                if (IsSpace(c) || c == '/') state = State::AfterName;
                break;
            case State::AfterName:
                if (c == '>') return i + 1;
                if (c == '=')
                    state = State::BeforeValue;
                else if (!IsSpace(c) && c != '/')
                    state = State::Name;
                break;
            case State::BeforeValue:
                if (c == '>') return i + 1;
                if (c == '"' || c == '\'') {
                    i = text.find(c, i + 1);
                    if (i == std::string::npos) return i;
                    state = State::AfterQuoted;
                } else if (!IsSpace(c)) {
                    state = State::Unquoted;
                }
                break;
            case State::Unquoted:
                if (c == '>') return i + 1;
                if (IsSpace(c)) state = State::BeforeName;
                break;
        }
    }
    return std::string::npos;
}

// The position after a comment that starts at `at` ("<!--"), by the tokenizer's endings.
std::size_t SkipComment(const std::string& text, std::size_t at) {
    const std::size_t body = at + 4;
    if (StartsWithAt(text, body, ">", false)) return body + 1;
    if (StartsWithAt(text, body, "->", false)) return body + 2;
    for (std::size_t i = body; i < text.size(); ++i) {
        if (StartsWithAt(text, i, "-->", false)) return i + 3;
        if (StartsWithAt(text, i, "--!>", false)) return i + 4;
    }
    return std::string::npos;
}

// The position of the end tag that ends a raw text element, or npos.
std::size_t FindRawTextEnd(const std::string& text, std::size_t at, const std::string& name) {
    for (std::size_t i = text.find("</", at); i != std::string::npos; i = text.find("</", i + 2)) {
        const std::size_t after = i + 2 + name.size();
        if (StartsWithAt(text, i + 2, name.c_str(), true) &&
            (after == text.size() || IsSpace(text[after]) || text[after] == '/' || text[after] == '>'))
            return i;
    }
    return std::string::npos;
}

}  // namespace

bool HtmlNestsWithin(const std::string& markup, std::size_t limit) {
    std::vector<OpenElement> open;
    std::size_t foreign = 0;  // open "svg" and "math" elements, inside which no text is raw
    std::size_t i = 0;
    while (i < markup.size()) {
        const std::size_t start = markup.find('<', i);
        if (start == std::string::npos) break;
        i = start + 1;
        if (StartsWithAt(markup, start, "<!--", false)) {
            i = SkipComment(markup, start);
            continue;
        }
        if (StartsWithAt(markup, start, "<!", false) || StartsWithAt(markup, start, "<?", false)) {
            i = markup.find('>', start);
            i = i == std::string::npos ? i : i + 1;
            continue;
        }
        const bool end = StartsWithAt(markup, start, "</", false);
        const std::size_t nameStart = start + (end ? 2 : 1);
        if (nameStart >= markup.size()) break;
        if (!IsLetter(markup[nameStart])) {
            // "</" before anything else is a bogus comment up to '>'; "<" before anything else is text.
            if (end) {
                i = markup.find('>', nameStart);
                i = i == std::string::npos ? i : i + 1;
            }
            continue;
        }
        std::size_t nameEnd = nameStart;
        while (nameEnd < markup.size() && !IsSpace(markup[nameEnd]) && markup[nameEnd] != '/' && markup[nameEnd] != '>')
            ++nameEnd;
        std::string name = markup.substr(nameStart, nameEnd - nameStart);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        i = SkipAttributes(markup, nameEnd);
        // A tag the text ends inside is no tag.
        if (i == std::string::npos) break;

        if (end) {
            CloseByEndTag(open, name);
            foreign = static_cast<std::size_t>(std::count_if(open.begin(), open.end(), [](const OpenElement& element) {
                return element.name == "svg" || element.name == "math";
            }));
            continue;
        }
        if (IsVoid(name)) continue;
        while (!open.empty() && ClosesCurrent(name, open.back().name)) open.pop_back();
        open.push_back(OpenElement{name});
        if (open.size() > limit) return false;
        if (name == "svg" || name == "math") ++foreign;
        // Inside a list or a frame set the rules ignore these start tags; in foreign content they are elements.
        const bool tagsAsWritten = foreign == 0 && std::none_of(open.begin(), open.end(), [](const OpenElement& e) {
                                       return e.name == "select" || e.name == "frameset";
                                   });
        if (tagsAsWritten && name == "plaintext") return true;
        if (tagsAsWritten && HoldsRawText(name)) {
            i = FindRawTextEnd(markup, i, name);
            if (i == std::string::npos) break;
        }
    }
    return true;
}

}  // namespace Detail
}  // namespace MarkupFrame
