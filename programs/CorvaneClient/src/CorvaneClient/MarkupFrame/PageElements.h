#pragma once

#include "MarkupFrame/IDocument.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace MarkupFrame {
namespace Detail {

// What every view does to its page's elements through the page document. Before the page has loaded there is no
// document and no element, and each call changes nothing.
class PageElements {
  public:
    // The text of the first element that matches.
    static void SetText(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selector,
                        const std::wstring& text);
    // Show or hide every element that matches one of the comma-separated selectors.
    static void Show(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selectors);
    static void Hide(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selectors);
    static void SetShown(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selectors, bool shown);
    // A note that is there only when it says something: the text goes into `textSelector`, and the elements of
    // `holderSelectors` are shown when the text is not empty and hidden when it is.
    static void SetNote(const boost::intrusive_ptr<IDocument>& document, const std::wstring& textSelector,
                        const std::wstring& holderSelectors, const std::wstring& text);
    // Has the table of the first element that matches (the table itself or a holder of one) ask for its rows
    // again.
    static void RefreshTable(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selector);
    // Disable or enable every element that matches one of the comma-separated selectors.
    static void SetDisabled(const boost::intrusive_ptr<IDocument>& document, const std::wstring& selectors,
                            bool disabled);
    // Controls offered only while there is no reason not to: with `refusal` empty the elements of
    // `controlSelectors` are enabled and the note of `noteSelector` hidden; otherwise they are disabled and the note
    // says why (who may), named by each control's "aria-describedby" (a note given by its id).
    static void OfferUnlessRefused(const boost::intrusive_ptr<IDocument>& document,
                                   const std::wstring& controlSelectors, const std::wstring& noteSelector,
                                   const std::wstring& refusal);
};

}  // namespace Detail
}  // namespace MarkupFrame
