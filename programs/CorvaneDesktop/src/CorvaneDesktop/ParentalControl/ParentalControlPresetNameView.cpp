/*
 * Shows the box in which a preset's name is typed and reports its submission together with the
 * scenario it was opened for. The scenario is stored by the opener and handed back through the
 * submitted signal, while the text stays in the page's input and is read on demand. Both setting
 * the name and typing decide whether the submit button can be used, each by its own rule.
 */
#include "CorvaneDesktop/ParentalControl/ParentalControlPresetNameView.h"

#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "MarkupFrame/IDocument.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const wchar_t* const ParentalControlPresetNameInput = L"#parental-control-preset-name-input";
const wchar_t* const SubmitButton = L"#parental-control-preset-name-submit";

const bool ParentalControlPresetNameViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"ParentalControlPresetName", [] { return boost::make_shared<ParentalControlPresetName>(); }),
     true);

// Nothing but spaces (U+0020), or nothing at all.
bool Blank(const std::wstring& text) { return text.find_first_not_of(L' ') == std::wstring::npos; }

}  // namespace

ParentalControlPresetName::ParentalControlPresetName()
    : BaseView(L"ParentalControlPresetName.htm", {L"#parental-control-preset-name-close"},
               MarkupFrame::ClickDispatch::FirstMatch) {}

boost::signals2::connection ParentalControlPresetName::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection ParentalControlPresetName::ConnectCloseClicked(const Slot& slot) {
    // Index 0 is the close button, the only selector given to BaseView; submit is handled in
    // ButtonClick.
    return ConnectClicked(0, slot);
}
boost::signals2::connection ParentalControlPresetName::ConnectSubmitted(const SubmittedSlot& slot) {
    return submitted_.connect(slot);
}

void ParentalControlPresetName::Clear() { Name(std::wstring()); }

// A name of two spaces set here leaves submit usable, whereas typing the same text disables it.
void ParentalControlPresetName::Name(const std::wstring& name) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (const auto input = document ? document->QuerySelector(ParentalControlPresetNameInput) : nullptr)
        input->SetValue(name);
    // Only the typing treats blanks as empty: a name put in by an opener is its own.
    DisableSubmit(name.empty());
}

// Returns an empty string when the page or its input isn't there, just as for an empty input.
std::wstring ParentalControlPresetName::Name() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const auto input = document ? document->QuerySelector(ParentalControlPresetNameInput) : nullptr;
    return input ? input->GetValue() : std::wstring();
}

// Also removes the invalid mark of an earlier attempt; the text is left alone, so an opener sets
// or clears it separately.
void ParentalControlPresetName::Prepare(Scenario::Enum scenario) {
    scenario_ = scenario;
    SetStateValid(Document(), true);
}

void ParentalControlPresetName::SetInvalid() { SetStateValid(Document(), false); }

// Submit is caught before the base class because its signal carries the scenario, which the plain
// click slots don't.
void ParentalControlPresetName::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    if (element->Matches(SubmitButton)) {
        submitted_(scenario_);
        return;
    }
    BaseView::ButtonClick(element);
}

void ParentalControlPresetName::InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    // The button waits for more than blanks, and comes back with the first other character.
    if (element && element->Matches(ParentalControlPresetNameInput)) DisableSubmit(Blank(element->GetValue()));
}

void ParentalControlPresetName::DisableSubmit(bool disabled) {
    PageElement(Document(), SubmitButton).SetDisabled(disabled);
}

// The limit is taken at compile time from the service's own rule for UpdatePresetName, so the
// field follows that rule without a second number to maintain.
void ParentalControlPresetName::Ready() {
    using NameBound =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcWebProtection::Method::UpdatePresetName,
                                                   2>;
    SetFieldLimit(Document(), L"#parental-control-preset-name-input", NameBound::bytes);
    BaseView::Ready();
}

}  // namespace View
}  // namespace CorvaneDesktop
