#include "CorvaneDesktop/WebProtection/WebProtectionAddExceptionUrlView.h"

#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "MarkupFrame/IDocument.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum WebProtectionAddExceptionUrlSelector { WebProtectionAddExceptionUrlClose, WebProtectionAddExceptionUrlAddUrl };

const wchar_t* const WebProtectionAddExceptionUrlInput = L"#web-protection-add-exception-url-input";
const wchar_t* const AddButton = L"#web-protection-add-exception-url-add-url";

const bool WebProtectionAddExceptionUrlViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"WebProtectionAddExceptionUrl", [] { return boost::make_shared<WebProtectionAddExceptionUrl>(); }),
     true);

}  // namespace

WebProtectionAddExceptionUrl::WebProtectionAddExceptionUrl()
    : BaseView(L"WebProtectionAddExceptionUrl.htm", {L"#web-protection-add-exception-url-close", AddButton},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection WebProtectionAddExceptionUrl::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection WebProtectionAddExceptionUrl::ConnectCloseClicked(const Slot& slot) {
    return ConnectClicked(WebProtectionAddExceptionUrlClose, slot);
}
boost::signals2::connection WebProtectionAddExceptionUrl::ConnectAddUrlClicked(const Slot& slot) {
    return ConnectClicked(WebProtectionAddExceptionUrlAddUrl, slot);
}

std::wstring WebProtectionAddExceptionUrl::GetUrl() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const boost::intrusive_ptr<MarkupFrame::IElement> input =
        document ? document->QuerySelector(WebProtectionAddExceptionUrlInput) : nullptr;
    return input ? input->GetValue() : std::wstring();
}

void WebProtectionAddExceptionUrl::ClearUrl() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (const boost::intrusive_ptr<MarkupFrame::IElement> input =
            document ? document->QuerySelector(WebProtectionAddExceptionUrlInput) : nullptr)
        input->SetValue(std::wstring());
    PageElement(document, AddButton).SetDisabled(true);
}

void WebProtectionAddExceptionUrl::Reset() {
    ClearUrl();
    SetStateValid(Document(), true);
}

void WebProtectionAddExceptionUrl::ShowError(const std::wstring& text) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (const boost::intrusive_ptr<MarkupFrame::IElement> error =
            document ? document->QuerySelector(L"#web-protection-add-exception-url-error") : nullptr)
        error->SetText(text);
    SetStateValid(document, false);
}

void WebProtectionAddExceptionUrl::InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (element && element->Matches(WebProtectionAddExceptionUrlInput))
        PageElement(Document(), AddButton).SetDisabled(element->GetValue().empty());
}

void WebProtectionAddExceptionUrl::Ready() {
    using AddressesBound =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcWebProtection::Method::AddExcludeUrls, 2>;
    SetFieldLimit(Document(), L"#web-protection-add-exception-url-input", AddressesBound::Item::bytes);
    BaseView::Ready();
}

}  // namespace View
}  // namespace CorvaneDesktop
