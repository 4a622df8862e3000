/*
 * Ties the add-extension box to its markup page: clicks on its two buttons become signals, and its
 * input, add button and error text are reached by selector. Whether the input holds text decides
 * the add button's state when the user types, when the text is read and when it is cleared.
 * Elements are looked up anew for each use, and one that is not found is skipped.
 */
#include "CorvaneDesktop/Scan/ScanAddExceptionTypeView.h"

#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "MarkupFrame/IDocument.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// These values are positions in the constructor's selector list, close 0 and add 1, so both orders
// must change together.
enum ScanAddExceptionTypeSelector { ScanAddExceptionTypeClose, Add };

const wchar_t* const ScanAddExceptionTypeInput = L"#scan-add-exception-type-type";

// Registration runs during static initialization; the comma expression only gives the constant its
// value.
const bool ScanAddExceptionTypeViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"ScanAddExceptionType", [] { return boost::make_shared<ScanAddExceptionType>(); }),
     true);

}  // namespace

ScanAddExceptionType::ScanAddExceptionType()
    : BaseView(L"ScanAddExceptionType.htm", {L"#scan-add-exception-type-close", L"#scan-add-exception-type-add"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ScanAddExceptionType::ConnectLoaded(const Slot& slot) {
    // The qualified name reaches the base's version; without it this override would call itself
    // without end.
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection ScanAddExceptionType::ConnectClose(const Slot& slot) {
    return ConnectClicked(ScanAddExceptionTypeClose, slot);
}
boost::signals2::connection ScanAddExceptionType::ConnectAdd(const Slot& slot) { return ConnectClicked(Add, slot); }

std::wstring ScanAddExceptionType::Extension() {
    const boost::intrusive_ptr<MarkupFrame::IElement> input = Find(ScanAddExceptionTypeInput);
    if (!input) return {};
    // Whatever the user typed, as typed: what counts as the same extension is the ignore list's decision.
    const std::wstring text = input->GetValue();
    // Reading also sets the add button, so a caller that wants another state must call EnableAdd
    // afterwards.
    EnableAdd(!text.empty());
    return text;
}

void ScanAddExceptionType::ClearExtension() {
    const boost::intrusive_ptr<MarkupFrame::IElement> input = Find(ScanAddExceptionTypeInput);
    if (!input) return;
    input->SetValue(std::wstring());
    EnableAdd(false);
}

void ScanAddExceptionType::EnableAdd(bool enable) {
    if (const auto button = Find(L"#scan-add-exception-type-add")) button->SetDisabled(!enable);
}

void ScanAddExceptionType::Reset() {
    ClearExtension();
    // Only the validity state is reset; the last error text stays in its element until ShowError
    // replaces it.
    SetStateValid(Document(), true);
}

void ScanAddExceptionType::ShowError(const std::wstring& text) {
    // The words are put in place before the page turns invalid.
    if (const auto error = Find(L"#scan-add-exception-type-error")) error->SetText(text);
    SetStateValid(Document(), false);
}

void ScanAddExceptionType::InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    // Changes of other elements are ignored, so only this input can switch the button.
    if (element && element->Matches(ScanAddExceptionTypeInput)) EnableAdd(!element->GetValue().empty());
}

boost::intrusive_ptr<MarkupFrame::IElement> ScanAddExceptionType::Find(const wchar_t* selector) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    return document ? document->QuerySelector(selector) : nullptr;
}

void ScanAddExceptionType::Ready() {
    using ExtensionsBound =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcIgnoreList::Method::AddExcludeExtensions,
                                                   1>;
    // The limit is taken from the service's own rule for the method at compile time, so the field
    // follows when that rule changes.
    SetFieldLimit(Document(), L"#scan-add-exception-type-type", ExtensionsBound::Item::bytes);
    BaseView::Ready();
}

}  // namespace View
}  // namespace CorvaneDesktop
