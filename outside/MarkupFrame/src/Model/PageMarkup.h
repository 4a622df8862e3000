#pragma once

#include "Node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace MarkupFrame {
namespace Detail {

struct PageState;

// The forms a page's markup is written in, with what its elements' frames show.
enum class PageForm {
    // The test driver's dump: the tree as it is (XML), each element's frames after its children in marked
    // "frame" elements (page, shown, url), every frame it holds.
    Dump,
    // The browser view's: HTML a browser reads as the model has it. Each element holding frames has the page of
    // the frame it shows after its children; every element carries its handle (data-handle); the state the
    // facets keep is written for the script (a list's value and its options' values in decimal, data-datetime,
    // data-progress); html, head and body become div elements (data-tag names them; a browser would drop them
    // inside a page), head hidden; a page's root carries data-page (its file). Nothing that could run in the
    // browser is left: no script, frame, object, embed, base or meta element (nor what it holds), no event
    // attribute ("on..."), no javascript: or vbscript: address. Relative addresses in href and src are the
    // skin's files, written under "skin/".
    View
};

// The elements the view's form wrote, by handle, held weakly.
typedef std::unordered_map<std::uint64_t, std::weak_ptr<Node>> ViewHandles;

// Appends the page's markup (nothing for a page that has not loaded); handles, when given, gets the elements of
// the view's form.
void WritePage(const PageState& page, PageForm form, std::string& out, ViewHandles* handles = nullptr);

}  // namespace Detail
}  // namespace MarkupFrame
