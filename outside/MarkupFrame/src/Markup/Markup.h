#pragma once

#include "Node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MarkupFrame {
namespace Detail {

// How deep a document may nest. Deeper markup is refused (a page) or cut (a fragment), so no walk of the tree
// can exhaust the loop thread's stack.
constexpr std::size_t MaximumDepth = 512;

// A page file: well-formed XHTML (UTF-8), kept exactly as written: no element is implied or moved. Comments,
// processing instructions and the document type are left out; CDATA sections are text. Returns the root
// element, or null with the reason in error.
std::shared_ptr<Node> ParsePage(const std::string& bytes, std::string& error);

// Markup for an element's content. Well-formed markup is taken as written; anything else (text from the
// outside with a bare "&" or "<br>") is read by the HTML rules, without the elements those rules would imply.
// Markup that would nest deeper than `levels` below the element is refused (nothing, with the reason in error);
// the time taken stays linear in the markup's length however it nests.
std::optional<std::vector<std::shared_ptr<Node>>> ParseFragment(const std::string& markup, std::size_t levels,
                                                                std::string& error);

// How many levels the node's subtree spans (1 for a node without children) and how deep the node sits (0 for a
// root).
std::size_t SubtreeHeight(const Node& node);
std::size_t Depth(const std::shared_ptr<Node>& node);

}  // namespace Detail
}  // namespace MarkupFrame
