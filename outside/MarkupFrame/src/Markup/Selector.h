#pragma once

#include "Node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MarkupFrame {
namespace Detail {

// A comma-separated list of selectors as the pages write them: type selectors ("tr", "*"), "#id", ".class",
// attribute tests ("[attr]", "[attr=value]", "[attr~=value]", "[attr|=value]", "[attr^=value]",
// "[attr$=value]", "[attr*=value]", the value bare or quoted), and descendant (" ") and child (">")
// combinators. Type and attribute names compare without letter case, values with it.
class SelectorList {
  public:
    // Empty for text that is no selector list. Text of blanks only is an empty list, which matches nothing.
    static std::optional<SelectorList> Parse(const std::string& text);

    bool Matches(const Node& element) const;
    bool Empty() const { return complexes_.empty(); }

  private:
    struct AttributeTest {
        enum class Operation { Exists, Equals, Includes, DashMatch, Prefix, Suffix, Substring };
        std::string name;
        Operation operation = Operation::Exists;
        std::string value;
    };
    struct Compound {
        std::string tag;  // empty for any element
        std::vector<std::string> ids;
        std::vector<std::string> classes;
        std::vector<AttributeTest> attributes;
    };
    struct Complex {
        std::vector<Compound> compounds;
        // combinators[i] joins compounds[i] and compounds[i + 1]: ' ' descendant, '>' child.
        std::vector<char> combinators;
    };

    static bool MatchCompound(const Compound& compound, const Node& element);
    static bool MatchFrom(const Complex& complex, std::size_t index, const Node& element);

    std::vector<Complex> complexes_;

    friend class SelectorParser;
};

// The first element below scope (or scope itself, when includeScope) that matches, in document order.
std::shared_ptr<Node> QueryFirst(const std::shared_ptr<Node>& scope, bool includeScope, const SelectorList& selectors);
std::vector<std::shared_ptr<Node>> QueryAll(const std::shared_ptr<Node>& scope, bool includeScope,
                                            const SelectorList& selectors);

}  // namespace Detail
}  // namespace MarkupFrame
