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
    // The content, as plain text.
    void SetText(const std::wstring& text);
    void SetDisabled(bool disabled);
    void SetAttribute(const char* name, const std::wstring& value);
    void SetProgress(double value);

  private:
    boost::intrusive_ptr<MarkupFrame::IElement> element_;
};

// Marks a dialog's input valid ("1") or not ("0") on its validity holder, the page's "div[state-valid]", whose look
// shows or hides the error by it. Nothing happens before the page has loaded or without the holder.
void SetStateValid(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, bool valid);

// A text that came from outside (a path, a name someone gave) as a page shows it: control characters and the marks
// that turn or hide text (bidirectional overrides and isolates, zero-width characters) written escaped, "\x0A" and
// "\u202E", so it reads as what it is ("photo\u202Egnp.exe" never reads as a picture).
std::wstring ShownText(const std::wstring& text);

// Marks a list's table empty ("empty" "1") or not ("0"): the skin then shows the list's words in place of a header
// over no rows (the ".list-empty" line after the table).
void MarkListEmpty(const boost::intrusive_ptr<MarkupFrame::IElement>& table, bool empty);

}  // namespace View
}  // namespace CorvaneDesktop
