#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace MarkupFrame {
namespace Detail {

struct PageState;

// Every change of the page model (nodes, frames, tables, windows) moves one counter for the whole process, so the
// browser view can tell after a loop action whether anything may have changed without walking a tree. Any
// thread may note a change (window geometry calls come from any thread).
void NoteModelChange();
std::uint64_t ModelChanges();

// One node of a page document: an element or a text. Texts and attribute values are UTF-8; tag and attribute
// names are lower case. Nodes are shared, so an element a view still holds stays valid after it has left its
// document. Only the loop's thread touches nodes.
struct Node : std::enable_shared_from_this<Node> {
    enum class Kind { Element, Text };

    Kind kind = Kind::Element;
    // Given once, when the node is made, and never to another node of the process: what the browser view names
    // an element by ("data-handle").
    const std::uint64_t handle = NewHandle();
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::shared_ptr<Node>> children;
    std::weak_ptr<Node> parent;
    // Set on a page's root element only: the page whose document it is.
    std::weak_ptr<PageState> page;

    // The page frames the element holds, in the order they were added, and the one it shows.
    std::vector<std::shared_ptr<PageState>> frames;
    std::shared_ptr<PageState> shownFrame;

    // Table facet: what the view left in the last row request, and whether a request is queued.
    std::uint64_t tableOffset = 0;
    std::uint64_t tableTotal = 0;
    bool rowRequestQueued = false;

    // The text the page file gave an element marked "localize": what a refresh translates again.
    std::optional<std::string> localizeSource;

    Node() = default;
    // Releases the subtree without recursion: a tree deeper than the documents allow (a parser's, a test's) must
    // not cost the releasing thread its stack.
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    bool IsElement() const { return kind == Kind::Element; }
    bool IsElement(const char* tag) const { return kind == Kind::Element && name == tag; }

    const std::string* FindAttribute(const std::string& attribute) const;
    std::string Attribute(const std::string& attribute) const;
    bool HasAttribute(const std::string& attribute) const { return FindAttribute(attribute) != nullptr; }
    void SetAttribute(const std::string& attribute, const std::string& value);
    void RemoveAttribute(const std::string& attribute);

  private:
    static std::uint64_t NewHandle();
};

std::shared_ptr<Node> MakeElement(const std::string& name);
std::shared_ptr<Node> MakeText(const std::string& text);

// Lower-case ASCII.
std::string Lower(std::string text);
// A tag or attribute name a page may use: a letter, then letters, digits, '-', '_', ':' or '.'.
bool IsName(const std::string& name);

// Tree changes (each notes a model change). Append moves the child from wherever it was.
void Append(const std::shared_ptr<Node>& parent, const std::shared_ptr<Node>& child);
void Detach(const std::shared_ptr<Node>& node);
void ReplaceChildren(const std::shared_ptr<Node>& parent, std::vector<std::shared_ptr<Node>> children);
// True when ancestor is node or one of its ancestors.
bool IsAncestorOrSelf(const Node* ancestor, const Node& node);

// The topmost ancestor (the node itself when it has no parent) and the page it belongs to, if any.
std::shared_ptr<Node> TreeRoot(const std::shared_ptr<Node>& node);
std::shared_ptr<PageState> PageOf(const std::shared_ptr<Node>& node);

// Element children only.
std::shared_ptr<Node> ElementChild(const Node& node, std::size_t index);
std::size_t ElementChildCount(const Node& node);

// Every element below node (and node itself when includeSelf), in document order, until visit returns false.
void VisitElements(const std::shared_ptr<Node>& node, bool includeSelf,
                   const std::function<bool(const std::shared_ptr<Node>&)>& visit);
// The node itself when it has the tag, else the first such element inside it, or null.
std::shared_ptr<Node> SelfOrDescendant(const std::shared_ptr<Node>& node, const char* tag);

// The text of the node and all its descendants; with skipHidden, hidden elements' texts are left out. Like
// every walk of a tree here, without recursion.
std::string TextContent(const Node& node, bool skipHidden = false);
// Leaves the node as it is when it already holds just that text (a page that writes the same text again on every
// tick changes nothing).
void SetTextContent(const std::shared_ptr<Node>& node, const std::string& text);

// How WriteMarkup writes elements. As it stands it writes every element as it is, one without content as
// "<x/>", and no frames; a form for a reader of its own (the test driver's dump, the browser view) changes what
// it needs.
class MarkupForm {
  public:
    virtual ~MarkupForm() = default;
    // False leaves the element out, with all it holds.
    virtual bool Writes(const Node& element);
    // "<", the name and the attributes, without the closing ">".
    virtual void WriteStartTag(const Node& element, std::string& out);
    // The end of an element with nothing inside, after its start tag.
    virtual void WriteEmptyEnd(const Node& element, std::string& out);
    virtual void WriteEndTag(const Node& element, std::string& out);
    // Whether the element has frames to write, and writing them: after its children, before its end tag.
    virtual bool HasFrames(const Node& element);
    virtual void WriteFrames(const Node& element, std::string& out);
};

// Markup of the node's children (content) or of the node itself (outer), in the form given (null: as it is).
std::string ContentMarkup(const Node& node);
void WriteMarkup(const Node& node, std::string& out, MarkupForm* form);
std::string EscapeText(const std::string& text);
std::string EscapeAttribute(const std::string& text);

}  // namespace Detail
}  // namespace MarkupFrame
