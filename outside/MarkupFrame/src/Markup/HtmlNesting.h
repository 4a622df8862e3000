#pragma once

#include <cstddef>
#include <string>

namespace MarkupFrame {
namespace Detail {

// Whether markup read by the HTML rules nests its elements at most `limit` levels deep, judged in one pass over
// the text before the HTML parser sees it: that parser's work per tag grows with the elements open, so deeply
// nested markup costs it time quadratic in its length.
//
// The judgement reads tags as the HTML tokenizer does (quoted attribute values, comments, the text of script,
// style, title and textarea) and counts an element open from its start tag until an end tag closes it, or until
// a start tag closes it by the rules every parser applies alike (a "p" before a block, a list item before the
// next, a cell before the next cell or row). An end tag closes only where the HTML rules surely do, and a
// formatting element ("b", "i", "a" ...) that something else closed stays counted until its own end tag or its
// cell's end, as the rules open it again. So the count errs on the deep side: markup that relies on rarer implied
// closings, or leaves hundreds of formatting elements unclosed, may be refused though a browser would nest it
// less deeply.
bool HtmlNestsWithin(const std::string& markup, std::size_t limit);

}  // namespace Detail
}  // namespace MarkupFrame
