/*
 * Reads selector text into a SelectorList and finds the elements of a node tree that match it.
 * SelectorParser goes over the text once, from left to right, storing compounds and the
 * combinators between them. Matching runs the other way: MatchFrom tests the last compound on the
 * candidate itself, then climbs parent links for the earlier ones. QueryFirst and QueryAll offer
 * it candidates in document order through VisitElements. Tags and attribute names are lowered
 * while parsing because nodes hold them in lower case; ids, classes and attribute values are
 * compared exactly.
 */
#include "Selector.h"

#include <cctype>

namespace MarkupFrame {
namespace Detail {

namespace {

// Bytes from 0x80 up are the parts of multi-byte UTF-8 characters, so names outside ASCII stay
// whole. Digits may come first, unlike in IsName.
bool IsIdentifierCharacter(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '-' || c == '_' || u >= 0x80;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Whether a blank-separated list ("a b c") holds the word.
bool ContainsWord(const std::string& list, const std::string& word) {
    // Whole words only: "tab" is not found in "table tabs". An empty word matches nothing, since a
    // run must have at least one character to be compared.
    std::size_t start = 0;
    while (start < list.size()) {
        while (start < list.size() && IsBlank(list[start])) ++start;
        std::size_t end = start;
        while (end < list.size() && !IsBlank(list[end])) ++end;
        if (end > start && list.compare(start, end - start, word) == 0) return true;
        start = end;
    }
    return false;
}

}  // namespace

// A recursive-descent reader of the selector grammar; every failure gives nothing.
class SelectorParser {
  public:
    // Only a reference to the text is kept, so the text must outlive the parser.
    explicit SelectorParser(const std::string& text) : text_(text) {}

    std::optional<SelectorList> Parse() {
        SelectorList list;
        SkipBlanks();
        // Blank text is no failure: it gives an empty list, which matches no element.
        if (AtEnd()) return list;
        for (;;) {
            SelectorList::Complex complex;
            if (!ParseComplex(complex)) return std::nullopt;
            list.complexes_.push_back(std::move(complex));
            SkipBlanks();
            if (AtEnd()) return list;
            // After a comma another selector must follow, so "a," fails in the next ParseComplex,
            // and one bad part makes the whole list fail.
            if (!Take(',')) return std::nullopt;
            SkipBlanks();
        }
    }

  private:
    bool ParseComplex(SelectorList::Complex& complex) {
        SelectorList::Compound compound;
        if (!ParseCompound(compound)) return false;
        complex.compounds.push_back(std::move(compound));
        for (;;) {
            // A blank is a descendant combinator only if a compound follows, so it is remembered
            // until the next character is known: "a > b" stores '>', "a b" stores ' ', and the
            // blank in "a , b" stores nothing.
            const bool blank = SkipBlanks();
            if (AtEnd() || Peek() == ',') return true;
            char combinator = ' ';
            if (Take('>')) {
                combinator = '>';
                SkipBlanks();
            } else if (!blank) {
                // Two compounds with nothing between them end here, as do signs the grammar lacks:
                // in "a:b" the compound stops at the colon and the selector is refused.
                return false;
            }
            SelectorList::Compound next;
            if (!ParseCompound(next)) return false;
            // Both lists grow together, so combinators[i] stands between compounds[i] and
            // compounds[i + 1]; MatchFrom relies on this.
            complex.combinators.push_back(combinator);
            complex.compounds.push_back(std::move(next));
        }
    }

    bool ParseCompound(SelectorList::Compound& compound) {
        bool any = false;
        // The star leaves the tag empty, which MatchCompound takes as any tag, just as when no tag
        // is written (".x").
        if (Take('*')) {
            any = true;
        } else if (!AtEnd() && IsIdentifierCharacter(Peek())) {
            compound.tag = Lower(Identifier());
            any = true;
        }
        for (;;) {
            if (Take('#')) {
                const std::string id = Identifier();
                if (id.empty()) return false;
                compound.ids.push_back(id);
            } else if (Take('.')) {
                const std::string name = Identifier();
                if (name.empty()) return false;
                compound.classes.push_back(name);
            } else if (Take('[')) {
                SelectorList::AttributeTest test;
                if (!ParseAttribute(test)) return false;
                compound.attributes.push_back(std::move(test));
            } else {
                break;
            }
            any = true;
        }
        // False when not one part was read, which refuses a missing compound as in "a >" or ", b".
        return any;
    }

    bool ParseAttribute(SelectorList::AttributeTest& test) {
        using Operation = SelectorList::AttributeTest::Operation;
        SkipBlanks();
        test.name = Lower(Identifier());
        if (test.name.empty()) return false;
        SkipBlanks();
        // A name alone, as in [hidden], leaves the operation at its initial value.
        if (Take(']')) return true;
        if (Take('=')) {
            test.operation = Operation::Equals;
        } else {
            if (AtEnd()) return false;
            const char first = Peek();
            // The sign is stepped over before it is known to be valid; that does no harm, as a
            // failure ends the whole parse.
            ++position_;
            if (!Take('=')) return false;
            switch (first) {
                case '~':
                    test.operation = Operation::Includes;
                    break;
                case '|':
                    test.operation = Operation::DashMatch;
                    break;
                case '^':
                    test.operation = Operation::Prefix;
                    break;
                case '$':
                    test.operation = Operation::Suffix;
                    break;
                case '*':
                    test.operation = Operation::Substring;
                    break;
                default:
                    return false;
            }
        }
        SkipBlanks();
        if (AtEnd()) return false;
        if (Peek() == '"' || Peek() == '\'') {
            const char quote = Peek();
            ++position_;
            // The value runs to the next quote of the same kind, with no escapes, so a value can
            // hold only the other kind. Quotes also allow blanks and an empty value, which the
            // unquoted form refuses.
            const std::size_t end = text_.find(quote, position_);
            if (end == std::string::npos) return false;
            test.value = text_.substr(position_, end - position_);
            position_ = end + 1;
        } else {
            test.value = Identifier();
            if (test.value.empty()) return false;
        }
        SkipBlanks();
        return Take(']');
    }

    std::string Identifier() {
        const std::size_t start = position_;
        while (!AtEnd() && IsIdentifierCharacter(Peek())) ++position_;
        return text_.substr(start, position_ - start);
    }

    bool SkipBlanks() {
        const std::size_t start = position_;
        while (!AtEnd() && IsBlank(Peek())) ++position_;
        // Tells whether a blank was passed, which ParseComplex needs to tell "a b" from compounds
        // that touch.
        return position_ != start;
    }

    bool Take(char c) {
        if (AtEnd() || Peek() != c) return false;
        ++position_;
        return true;
    }

    bool AtEnd() const { return position_ >= text_.size(); }
    char Peek() const { return text_[position_]; }

    const std::string& text_;
    std::size_t position_ = 0;
};

std::optional<SelectorList> SelectorList::Parse(const std::string& text) { return SelectorParser(text).Parse(); }

bool SelectorList::Matches(const Node& element) const {
    if (!element.IsElement()) return false;
    // Parse stores a complex only after at least one compound was read, so size() - 1 cannot wrap.
    // One matching selector of the list is enough.
    for (const Complex& complex : complexes_)
        if (MatchFrom(complex, complex.compounds.size() - 1, element)) return true;
    return false;
}

bool SelectorList::MatchCompound(const Compound& compound, const Node& element) {
    // The cheap tests come first, and the parts are joined by "and": the first that fails settles
    // the answer.
    if (!compound.tag.empty() && compound.tag != element.name) return false;
    for (const std::string& id : compound.ids) {
        const std::string* value = element.FindAttribute("id");
        if (!value || *value != id) return false;
    }
    if (!compound.classes.empty()) {
        const std::string value = element.Attribute("class");
        for (const std::string& name : compound.classes)
            if (!ContainsWord(value, name)) return false;
    }
    for (const AttributeTest& test : compound.attributes) {
        const std::string* value = element.FindAttribute(test.name);
        if (!value) return false;
        const std::string& v = *value;
        const std::string& wanted = test.value;
        switch (test.operation) {
            case AttributeTest::Operation::Exists:
                break;
            case AttributeTest::Operation::Equals:
                if (v != wanted) return false;
                break;
            case AttributeTest::Operation::Includes:
                if (!ContainsWord(v, wanted)) return false;
                break;
            case AttributeTest::Operation::DashMatch:
                // Accepts the value itself or the value followed by a dash: "en" takes "en" and
                // "en-US" but not "english", whose first three characters differ from "en-".
                if (v != wanted && v.compare(0, wanted.size() + 1, wanted + "-") != 0) return false;
                break;
            case AttributeTest::Operation::Prefix:
                // An empty prefix would fit any value, so it is made to match none; the suffix and
                // substring tests do the same.
                if (wanted.empty() || v.compare(0, wanted.size(), wanted) != 0) return false;
                break;
            case AttributeTest::Operation::Suffix:
                // The length test must come before the subtraction, which would wrap for a shorter
                // value and make compare throw.
                if (wanted.empty() || v.size() < wanted.size() ||
                    v.compare(v.size() - wanted.size(), wanted.size(), wanted) != 0)
                    return false;
                break;
            case AttributeTest::Operation::Substring:
                if (wanted.empty() || v.find(wanted) == std::string::npos) return false;
                break;
        }
    }
    return true;
}

// Recursion goes one level per compound, not per ancestor, so its depth follows the selector's
// length.
bool SelectorList::MatchFrom(const Complex& complex, std::size_t index, const Node& element) {
    if (!MatchCompound(complex.compounds[index], element)) return false;
    if (index == 0) return true;
    std::shared_ptr<Node> parent = element.parent.lock();
    if (complex.combinators[index - 1] == '>') return parent && MatchFrom(complex, index - 1, *parent);
    // A matching ancestor may still fail further left, so the climb goes on: for "div > p b" and
    // nesting div, p, q, p, b, the inner p fails because its parent is q, and the outer p
    // succeeds.
    for (; parent; parent = parent->parent.lock())
        if (MatchFrom(complex, index - 1, *parent)) return true;
    return false;
}

std::shared_ptr<Node> QueryFirst(const std::shared_ptr<Node>& scope, bool includeScope, const SelectorList& selectors) {
    std::shared_ptr<Node> found;
    if (selectors.Empty()) return found;
    // The scope limits which elements are offered, not which ancestors count: "div p" finds a p
    // inside the scope even if the div is above it.
    VisitElements(scope, includeScope, [&](const std::shared_ptr<Node>& element) {
        if (!selectors.Matches(*element)) return true;
        found = element;
        return false;
    });
    return found;
}

std::vector<std::shared_ptr<Node>> QueryAll(const std::shared_ptr<Node>& scope, bool includeScope,
                                            const SelectorList& selectors) {
    std::vector<std::shared_ptr<Node>> found;
    if (selectors.Empty()) return found;
    VisitElements(scope, includeScope, [&](const std::shared_ptr<Node>& element) {
        if (selectors.Matches(*element)) found.push_back(element);
        // Going on after a match also finds matches nested inside it; each element is visited
        // once, so none is listed twice.
        return true;
    });
    return found;
}

}  // namespace Detail
}  // namespace MarkupFrame
