#include "Markup.h"

#include "HtmlNesting.h"

#include <gumbo.h>
#include <pugixml.hpp>

#include <utility>

namespace MarkupFrame {
namespace Detail {

namespace {

std::string TooDeep(std::size_t levels) { return "the markup nests deeper than " + std::to_string(levels) + " levels"; }

// pugixml keeps the XML's own nesting; converting it stops at `limit` levels, counting the target as `level`.
bool Convert(const pugi::xml_node& source, const std::shared_ptr<Node>& target, std::size_t level, std::size_t limit,
             std::string& error) {
    if (level > limit) {
        error = TooDeep(limit);
        return false;
    }
    for (const pugi::xml_attribute& attribute : source.attributes())
        target->SetAttribute(Lower(attribute.name()), attribute.value());
    for (const pugi::xml_node& child : source.children()) {
        switch (child.type()) {
            case pugi::node_element: {
                std::shared_ptr<Node> element = MakeElement(Lower(child.name()));
                if (!Convert(child, element, level + 1, limit, error)) return false;
                Append(target, element);
                break;
            }
            case pugi::node_pcdata:
            case pugi::node_cdata:
                Append(target, MakeText(child.value()));
                break;
            default:
                break;
        }
    }
    return true;
}

const unsigned parseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

std::string GumboName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return Lower(std::string(original.data, original.length));
}

// The HTML rules imply elements (html, head, body, tbody ...); those are left out and their content kept in
// their place, so the fragment keeps the shape it was written in as far as the rules allow. Stops at `limit`
// levels as Convert does.
bool ConvertGumbo(const GumboNode& source, const std::shared_ptr<Node>& target, std::size_t level, std::size_t limit,
                  std::string& error) {
    if (level > limit) {
        error = TooDeep(limit);
        return false;
    }
    const GumboVector& children = source.v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const GumboNode& child = *static_cast<const GumboNode*>(children.data[i]);
        switch (child.type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                if (child.parse_flags & GUMBO_INSERTION_IMPLIED) {
                    if (!ConvertGumbo(child, target, level, limit, error)) return false;
                    break;
                }
                std::shared_ptr<Node> element = MakeElement(GumboName(child.v.element));
                const GumboVector& attributes = child.v.element.attributes;
                for (unsigned a = 0; a < attributes.length; ++a) {
                    const GumboAttribute& attribute = *static_cast<const GumboAttribute*>(attributes.data[a]);
                    element->SetAttribute(Lower(attribute.name), attribute.value);
                }
                if (!ConvertGumbo(child, element, level + 1, limit, error)) return false;
                Append(target, element);
                break;
            }
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
            case GUMBO_NODE_WHITESPACE:
                Append(target, MakeText(child.v.text.text));
                break;
            default:
                break;
        }
    }
    return true;
}

std::vector<std::shared_ptr<Node>> TakeChildren(const std::shared_ptr<Node>& holder) {
    std::vector<std::shared_ptr<Node>> nodes = holder->children;
    ReplaceChildren(holder, {});
    return nodes;
}

}  // namespace

std::shared_ptr<Node> ParsePage(const std::string& bytes, std::string& error) {
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), parseOptions, pugi::encoding_utf8);
    if (!result) {
        error = std::string("malformed markup at byte ") + std::to_string(result.offset) + ": " + result.description();
        return nullptr;
    }
    const pugi::xml_node source = document.document_element();
    if (!source) {
        error = "the page holds no element";
        return nullptr;
    }
    std::shared_ptr<Node> root = MakeElement(Lower(source.name()));
    if (!Convert(source, root, 1, MaximumDepth, error)) return nullptr;
    return root;
}

std::optional<std::vector<std::shared_ptr<Node>>> ParseFragment(const std::string& markup, std::size_t levels,
                                                                std::string& error) {
    // The holder stands for the element the fragment goes into, so the fragment's own levels are counted from 1.
    std::shared_ptr<Node> holder = MakeElement("fragment");
    pugi::xml_document document;
    const std::string wrapped = "<fragment>" + markup + "</fragment>";
    if (document.load_buffer(wrapped.data(), wrapped.size(), parseOptions, pugi::encoding_utf8)) {
        // Well-formed markup is final: too deep is too deep by any rules.
        if (!Convert(document.document_element(), holder, 0, levels, error)) return std::nullopt;
        return TakeChildren(holder);
    }

    // The HTML parser's work per tag grows with the elements open, so markup that would nest too deeply is
    // refused before it runs: its time stays linear in the markup's length.
    if (!HtmlNestsWithin(markup, levels)) {
        error = TooDeep(levels);
        return std::nullopt;
    }
    GumboOptions options = kGumboDefaultOptions;
    // Its errors are not read; recording each copies the open elements.
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, markup.data(), markup.size());
    bool converted = true;
    if (output && output->root && output->root->type == GUMBO_NODE_ELEMENT)
        converted = ConvertGumbo(*output->root, holder, 0, levels, error);
    if (output) gumbo_destroy_output(&options, output);
    if (!converted) return std::nullopt;
    return TakeChildren(holder);
}

std::size_t SubtreeHeight(const Node& node) {
    std::size_t height = 1;
    std::vector<std::pair<const Node*, std::size_t>> pending{{&node, 1}};
    while (!pending.empty()) {
        const auto current = pending.back();
        pending.pop_back();
        height = std::max(height, current.second);
        for (const std::shared_ptr<Node>& child : current.first->children)
            pending.emplace_back(child.get(), current.second + 1);
    }
    return height;
}

std::size_t Depth(const std::shared_ptr<Node>& node) {
    std::size_t depth = 0;
    for (std::shared_ptr<Node> parent = node->parent.lock(); parent; parent = parent->parent.lock()) ++depth;
    return depth;
}

}  // namespace Detail
}  // namespace MarkupFrame
