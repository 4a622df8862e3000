#include "CorvaneDesktop/Shell/PageElement.h"

#include "MarkupFrame/IElement.h"

#include <cwchar>

namespace CorvaneDesktop {
namespace View {

PageElement::PageElement(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* selector)
    : element_(document ? document->QuerySelector(selector) : nullptr) {}

void PageElement::Show(bool show) {
    if (!element_) return;
    if (show)
        element_->Show();
    else
        element_->Hide();
}

void PageElement::SetHtml(const std::wstring& markup) {
    if (element_) element_->SetHtml(markup);
}

void PageElement::SetText(const std::wstring& text) {
    if (element_) element_->SetText(text);
}

void PageElement::SetDisabled(bool disabled) {
    if (element_) element_->SetDisabled(disabled);
}

void PageElement::SetAttribute(const char* name, const std::wstring& value) {
    if (element_) element_->SetAttribute(name, value);
}

void PageElement::SetProgress(double value) {
    if (element_) element_->SetProgress(value);
}

void SetStateValid(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, bool valid) {
    PageElement(document, L"div[state-valid]").SetAttribute("state-valid", valid ? L"1" : L"0");
}

namespace {

// Characters a text may hold that would not read as themselves: control characters, and the marks that turn the
// direction of the text or hide in it (a right-to-left override makes "gnp.exe" read "exe.png").
bool Invisible(wchar_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || (c >= 0x200b && c <= 0x200f) ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x2069) || c == 0xfeff;
}

}  // namespace

std::wstring ShownText(const std::wstring& text) {
    std::wstring shown;
    shown.reserve(text.size());
    for (const wchar_t c : text) {
        if (!Invisible(c)) {
            shown += c;
            continue;
        }
        wchar_t escaped[12];
        std::swprintf(escaped, 12, c < 0x80 ? L"\\x%02X" : L"\\u%04X", static_cast<unsigned>(c));
        shown += escaped;
    }
    return shown;
}

void MarkListEmpty(const boost::intrusive_ptr<MarkupFrame::IElement>& table, bool empty) {
    if (table) table->SetAttribute("empty", empty ? L"1" : L"0");
}

}  // namespace View
}  // namespace CorvaneDesktop
