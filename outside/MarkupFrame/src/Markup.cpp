#include "Markup.h"

#include <gumbo.h>
#include <pugixml.hpp>

#include <utility>

namespace MarkupFrame {
namespace Detail {

namespace {

// pugixml keeps the XML's own nesting; converting it is bounded by MaximumDepth.
bool Convert(const pugi::xml_node& source, const std::shared_ptr<Node>& target, std::size_t depth, std::string& error) {
    if (depth > MaximumDepth) {
        error = "the markup nests deeper than " + std::to_string(MaximumDepth) + " levels";
        return false;
    }
    for (const pugi::xml_attribute& attribute : source.attributes())
        target->SetAttribute(Lower(attribute.name()), attribute.value());
    for (const pugi::xml_node& child : source.children()) {
        switch (child.type()) {
            case pugi::node_element: {
                std::shared_ptr<Node> element = MakeElement(Lower(child.name()));
                if (!Convert(child, element, depth + 1, error)) return false;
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
// their place, so the fragment keeps the shape it was written in as far as the rules allow.
void ConvertGumbo(const GumboNode& source, const std::shared_ptr<Node>& target, std::size_t depth) {
    if (depth > MaximumDepth) return;
    const GumboVector& children = source.v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const GumboNode& child = *static_cast<const GumboNode*>(children.data[i]);
        switch (child.type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                if (child.parse_flags & GUMBO_INSERTION_IMPLIED) {
                    ConvertGumbo(child, target, depth + 1);
                    break;
                }
                std::shared_ptr<Node> element = MakeElement(GumboName(child.v.element));
                const GumboVector& attributes = child.v.element.attributes;
                for (unsigned a = 0; a < attributes.length; ++a) {
                    const GumboAttribute& attribute = *static_cast<const GumboAttribute*>(attributes.data[a]);
                    element->SetAttribute(Lower(attribute.name), attribute.value);
                }
                ConvertGumbo(child, element, depth + 1);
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
    if (!Convert(source, root, 1, error)) return nullptr;
    return root;
}

std::vector<std::shared_ptr<Node>> ParseFragment(const std::string& markup) {
    std::shared_ptr<Node> holder = MakeElement("fragment");
    pugi::xml_document document;
    const std::string wrapped = "<fragment>" + markup + "</fragment>";
    std::string error;
    if (document.load_buffer(wrapped.data(), wrapped.size(), parseOptions, pugi::encoding_utf8) &&
        Convert(document.document_element(), holder, 1, error)) {
        std::vector<std::shared_ptr<Node>> nodes = holder->children;
        ReplaceChildren(holder, {});
        return nodes;
    }

    holder = MakeElement("fragment");
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, markup.data(), markup.size());
    if (output && output->root && output->root->type == GUMBO_NODE_ELEMENT) ConvertGumbo(*output->root, holder, 1);
    if (output) gumbo_destroy_output(&kGumboDefaultOptions, output);
    std::vector<std::shared_ptr<Node>> nodes = holder->children;
    ReplaceChildren(holder, {});
    return nodes;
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
