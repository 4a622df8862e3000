#pragma once

#include "MarkupFrame/IDocument.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

// One element of a page, the first the selector finds; each call does nothing when the page has not loaded or
// has no such element.
class PageElement {
  public:
    PageElement(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* selector);

    void Show(bool show);
    // The content, as markup.
    void SetHtml(const std::wstring& markup);
    void SetDisabled(bool disabled);
    void SetAttribute(const char* name, const std::wstring& value);
    void SetProgress(double value);

  private:
    boost::intrusive_ptr<MarkupFrame::IElement> element_;
};

}  // namespace View
}  // namespace CorvaneDesktop
