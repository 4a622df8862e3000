/*
 * Walks a group of page inputs through one helper, Visit, and gathers the answers of Join,
 * EachOneDigit and AnyFilled in locals that the visitor captures by reference. Nothing is kept
 * between calls; the values live in the page alone. A visitor that returns false ends the walk,
 * which fixes the answer found so far.
 */
#include "CorvaneDesktop/Pin/PinInputs.h"

#include "MarkupFrame/IElement.h"
#include "MarkupFrame/IElementList.h"

#include <functional>

namespace CorvaneDesktop {
namespace View {

namespace {

// Calls the visitor with every input of the group; false stops the walk.
void Visit(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* inputs,
           const std::function<bool(MarkupFrame::IElement&)>& visitor) {
    // Without a document the visitor never runs, so the caller's starting values decide its
    // result.
    if (!document) return;
    const boost::intrusive_ptr<MarkupFrame::IElementList> list = document->QuerySelectorAll(inputs);
    if (!list) return;
    while (const boost::intrusive_ptr<MarkupFrame::IElement> element = list->Next())
        if (!visitor(*element)) return;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

std::wstring PinInputs::Join(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* inputs) {
    std::wstring joined;
    Visit(document, inputs, [&](MarkupFrame::IElement& input) {
        joined += input.GetValue();
        return true;
    });
    return joined;
}

void PinInputs::Clear(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* inputs) {
    Visit(document, inputs, [](MarkupFrame::IElement& input) {
        input.SetValue(std::wstring());
        return true;
    });
}

bool PinInputs::EachOneDigit(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* inputs) {
    std::size_t count = 0;
    bool digits = true;
    Visit(document, inputs, [&](MarkupFrame::IElement& input) {
        const std::wstring value = input.GetValue();
        ++count;
        // The size test comes first so that value[0] is not read from an empty input. The walk
        // stops at the first failure, since a later good input would overwrite digits with true.
        digits = value.size() == 1 && IsDigit(value[0]);
        return digits;
    });
    // digits is still true when no input matched, so the count is what refuses an absent or
    // incomplete group.
    return digits && count == 4;
}

bool PinInputs::AnyFilled(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* inputs) {
    bool filled = false;
    Visit(document, inputs, [&](MarkupFrame::IElement& input) {
        filled = !input.GetValue().empty();
        return !filled;
    });
    return filled;
}

bool PinInputs::Holds(const boost::intrusive_ptr<MarkupFrame::IElement>& element, const wchar_t* inputs) {
    return element && element->Matches(inputs);
}

bool PinInputs::IsNewPin(const std::wstring& pin) {
    if (pin.size() != 4) return false;
    for (const wchar_t c : pin)
        if (!IsDigit(c)) return false;
    return true;
}

}  // namespace View
}  // namespace CorvaneDesktop
