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

// The elements the HTML rules call special: an end tag without rules of its own does not close past them.
bool IsSpecial(const std::string& name) {
    return IsHeading(name) || IsOneOf(name, {"address",
                                             "applet",
                                             "area",
                                             "article",
                                             "aside",
                                             "base",
                                             "basefont",
                                             "bgsound",
                                             "blockquote",
                                             "body",
                                             "br",
                                             "button",
                                             "caption",
                                             "center",
                                             "col",
                                             "colgroup",
                                             "dd",
                                             "details",
                                             "dir",
                                             "div",
                                             "dl",
                                             "dt",
                                             "embed",
                                             "fieldset",
                                             "figcaption",
                                             "figure",
                                             "footer",
                                             "form",
                                             "frame",
                                             "frameset",
                                             "head",
                                             "header",
                                             "hgroup",
                                             "hr",
                                             "html",
                                             "iframe",
                                             "img",
                                             "input",
                                             "keygen",
                                             "li",
                                             "link",
                                             "listing",
                                             "main",
                                             "marquee",
                                             "menu",
                                             "meta",
                                             "nav",
                                             "noembed",
                                             "noframes",
                                             "noscript",
                                             "object",
                                             "ol",
                                             "p",
                                             "param",
                                             "plaintext",
                                             "pre",
                                             "script",
                                             "search",
                                             "section",
                                             "select",
                                             "source",
                                             "style",
                                             "summary",
                                             "table",
                                             "tbody",
                                             "td",
                                             "template",
                                             "textarea",
                                             "tfoot",
                                             "th",
                                             "thead",
                                             "title",
                                             "tr",
                                             "track",
                                             "ul",
                                             "wbr",
                                             "xmp",
                                             "mi",
                                             "mo",
                                             "mn",
                                             "ms",
                                             "mtext",
                                             "annotation-xml",
                                             "foreignobject",
                                             "desc"});
}

// End tags with rules of their own, which close past special elements inside their scope.
bool HasScopedEndTag(const std::string& name) {
    return IsHeading(name) || IsTablePart(name) ||
           IsOneOf(name, {"address", "article", "aside", "blockquote", "button",     "center",   "details",  "dialog",
                          "dir",     "div",     "dl",    "fieldset",   "figcaption", "figure",   "footer",   "header",
                          "hgroup",  "listing", "main",  "menu",       "nav",        "ol",       "pre",      "search",
                          "section", "summary", "ul",    "p",          "li",         "dd",       "dt",       "applet",
                          "marquee", "object",  "td",    "th",         "caption",    "colgroup", "template", "select"});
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
void CloseByEndTag(std::vector<OpenElement>& open, const std::string& name, bool foreign) {
    // The rules let these end tags close nothing (the body and document stay open whatever comes after them).
    if (name == "body" || name == "html" || name == "head") return;
    // In foreign content an HTML start tag may have broken out of it unseen here: only the current element closes.
    if (foreign) {
        if (!open.empty() && open.back().name == name) open.pop_back();
        return;
    }
    for (std::size_t i = open.size(); i-- > 0;) {
        const std::string& element = open[i].name;
        if (element == name && name == "form") {
            // A form's end tag takes the form alone out, leaving what it held open.
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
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
        if (!HasScopedEndTag(name) && IsSpecial(element)) return;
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
std::size_t SkipAttributes(const std::string& text, std::size_t at, bool& selfClosing) {
    enum class State { BeforeName, Name, AfterName, BeforeValue, Unquoted, AfterQuoted };
    State state = State::BeforeName;
    // A '/' outside an attribute value, just before the '>', marks the tag self-closing.
    bool slash = false;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (state != State::BeforeValue && state != State::Unquoted) {
            if (c == '>') {
                selfClosing = slash;
                return i + 1;
            }
            slash = c == '/';
        }
        selfClosing = false;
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

// Where the rules may or may not read an element's content as text (a list, a frame set, a template and foreign
// content change how they take its start tag), every "<" before a letter counts as an element that opens and no
// end tag closes one, until the element's own end tag: counted either way, the count cannot fall short. Should
// another such element start meanwhile, the rules' state is past telling, and the count goes on so to the end.
// The position of that end tag, or npos (with tooDeep set when the count passed the limit).
std::size_t CountUncertainText(const std::string& markup, std::size_t at, const std::string& name,
                               std::vector<OpenElement>& open, std::size_t limit, bool& tooDeep) {
    bool told = name != "plaintext";
    for (std::size_t i = markup.find('<', at); i != std::string::npos && i + 1 < markup.size();
         i = markup.find('<', i + 1)) {
        if (markup[i + 1] == '/') {
            const std::size_t after = i + 2 + name.size();
            if (told && StartsWithAt(markup, i + 2, name.c_str(), true) &&
                (after == markup.size() || IsSpace(markup[after]) || markup[after] == '/' || markup[after] == '>'))
                return i;
            continue;
        }
        if (!IsLetter(markup[i + 1])) continue;
        std::size_t end = i + 1;
        while (end < markup.size() && !IsSpace(markup[end]) && markup[end] != '/' && markup[end] != '>') ++end;
        std::string tag = markup.substr(i + 1, end - i - 1);
        std::transform(tag.begin(), tag.end(), tag.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (IsVoid(tag)) continue;
        open.push_back(OpenElement{tag});
        if (open.size() > limit) {
            tooDeep = true;
            return std::string::npos;
        }
        if (HoldsRawText(tag) || tag == "plaintext") told = false;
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
        bool selfClosing = false;
        i = SkipAttributes(markup, nameEnd, selfClosing);
        // A tag the text ends inside is no tag.
        if (i == std::string::npos) break;

        if (end) {
            CloseByEndTag(open, name, foreign > 0);
            foreign = static_cast<std::size_t>(std::count_if(open.begin(), open.end(), [](const OpenElement& element) {
                return element.name == "svg" || element.name == "math";
            }));
            continue;
        }
        // The document, its head and body are there once, whatever the markup says.
        if (name == "html" || name == "head" || name == "body") continue;
        // In foreign content a tag that closes itself opens nothing, and the HTML void names are elements like any
        // other (but for those that break out of it).
        if (foreign > 0 ? selfClosing || IsOneOf(name, {"br", "img", "hr", "embed", "meta"}) : IsVoid(name)) continue;
        while (!open.empty() && ClosesCurrent(name, open.back().name)) open.pop_back();
        open.push_back(OpenElement{name});
        if (open.size() > limit) return false;
        if (name == "svg" || name == "math") ++foreign;
        if (name != "plaintext" && !HoldsRawText(name)) continue;
        // Inside a list, a frame set or a template the rules may ignore these start tags; in foreign content they
        // are plain elements.
        const bool surelyText = foreign == 0 && std::none_of(open.begin(), open.end(), [](const OpenElement& e) {
                                    return e.name == "select" || e.name == "frameset" || e.name == "template";
                                });
        if (!surelyText) {
            bool tooDeep = false;
            i = CountUncertainText(markup, i, name, open, limit, tooDeep);
            if (tooDeep) return false;
            if (i == std::string::npos) break;
            continue;
        }
        if (name == "plaintext") return true;
        i = FindRawTextEnd(markup, i, name);
        if (i == std::string::npos) break;
    }
    return true;
}

}  // namespace Detail
}  // namespace MarkupFrame
