#include "ElementImpl.h"

#include "DeferredElement.h"
#include "Facets.h"
#include "FrameImpl.h"
#include "Logger/Log.h"
#include "Markup.h"
#include "PageState.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <utility>

namespace MarkupFrame {
namespace Detail {

namespace {

using StringHelper::ToNarrow;
using StringHelper::ToWide;

// Elements whose value is their "value" attribute; every other element's value is its text.
bool HasValueAttribute(const Node& node) {
    return node.name == "input" || node.name == "option" || node.name == "button" || node.name == "progress";
}

// Whether the subtree, or a page shown in one of its frames (at any depth), is one of the pages given.
bool ShowsAnyOf(const std::shared_ptr<Node>& subtree, const std::vector<std::shared_ptr<PageState>>& pages) {
    std::vector<std::shared_ptr<PageState>> seen;
    std::vector<std::shared_ptr<Node>> pending{subtree};
    while (!pending.empty()) {
        const std::shared_ptr<Node> top = pending.back();
        pending.pop_back();
        bool found = false;
        VisitElements(top, true, [&](const std::shared_ptr<Node>& element) {
            for (const std::shared_ptr<PageState>& frame : element->frames) {
                if (std::find(pages.begin(), pages.end(), frame) != pages.end()) found = true;
                if (std::find(seen.begin(), seen.end(), frame) != seen.end()) continue;
                seen.push_back(frame);
                if (frame->root) pending.push_back(frame->root);
            }
            return !found;
        });
        if (found) return true;
    }
    return false;
}

// The page of the node and every page that shows it, up the frame holders.
std::vector<std::shared_ptr<PageState>> PagesShowing(const std::shared_ptr<Node>& node) {
    std::vector<std::shared_ptr<PageState>> pages;
    for (std::shared_ptr<PageState> current = PageOf(node); current;) {
        if (std::find(pages.begin(), pages.end(), current) != pages.end()) break;
        pages.push_back(current);
        const std::shared_ptr<Node> holder = current->container.lock();
        current = holder ? PageOf(holder) : nullptr;
    }
    return pages;
}

void SetFlag(Node& node, const char* attribute, bool set) {
    if (set)
        node.SetAttribute(attribute, attribute);
    else
        node.RemoveAttribute(attribute);
}

}  // namespace

ElementImpl::ElementImpl(std::shared_ptr<Node> node) : node_(std::move(node)) {}

boost::intrusive_ptr<IElement> ElementImpl::Wrap(const std::shared_ptr<Node>& node) {
    if (!node) return nullptr;
    return DllHelper::Create<ElementImpl>(node);
}

std::shared_ptr<FactoryState> ElementImpl::Factory() const {
    const std::shared_ptr<PageState> page = PageOf(node_);
    return page ? page->factory : nullptr;
}

std::optional<SelectorList> ReadSelectors(const std::wstring& text, const std::shared_ptr<FactoryState>& factory) {
    std::optional<SelectorList> selectors = SelectorList::Parse(ToNarrow(text));
    if (!selectors) ReportProblem(factory, CORVANE_LOG_FUNCTION_NAME, "Invalid selector \"" + ToNarrow(text) + "\"");
    return selectors;
}

bool HoldFrame(const std::shared_ptr<Node>& element, const std::shared_ptr<PageState>& frame, bool show) {
    const std::shared_ptr<PageState> page = PageOf(element);
    // A page may not show itself, nor a page that shows it: the frames would hold each other for ever.
    for (std::shared_ptr<PageState> current = page; current;) {
        if (current == frame) {
            ReportProblem(frame->factory, CORVANE_LOG_FUNCTION_NAME,
                          "Page " + frame->Name() + " cannot be shown inside itself");
            return false;
        }
        const std::shared_ptr<Node> holder = current->container.lock();
        current = holder ? PageOf(holder) : nullptr;
    }
    const std::shared_ptr<Node> previous = frame->container.lock();
    if (previous && previous != element) {
        auto& frames = previous->frames;
        frames.erase(std::remove(frames.begin(), frames.end(), frame), frames.end());
        if (previous->shownFrame == frame) previous->shownFrame = frames.empty() ? nullptr : frames.front();
    }
    if (std::find(element->frames.begin(), element->frames.end(), frame) == element->frames.end())
        element->frames.push_back(frame);
    frame->container = element;
    if (show || !element->shownFrame) element->shownFrame = frame;
    NoteModelChange();
    return true;
}

std::string NodeValue(const std::shared_ptr<Node>& node) {
    if (HasValueAttribute(*node)) return node->Attribute("value");
    if (node->name == "select") {
        std::size_t position = 0;
        const std::shared_ptr<Node> option = ChosenOption(node, position);
        if (!option) return std::string();
        return option->HasAttribute("value") ? option->Attribute("value") : std::to_string(position);
    }
    return TextContent(*node);
}

void SetNodeValue(const std::shared_ptr<Node>& node, const std::string& value) {
    if (HasValueAttribute(*node)) {
        node->SetAttribute("value", value);
    } else if (node->name == "select") {
        const std::vector<std::shared_ptr<Node>> options = Options(node);
        for (std::size_t i = 0; i < options.size(); ++i) {
            const std::string text =
                options[i]->HasAttribute("value") ? options[i]->Attribute("value") : std::to_string(i);
            if (text == value) {
                ChooseOption(node, OptionValue(*options[i], i));
                return;
            }
        }
    } else {
        node->localizeSource.reset();
        SetTextContent(node, value);
    }
}

bool IsInputOfType(const Node& node, const char* type) {
    return (node.name == "input" || node.name == "button") && Lower(node.Attribute("type")) == type;
}

void ElementImpl::AddFrame(const boost::intrusive_ptr<IFrame>& frame) {
    const FrameImpl* held = dynamic_cast<const FrameImpl*>(frame.get());
    if (!held) {
        ReportProblem(Factory(), CORVANE_LOG_FUNCTION_NAME, "AddFrame was given no frame of this library");
        return;
    }
    HoldFrame(node_, held->Page(), false);
}

void ElementImpl::ShowFrame(const boost::intrusive_ptr<IFrame>& frame) {
    const FrameImpl* held = dynamic_cast<const FrameImpl*>(frame.get());
    if (!held) {
        ReportProblem(Factory(), CORVANE_LOG_FUNCTION_NAME, "ShowFrame was given no frame of this library");
        return;
    }
    HoldFrame(node_, held->Page(), true);
}

bool ElementImpl::LoadUrl(std::size_t frameIndex, const std::wstring& address) {
    if (frameIndex >= node_->frames.size()) return false;
    node_->frames[frameIndex]->url = address;
    NoteModelChange();
    return true;
}

std::wstring ElementImpl::GetText() { return ToWide(TextContent(*node_)); }

std::string ElementImpl::GetTagName() { return node_->name; }

void ElementImpl::SetText(const std::wstring& text) {
    node_->localizeSource.reset();
    SetTextContent(node_, ToNarrow(text));
}

std::wstring ElementImpl::GetHtml() { return ToWide(ContentMarkup(*node_)); }

void ElementImpl::SetHtml(const std::wstring& markup) {
    // Appending keeps a document within MaximumDepth levels; inserting markup keeps it so too.
    const std::size_t depth = Depth(node_);
    const std::size_t levels = depth < MaximumDepth ? MaximumDepth - depth : 0;
    std::string error;
    std::optional<std::vector<std::shared_ptr<Node>>> nodes = ParseFragment(ToNarrow(markup), levels, error);
    if (!nodes) {
        ReportProblem(Factory(), CORVANE_LOG_FUNCTION_NAME, "SetHtml refused the markup: " + error);
        return;
    }
    node_->localizeSource.reset();
    ReplaceChildren(node_, std::move(*nodes));
}

std::wstring ElementImpl::GetAttribute(const std::string& name) { return ToWide(node_->Attribute(Lower(name))); }

void ElementImpl::SetAttribute(const std::string& name, const std::wstring& value) {
    const std::string attribute = Lower(name);
    if (!IsName(attribute)) {
        ReportProblem(Factory(), CORVANE_LOG_FUNCTION_NAME, "Invalid attribute name \"" + name + "\"");
        return;
    }
    node_->SetAttribute(attribute, ToNarrow(value));
}

void ElementImpl::RemoveAttribute(const std::string& name) { node_->RemoveAttribute(Lower(name)); }

bool ElementImpl::HasAttribute(const std::string& name) { return node_->HasAttribute(Lower(name)); }

bool ElementImpl::Matches(const std::wstring& selector) {
    const std::optional<SelectorList> selectors = ReadSelectors(selector, Factory());
    return selectors && selectors->Matches(*node_);
}

boost::intrusive_ptr<IElement> ElementImpl::QuerySelector(const std::wstring& selector) {
    const std::optional<SelectorList> selectors = ReadSelectors(selector, Factory());
    return selectors ? Wrap(QueryFirst(node_, false, *selectors)) : nullptr;
}

boost::intrusive_ptr<IElementList> ElementImpl::QuerySelectorAll(const std::wstring& selectors) {
    const std::optional<SelectorList> list = ReadSelectors(selectors, Factory());
    return DllHelper::Create<ElementList>(list ? QueryAll(node_, false, *list) : std::vector<std::shared_ptr<Node>>());
}

boost::intrusive_ptr<IElement> ElementImpl::Parent() { return Wrap(node_->parent.lock()); }

boost::intrusive_ptr<IElement> ElementImpl::Child(std::size_t index) { return Wrap(ElementChild(*node_, index)); }

std::size_t ElementImpl::ChildCount() { return ElementChildCount(*node_); }

bool ElementImpl::AppendChild(const boost::intrusive_ptr<IElement>& child) {
    const std::shared_ptr<Node> node = NodeOf(child.get());
    if (!node || IsAncestorOrSelf(node.get(), *node_)) return false;
    // A page's root element stays its page's.
    if (!node->page.expired()) return false;
    if (Depth(node_) + SubtreeHeight(*node) > MaximumDepth) {
        ReportProblem(Factory(), CORVANE_LOG_FUNCTION_NAME, "AppendChild would nest the document too deeply");
        return false;
    }
    // An element that holds a frame (an element outside any page may) must not go into that frame's page, nor
    // into a page shown inside it: the page would hold itself, and live for ever.
    if (ShowsAnyOf(node, PagesShowing(node_))) {
        ReportProblem(Factory(), CORVANE_LOG_FUNCTION_NAME, "AppendChild would make a page hold itself");
        return false;
    }
    Append(node_, node);
    return true;
}

bool ElementImpl::IsVisible() {
    for (std::shared_ptr<Node> current = node_; current; current = current->parent.lock())
        if (current->HasAttribute("hidden")) return false;
    return true;
}

bool ElementImpl::Show() {
    node_->RemoveAttribute("hidden");
    return PageOf(node_) != nullptr;
}

bool ElementImpl::Hide() {
    node_->SetAttribute("hidden", "hidden");
    return PageOf(node_) != nullptr;
}

bool ElementImpl::IsChecked() { return node_->HasAttribute("checked"); }

void ElementImpl::SetChecked(bool checked) { SetFlag(*node_, "checked", checked); }

bool ElementImpl::IsDisabled() { return node_->HasAttribute("disabled"); }

void ElementImpl::SetDisabled(bool disabled) { SetFlag(*node_, "disabled", disabled); }

std::wstring ElementImpl::GetValue() { return ToWide(NodeValue(node_)); }

void ElementImpl::SetValue(const std::wstring& value) { SetNodeValue(node_, ToNarrow(value)); }

void ElementImpl::SetProgress(double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(15);
    text << value;
    node_->SetAttribute("value", text.str());
}

double ElementImpl::GetProgress() {
    std::istringstream text(node_->Attribute("value"));
    text.imbue(std::locale::classic());
    double value = 0;
    if (!(text >> value)) return 0;
    return value;
}

boost::intrusive_ptr<ISelectElement> ElementImpl::AsSelect() {
    const std::shared_ptr<Node> select = SelfOrDescendant(node_, "select");
    if (!select) return nullptr;
    return DllHelper::Create<SelectFacet>(select);
}

boost::intrusive_ptr<IDateTimeElement> ElementImpl::AsDateTime() { return DllHelper::Create<DateTimeFacet>(node_); }

boost::intrusive_ptr<IValueElement> ElementImpl::AsValue() { return DllHelper::Create<ValueFacet>(node_); }

boost::intrusive_ptr<ITableElement> ElementImpl::AsTable() {
    const std::shared_ptr<Node> table = SelfOrDescendant(node_, "table");
    if (!table) return nullptr;
    return DllHelper::Create<TableFacet>(table);
}

bool ElementImpl::Remove() {
    if (!node_->page.expired() || node_->parent.expired()) return false;
    Detach(node_);
    return true;
}

void ElementImpl::Update() {}

std::shared_ptr<Node> NodeOf(IElement* element) {
    if (!element) return nullptr;
    if (const ElementImpl* found = dynamic_cast<const ElementImpl*>(element)) return found->GetNode();
    if (DeferredElement* kept = dynamic_cast<DeferredElement*>(element)) return kept->ResolvedNode();
    return nullptr;
}

}  // namespace Detail
}  // namespace MarkupFrame
