/*
 * Binds the add-to-list page to its markup: clicks on five elements become signals, and two input
 * fields are read and written by selector. The page registers itself with the factory under its
 * name, and its presenters reach it through the interface. It checks nothing itself beyond setting
 * the field limits when the page is ready; the text is judged by the safe list's presenter on
 * saving.
 */
#include "CorvaneDesktop/EmailProtection/EmailProtectionAddToListView.h"

#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "MarkupFrame/IDocument.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The values are positions in the selector list handed to the base constructor: SaveClicked is 3,
// and the fourth selector there is the save button. Reordering either list alone would tie a click
// to the wrong signal.
enum EmailProtectionAddToListClicked : std::size_t {
    EmailProtectionAddToListEmailProtectionClicked,
    ManageSafeListClicked,
    EmailProtectionAddToListBackClicked,
    SaveClicked,
    CancelClicked
};

const wchar_t* const EmailProtectionAddToListEmailInput = L"#email-protection-add-to-list-email";
const wchar_t* const DescriptionInput = L"#email-protection-add-to-list-description";

const bool EmailProtectionAddToListViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"EmailProtectionAddToList", [] { return boost::make_shared<EmailProtectionAddToList>(); }),
     true);

}  // namespace

EmailProtectionAddToList::EmailProtectionAddToList()
    : BaseView(L"EmailProtectionAddToList.htm",
               {L"#email-protection-add-to-list-email-protection", L"#email-protection-add-to-list-manage-safe-list",
                L"#email-protection-add-to-list-back", L"#email-protection-add-to-list-save",
                L"#email-protection-add-to-list-cancel"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection EmailProtectionAddToList::OnPageReady(const Slot& slot) { return ConnectLoaded(slot); }
boost::signals2::connection EmailProtectionAddToList::OnEmailProtectionClicked(const Slot& slot) {
    return ConnectClicked(EmailProtectionAddToListEmailProtectionClicked, slot);
}
boost::signals2::connection EmailProtectionAddToList::OnManageSafeListClicked(const Slot& slot) {
    return ConnectClicked(ManageSafeListClicked, slot);
}
boost::signals2::connection EmailProtectionAddToList::OnBackClicked(const Slot& slot) {
    return ConnectClicked(EmailProtectionAddToListBackClicked, slot);
}
boost::signals2::connection EmailProtectionAddToList::OnSaveClicked(const Slot& slot) {
    return ConnectClicked(SaveClicked, slot);
}
boost::signals2::connection EmailProtectionAddToList::OnCancelClicked(const Slot& slot) {
    return ConnectClicked(CancelClicked, slot);
}

// The limits are set before the base's Ready, so whatever that sets off finds the fields already
// bounded. Both come from the service's own rule for adding an element, the same one the
// description is checked against on saving.
void EmailProtectionAddToList::Ready() {
    using Element =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcEmailProtection::Method::AddToWhiteList,
                                                   1>::Record;
    SetFieldLimit(Document(), EmailProtectionAddToListEmailInput, Element::AddressBytes);
    SetFieldLimit(Document(), DescriptionInput, Element::DescriptionBytes);
    BaseView::Ready();
}

// Without a document, or when the selector matches nothing, the text is dropped silently.
void EmailProtectionAddToList::SetValue(const wchar_t* selector, const std::wstring& value) {
    if (const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document())
        if (const boost::intrusive_ptr<MarkupFrame::IElement> element = document->QuerySelector(selector))
            element->SetValue(value);
}

// An empty result means either an empty field or no field to read; the caller cannot tell the two
// apart.
std::wstring EmailProtectionAddToList::Value(const wchar_t* selector) {
    if (const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document())
        if (const boost::intrusive_ptr<MarkupFrame::IElement> element = document->QuerySelector(selector))
            return element->GetValue();
    return {};
}

void EmailProtectionAddToList::SetEmail(const std::wstring& email) {
    SetValue(EmailProtectionAddToListEmailInput, email);
}
std::wstring EmailProtectionAddToList::Email() { return Value(EmailProtectionAddToListEmailInput); }
void EmailProtectionAddToList::SetDescription(const std::wstring& description) {
    SetValue(DescriptionInput, description);
}
std::wstring EmailProtectionAddToList::Description() { return Value(DescriptionInput); }

}  // namespace View
}  // namespace CorvaneDesktop
