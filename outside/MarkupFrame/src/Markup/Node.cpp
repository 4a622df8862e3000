/*
 * Builds, changes, walks and writes the shared node tree. A parent owns its children through
 * shared pointers and a child points back weakly, so a subtree lives while its parent or an
 * outside holder keeps it. Append, Detach and ReplaceChildren keep both directions of that link in
 * step. They and the attribute setters end in NoteModelChange, and calls that find nothing to
 * change return before it. Searches build on VisitElements; walks that need document order push
 * children in reverse, so the first child comes off the stack first.
 */
#include "Node.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace MarkupFrame {
namespace Detail {

namespace {

// Relaxed order is enough for both counters: each needs only its own atomic steps and orders no
// other memory between threads.
std::atomic<std::uint64_t> modelChanges{0};
std::atomic<std::uint64_t> lastHandle{0};

}  // namespace

void NoteModelChange() { modelChanges.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t ModelChanges() { return modelChanges.load(std::memory_order_relaxed); }

// fetch_add gives the value before the addition, so the first handle is 1 and 0 is not handed out
// at the start.
std::uint64_t Node::NewHandle() { return lastHandle.fetch_add(1, std::memory_order_relaxed) + 1; }

Node::~Node() {
    // Taking the children into a local list turns what would be nested destructor calls into this
    // loop: in a chain of 100,000 nodes, each is emptied before its last pointer goes.
    std::vector<std::shared_ptr<Node>> pending = std::move(children);
    while (!pending.empty()) {
        std::shared_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        // A child someone else still holds keeps its subtree; one held only here gives its children up first,
        // so its own destructor finds none.
        if (node.use_count() == 1) {
            for (std::shared_ptr<Node>& child : node->children) pending.push_back(std::move(child));
            node->children.clear();
        }
    }
}

// The pointer leads into the attribute list, so it holds only until that list is next changed.
// Names are compared exactly; callers pass them in lower case.
const std::string* Node::FindAttribute(const std::string& attribute) const {
    for (const auto& entry : attributes)
        if (entry.first == attribute) return &entry.second;
    return nullptr;
}

// An absent attribute and an empty one both give an empty string; HasAttribute tells them apart.
std::string Node::Attribute(const std::string& attribute) const {
    const std::string* value = FindAttribute(attribute);
    return value ? *value : std::string();
}

void Node::SetAttribute(const std::string& attribute, const std::string& value) {
    for (auto& entry : attributes)
        if (entry.first == attribute) {
            // Writing the value already held must not move the counter, or a repeated write would
            // look like a change.
            if (entry.second == value) return;
            entry.second = value;
            NoteModelChange();
            return;
        }
    // A new attribute goes last, and a changed one keeps its place, so markup lists attributes in
    // the order they were first set.
    attributes.emplace_back(attribute, value);
    NoteModelChange();
}

void Node::RemoveAttribute(const std::string& attribute) {
    const auto removed = std::remove_if(attributes.begin(), attributes.end(),
                                        [&](const auto& entry) { return entry.first == attribute; });
    if (removed == attributes.end()) return;
    attributes.erase(removed, attributes.end());
    NoteModelChange();
}

std::shared_ptr<Node> MakeElement(const std::string& name) {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Element;
    node->name = name;
    return node;
}

std::shared_ptr<Node> MakeText(const std::string& text) {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Text;
    node->text = text;
    return node;
}

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes of UTF-8 text can be where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsName(const std::string& name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front()))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == ':' || c == '.'; });
}

void Detach(const std::shared_ptr<Node>& node) {
    const std::shared_ptr<Node> parent = node->parent.lock();
    node->parent.reset();
    // A root has no siblings to leave, so nothing is counted as changed.
    if (!parent) return;
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    NoteModelChange();
}

void Append(const std::shared_ptr<Node>& parent, const std::shared_ptr<Node>& child) {
    // Detaching first lets a child move within one parent without being listed twice: appending a
    // to [a, b] gives [b, a]. The parent must not lie inside the child, since a ring of parents
    // would keep TreeRoot climbing forever.
    Detach(child);
    child->parent = parent;
    parent->children.push_back(child);
    NoteModelChange();
}

void ReplaceChildren(const std::shared_ptr<Node>& parent, std::vector<std::shared_ptr<Node>> children) {
    if (parent->children.empty() && children.empty()) return;
    // Old children lose their parent link before the new ones are added. One that is in both lists
    // then reaches Append as a root, and one held elsewhere does not go on naming a parent that
    // dropped it.
    for (const std::shared_ptr<Node>& old : parent->children) old->parent.reset();
    parent->children.clear();
    NoteModelChange();
    for (const std::shared_ptr<Node>& child : children) Append(parent, child);
}

bool IsAncestorOrSelf(const Node* ancestor, const Node& node) {
    const Node* current = &node;
    // Keeps the ancestor being looked at alive while current points to it, as the parent link
    // itself owns nothing.
    std::shared_ptr<Node> holder;
    while (current) {
        if (current == ancestor) return true;
        holder = current->parent.lock();
        current = holder.get();
    }
    return false;
}

std::shared_ptr<Node> TreeRoot(const std::shared_ptr<Node>& node) {
    std::shared_ptr<Node> current = node;
    while (std::shared_ptr<Node> parent = current->parent.lock()) current = parent;
    return current;
}

// The page link sits on the root alone, so a node in a detached subtree gives null even if it came
// from a page.
std::shared_ptr<PageState> PageOf(const std::shared_ptr<Node>& node) { return TreeRoot(node)->page.lock(); }

std::shared_ptr<Node> ElementChild(const Node& node, std::size_t index) {
    for (const std::shared_ptr<Node>& child : node.children)
        if (child->IsElement() && index-- == 0) return child;
    return nullptr;
}

std::size_t ElementChildCount(const Node& node) {
    return static_cast<std::size_t>(
        std::count_if(node.children.begin(), node.children.end(),
                      [](const std::shared_ptr<Node>& child) { return child->IsElement(); }));
}

void VisitElements(const std::shared_ptr<Node>& node, bool includeSelf,
                   const std::function<bool(const std::shared_ptr<Node>&)>& visit) {
    // An explicit stack: a page's depth never costs the loop's thread its stack.
    std::vector<std::shared_ptr<Node>> pending;
    if (includeSelf) {
        pending.push_back(node);
    } else {
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) pending.push_back(*child);
    }
    while (!pending.empty()) {
        const std::shared_ptr<Node> current = pending.back();
        pending.pop_back();
        if (!current->IsElement()) continue;
        // Children are read after the visit, so the walk follows the list as the visitor left it.
        // Nodes already waiting are held by the stack and are visited even if detached meanwhile.
        if (!visit(current)) return;
        for (auto child = current->children.rbegin(); child != current->children.rend(); ++child)
            pending.push_back(*child);
    }
}

std::shared_ptr<Node> SelfOrDescendant(const std::shared_ptr<Node>& node, const char* tag) {
    std::shared_ptr<Node> found;
    VisitElements(node, true, [&](const std::shared_ptr<Node>& element) {
        if (element->name != tag) return true;
        found = element;
        return false;
    });
    return found;
}

std::string TextContent(const Node& node, bool skipHidden) {
    std::string text;
    std::vector<const Node*> pending{&node};
    while (!pending.empty()) {
        const Node* current = pending.back();
        pending.pop_back();
        if (!current->IsElement()) {
            text += current->text;
            continue;
        }
        // The test covers the starting node too, so a hidden one gives an empty text. Skipping it
        // here drops its whole subtree, as its children are never pushed.
        if (skipHidden && current->HasAttribute("hidden")) continue;
        for (auto child = current->children.rbegin(); child != current->children.rend(); ++child)
            pending.push_back(child->get());
    }
    return text;
}

void SetTextContent(const std::shared_ptr<Node>& node, const std::string& text) {
    const auto& held = node->children;
    // Empty text asks for no children at all, other text for exactly one text node holding it;
    // both cases match what the lines below would build.
    if (text.empty() ? held.empty() : held.size() == 1 && !held[0]->IsElement() && held[0]->text == text) return;
    std::vector<std::shared_ptr<Node>> children;
    if (!text.empty()) children.push_back(MakeText(text));
    ReplaceChildren(node, std::move(children));
}

namespace {

// Text and attribute values escape alike, but for the quote that ends an attribute.
std::string Escape(const std::string& text, bool quote) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                // Only the double quote needs this, since WriteStartTag puts double quotes around
                // values; an apostrophe can stay as it is.
                out += quote ? "&quot;" : "\"";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string EscapeText(const std::string& text) { return Escape(text, false); }

std::string EscapeAttribute(const std::string& text) { return Escape(text, true); }

bool MarkupForm::Writes(const Node&) { return true; }

void MarkupForm::WriteStartTag(const Node& element, std::string& out) {
    out += '<';
    out += element.name;
    for (const auto& attribute : element.attributes) {
        out += ' ';
        out += attribute.first;
        out += "=\"";
        out += EscapeAttribute(attribute.second);
        out += '"';
    }
}

void MarkupForm::WriteEmptyEnd(const Node&, std::string& out) { out += "/>"; }

void MarkupForm::WriteEndTag(const Node& element, std::string& out) {
    out += "</";
    out += element.name;
    out += '>';
}

bool MarkupForm::HasFrames(const Node&) { return false; }

void MarkupForm::WriteFrames(const Node&, std::string&) {}

void WriteMarkup(const Node& node, std::string& out, MarkupForm* form) {
    MarkupForm plain;
    // A null form falls back to the plain one, which must live as long as the walk because writer
    // refers to it.
    MarkupForm& writer = form ? *form : plain;
    // An element is visited twice: once to open it and write its children, once (closing) after them.
    struct Step {
        const Node* node;
        bool closing;
    };
    std::vector<Step> pending{{&node, false}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        const Node& current = *step.node;
        if (!current.IsElement()) {
            out += EscapeText(current.text);
            continue;
        }
        if (step.closing) {
            if (writer.HasFrames(current)) writer.WriteFrames(current, out);
            writer.WriteEndTag(current, out);
            continue;
        }
        if (!writer.Writes(current)) continue;
        writer.WriteStartTag(current, out);
        // An element with frames but no children still takes the long way, so that its closing
        // step can write the frames.
        if (current.children.empty() && !writer.HasFrames(current)) {
            writer.WriteEmptyEnd(current, out);
            continue;
        }
        out += '>';
        // The closing step goes under the children, so it comes off once they are written: a p
        // holding text and an empty b gives start tag, text, b, end tag.
        pending.push_back({&current, true});
        for (auto child = current.children.rbegin(); child != current.children.rend(); ++child)
            pending.push_back({child->get(), false});
    }
}

std::string ContentMarkup(const Node& node) {
    std::string out;
    for (const std::shared_ptr<Node>& child : node.children) WriteMarkup(*child, out, nullptr);
    return out;
}

}  // namespace Detail
}  // namespace MarkupFrame
