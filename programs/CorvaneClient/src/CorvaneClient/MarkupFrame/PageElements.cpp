/*
 * Changes a page's elements by selector. Some operations act on the one element QuerySelector
 * gives, others walk the list of matches through ForEach, and the larger ones are built from
 * these. A null document or a selector without a match changes nothing, so callers need not test
 * first.
 */
#include "CorvaneClient/MarkupFrame/PageElements.h"

#include "MarkupFrame/IElement.h"
#include "MarkupFrame/IElementList.h"

namespace MarkupFrame {
namespace Detail {

namespace {

// An empty pointer from Next ends the walk. The loop variable holds a reference to the element
// while the operation works on it.
template <class Operation>
void ForEach(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selectors, Operation operation) {
    if (!document) return;
    const boost::intrusive_ptr<IElementList> elements = document->QuerySelectorAll(selectors);
    if (!elements) return;
    while (boost::intrusive_ptr<IElement> element = elements->Next()) operation(*element);
}

}  // namespace

void PageElements::SetText(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selector,
                           const std::wstring& text) {
    if (!document) return;
    if (boost::intrusive_ptr<IElement> element = document->QuerySelector(selector)) element->SetText(text);
}

void PageElements::Show(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selectors) {
    ForEach(document, selectors, [](IElement& element) { element.Show(); });
}

void PageElements::Hide(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selectors) {
    ForEach(document, selectors, [](IElement& element) { element.Hide(); });
}

void PageElements::SetShown(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selectors,
                            bool shown) {
    if (shown)
        Show(document, selectors);
    else
        Hide(document, selectors);
}

// The text is set before the holders are shown, so they do not appear with the former words. An
// empty text clears the element and hides the holders.
void PageElements::SetNote(const boost::intrusive_ptr<IDocument>& document, const std::wstring& textSelector,
                           const std::wstring& holderSelectors, const std::wstring& text) {
    SetText(document, textSelector, text);
    SetShown(document, holderSelectors, !text.empty());
}

void PageElements::RefreshTable(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selector) {
    if (!document) return;
    // An element for which AsTable gives an empty pointer is left alone.
    if (const boost::intrusive_ptr<IElement> element = document->QuerySelector(selector))
        if (const boost::intrusive_ptr<ITableElement> table = element->AsTable()) table->RefreshRows();
}

void PageElements::SetDisabled(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selectors,
                               bool disabled) {
    ForEach(document, selectors, [disabled](IElement& element) { element.SetDisabled(disabled); });
}

// An empty refusal enables the controls and hides the note; any other text disables them and shows
// it. Both cases set every state again, so repeated calls with changing refusals leave nothing
// over from the call before.
void PageElements::OfferUnlessRefused(const boost::intrusive_ptr<IDocument>& document,
                                      const std::wstring& controlSelectors, const std::wstring& noteSelector,
                                      const std::wstring& refusal) {
    SetDisabled(document, controlSelectors, !refusal.empty());
    // The note is its own holder here, hence the same selector twice.
    SetNote(document, noteSelector, noteSelector, refusal);
    // A refused control names its line as what describes it, so a reader of the control (and a test) finds why.
    const std::wstring note = noteSelector.size() > 1 && noteSelector[0] == L'#' &&
                                      noteSelector.find_first_of(L" ,.[:") == std::wstring::npos
                                  ? noteSelector.substr(1)
                                  : std::wstring();
    // The attribute takes an element's id, not a selector, so only a plain id selector gives a
    // name: "#why" gives "why", while ".why", "#" and "#why, #more" give an empty one.
    ForEach(document, controlSelectors, [&](IElement& control) {
        if (refusal.empty() || note.empty())
            control.RemoveAttribute("aria-describedby");
        else
            control.SetAttribute("aria-describedby", note);
    });
}

}  // namespace Detail
}  // namespace MarkupFrame
