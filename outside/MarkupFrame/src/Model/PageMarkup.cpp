#include "PageMarkup.h"

#include "ElementImpl.h"
#include "Facets.h"
#include "PageState.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace MarkupFrame {
namespace Detail {

namespace {

using StringHelper::ToNarrow;

// What could run in a browser, or send it elsewhere: left out with everything it holds.
constexpr std::array<const char*, 10> droppedElements{"script", "noscript", "iframe", "frame", "frameset",
                                                      "object", "embed",    "applet", "base",  "meta"};
// Elements HTML writes without an end tag, nor content.
constexpr std::array<const char*, 14> voidElements{"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                                   "input", "link", "meta", "param", "source", "track", "wbr"};
// Attributes a browser reads as an address.
constexpr std::array<const char*, 18> addressAttributes{
    "href", "src",    "action", "formaction", "xlink:href", "poster",   "background", "data",     "codebase",
    "cite", "srcset", "ping",   "lowsrc",     "dynsrc",     "longdesc", "usemap",     "manifest", "archive"};
// Attributes the view's form writes itself; a page's own are left out.
constexpr std::array<const char*, 9> viewAttributes{"data-handle",   "data-tag",      "data-page",
                                                    "data-datetime", "data-progress", "data-caption",
                                                    "data-offset",   "data-total",    "data-rows"};
// Elements a browser would drop inside a page; written as div elements.
constexpr std::array<const char*, 3> documentElements{"html", "head", "body"};

template <std::size_t Size>
bool IsOneOf(const std::string& name, const std::array<const char*, Size>& names) {
    return std::any_of(names.begin(), names.end(), [&](const char* entry) { return name == entry; });
}

bool IsDateTimeInput(const Node& element) {
    if (element.name != "input") return false;
    const std::string type = Lower(element.Attribute("type"));
    return type == "datetime-local" || type == "datetime" || type == "date" || type == "time";
}

// An address a browser would run, read as a browser reads it: tabs and line ends anywhere and leading spaces
// and control characters do not count, nor letter case.
bool IsScriptAddress(const std::string& address) {
    std::string scheme;
    for (char c : address) {
        if (c == '\t' || c == '\n' || c == '\r') continue;
        if (scheme.empty() && static_cast<unsigned char>(c) <= 0x20) continue;
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == ':' || scheme.size() > 16) break;
    }
    return scheme == "javascript:" || scheme == "vbscript:";
}

// A relative address: no scheme, not from the server's root, not within the page.
bool IsRelativeAddress(const std::string& address) {
    if (address.empty() || address[0] == '/' || address[0] == '#' || address[0] == '?') return false;
    const std::size_t colon = address.find(':');
    return colon == std::string::npos || address.find_first_of("/?#") < colon;
}

void WriteAttribute(const std::string& name, const std::string& value, std::string& out) {
    out += ' ';
    out += name;
    out += "=\"";
    out += EscapeAttribute(value);
    out += '"';
}

class PageWriter : public MarkupForm {
  public:
    PageWriter(PageForm form, ViewHandles* handles) : form_(form), handles_(handles) {}

    void Write(const PageState& page, std::string& out) {
        if (!page.root) return;
        if (form_ == PageForm::View) roots_.emplace_back(page.root.get(), ToNarrow(page.pageFile));
        WriteMarkup(*page.root, out, this);
    }

    bool Writes(const Node& element) override {
        if (form_ == PageForm::Dump) return true;
        // A browser drops a list's caption element and keeps its text as stray text of the list; the list
        // carries the caption's text instead (WriteSelectState), and the view draws it as the list's first entry.
        return !IsOneOf(element.name, droppedElements) && !IsSelectCaption(element);
    }

    void WriteStartTag(const Node& element, std::string& out) override {
        if (form_ == PageForm::Dump) return MarkupForm::WriteStartTag(element, out);
        out += '<';
        out += ViewName(element);
        if (handles_) (*handles_)[element.handle] = const_cast<Node&>(element).weak_from_this();
        WriteAttribute("data-handle", std::to_string(element.handle), out);
        if (ViewName(element) != element.name) WriteAttribute("data-tag", element.name, out);
        for (const auto& root : roots_)
            if (root.first == &element) WriteAttribute("data-page", root.second, out);
        if (element.name == "head" && !element.HasAttribute("hidden")) WriteAttribute("hidden", "hidden", out);

        const bool isSelect = element.name == "select";
        const bool isOption = element.name == "option";
        for (const auto& attribute : element.attributes) {
            const std::string& name = attribute.first;
            if (!IsName(name) || name.compare(0, 2, "on") == 0 || IsOneOf(name, viewAttributes)) continue;
            if ((isSelect || isOption) && name == "value") continue;
            if (IsOneOf(name, addressAttributes)) {
                if (IsScriptAddress(attribute.second)) continue;
                if ((name == "href" || name == "src") && IsRelativeAddress(attribute.second)) {
                    WriteAttribute(name, "skin/" + attribute.second, out);
                    continue;
                }
            }
            WriteAttribute(name, attribute.second, out);
        }
        if (isSelect) WriteSelectState(element, out);
        if (isOption) {
            const auto value = optionValues_.find(&element);
            if (value != optionValues_.end()) WriteAttribute("value", std::to_string(value->second), out);
        }
        if (IsDateTimeInput(element)) WriteAttribute("data-datetime", element.Attribute("value"), out);
        if (element.name == "progress") WriteAttribute("data-progress", element.Attribute("value"), out);
        if (element.name == "table") WriteTableState(element, out);
    }

    void WriteEmptyEnd(const Node& element, std::string& out) override {
        if (form_ == PageForm::Dump) return MarkupForm::WriteEmptyEnd(element, out);
        out += '>';
        if (!IsOneOf(element.name, voidElements)) WriteEndTag(element, out);
    }

    void WriteEndTag(const Node& element, std::string& out) override {
        out += "</";
        out += form_ == PageForm::Dump ? element.name : ViewName(element);
        out += '>';
    }

    bool HasFrames(const Node& element) override {
        if (form_ == PageForm::Dump) return !element.frames.empty();
        return element.shownFrame && element.shownFrame->root;
    }

    void WriteFrames(const Node& element, std::string& out) override {
        if (form_ == PageForm::View) return Write(*element.shownFrame, out);
        for (const std::shared_ptr<PageState>& frame : element.frames) {
            out += "<frame page=\"" + EscapeAttribute(frame->Name()) + "\"";
            if (element.shownFrame == frame) out += " shown=\"shown\"";
            if (!frame->url.empty()) out += " url=\"" + EscapeAttribute(ToNarrow(frame->url)) + "\"";
            out += ">";
            Write(*frame, out);
            out += "</frame>";
        }
    }

  private:
    static std::string ViewName(const Node& element) {
        if (IsOneOf(element.name, documentElements) || !IsName(element.name)) return "div";
        return element.name;
    }

    static bool IsSelectCaption(const Node& element) {
        if (element.name != "caption") return false;
        const std::shared_ptr<Node> parent = element.parent.lock();
        return parent && parent->name == "select";
    }

    // A list's value (-1 when it chose no entry), its caption's text and its options' values, which the browser
    // sends back.
    void WriteSelectState(const Node& select, std::string& out) {
        const std::shared_ptr<Node> self = const_cast<Node&>(select).shared_from_this();
        for (const std::shared_ptr<Node>& child : select.children)
            if (child->IsElement("caption")) {
                WriteAttribute("data-caption", TextContent(*child), out);
                break;
            }
        const std::vector<std::shared_ptr<Node>> options = Options(self);
        for (std::size_t i = 0; i < options.size(); ++i) optionValues_[options[i].get()] = OptionValue(*options[i], i);
        std::size_t position = 0;
        const std::shared_ptr<Node> chosen = ChosenOption(self, position);
        WriteAttribute("value", std::to_string(chosen ? OptionValue(*chosen, position) : NothingChosenValue), out);
    }

    // Where a table's data stands (the data position of its first data row and the data total, as its view left
    // them) and how many data rows it has, so the browser can scroll it through the model and say what is out of
    // sight.
    static void WriteTableState(const Node& table, std::string& out) {
        const std::size_t children = ElementChildCount(table);
        WriteAttribute("data-offset", std::to_string(table.tableOffset), out);
        WriteAttribute("data-total", std::to_string(table.tableTotal), out);
        WriteAttribute("data-rows", std::to_string(children > 0 ? children - 1 : 0), out);
    }

    const PageForm form_;
    ViewHandles* const handles_;
    // The page roots being written, with their files.
    std::vector<std::pair<const Node*, std::string>> roots_;
    std::unordered_map<const Node*, std::int32_t> optionValues_;
};

}  // namespace

void WritePage(const PageState& page, PageForm form, std::string& out, ViewHandles* handles) {
    PageWriter writer(form, handles);
    writer.Write(page, out);
}

}  // namespace Detail
}  // namespace MarkupFrame
