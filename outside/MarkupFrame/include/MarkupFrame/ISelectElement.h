#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstddef>
#include <cstdint>

namespace MarkupFrame {

// The select facet of a drop-down list (a "select" element and its "option" elements). An option's value is
// its "value" attribute read as a signed 32-bit number; an option without one (or with one that is no number)
// has its position among the list's options as its value, so a page that numbers its options by position
// reads the same from both. The chosen option carries the attribute "selected"; with none marked the first
// option counts as chosen, unless the program chose no entry (the list then carries "nothing-selected"). A
// "caption" child of the list shows the chosen option's text.
class CORVANE_VISIBLE ISelectElement : public DllHelper::IDllObject {
  public:
    // The chosen option's value; -1 for a list without options or with no entry chosen.
    virtual std::int32_t SelectedValue() = 0;
    // Chooses the first option with that value; false, and nothing changes, when there is none. -1 chooses no
    // entry (whatever the options' values) and leaves the caption as it is. A program's choice raises no event; only
    // the user's does (IViewEvent::SelectStateChanged).
    virtual bool SetSelectedValue(std::int32_t value) = 0;
    virtual std::size_t OptionCount() = 0;
};

}  // namespace MarkupFrame
