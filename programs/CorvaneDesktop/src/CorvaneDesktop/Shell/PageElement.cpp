#include "CorvaneDesktop/Shell/PageElement.h"

#include "MarkupFrame/IElement.h"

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

}  // namespace View
}  // namespace CorvaneDesktop
