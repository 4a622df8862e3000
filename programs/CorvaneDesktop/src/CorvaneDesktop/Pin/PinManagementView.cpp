/*
 * Maps the presenter's scenarios onto the elements of one HTML page: selectors are chosen by
 * scenario, and the chosen screen is written to the page's root element as an attribute. What the
 * user types stays in the page's inputs and is read from there on request, so this class adds no
 * fields for it. SetScenario resets the inputs of the screen it opens, which makes the order of
 * calls matter to the presenter. InputChanged then enables or disables the submit buttons as the
 * user types.
 */
#include "CorvaneDesktop/Pin/PinManagementView.h"

#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Pin/PinInputs.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "Logger/Log.h"
#include "MarkupFrame/IElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// Indexed by the scenario's number in ToId, so the order must follow the enum: 6 gives
// "email-change". A new scenario needs its id at the same position.
const wchar_t* const Ids[] = {
    L"pin-first-time",       L"email-first-time",   L"email-first-time-fail", L"pin-email-first-time-success",
    L"pin-change",           L"pin-change-success", L"email-change",          L"email-change-fail",
    L"email-change-success", L"pin-migration"};

// Four selectors, one for each digit: EachOneDigit wants exactly four matches, so an id that
// differs from the page's keeps the submit disabled.
const wchar_t* const FirstPinInputs =
    L"#pin-management-pin-first-time-pin-1,#pin-management-pin-first-time-pin-2,"
    L"#pin-management-pin-first-time-pin-3,#pin-management-pin-first-time-pin-4";
const wchar_t* const ChangePinInputs =
    L"#pin-management-pin-change-pin-1,#pin-management-pin-change-pin-2,#pin-management-pin-change-pin-3,"
    L"#pin-management-pin-change-pin-4";

// The same PIN typed a second time, so that a slip of one key never locks the settings behind a PIN no one knows.
const wchar_t* const FirstPinAgainInputs =
    L"#pin-management-pin-first-time-again-1,#pin-management-pin-first-time-again-2,"
    L"#pin-management-pin-first-time-again-3,#pin-management-pin-first-time-again-4";
const wchar_t* const ChangePinAgainInputs =
    L"#pin-management-pin-change-again-1,#pin-management-pin-change-again-2,#pin-management-pin-change-again-3,"
    L"#pin-management-pin-change-again-4";

// Named once because the constructor's click list and the code that enables the buttons must mean
// the same elements.
const wchar_t* const FirstPinSubmit = L"#pin-management-pin-first-time-submit";
const wchar_t* const ChangePinSubmit = L"#pin-management-pin-change-submit";

// The address input and its submit, by scenario (1, 2, 6, 7); empty for the others.
struct Address {
    const wchar_t* input;
    const wchar_t* submit;
};
// Callers that take any scenario must test input for null before using it; SetScenario and
// InputChanged pass only scenarios that have a case here.
Address AddressOf(IPinManagement::Scenario::Enum scenario) {
    switch (scenario) {
        case IPinManagement::Scenario::EmailFirstTime:
            return {L"#pin-management-email-first-time-email", L"#pin-management-email-first-time-submit"};
        case IPinManagement::Scenario::EmailFirstTimeFail:
            return {L"#pin-management-email-first-time-fail-email", L"#pin-management-email-first-time-fail-submit"};
        case IPinManagement::Scenario::EmailChange:
            return {L"#pin-management-email-change-email", L"#pin-management-email-change-submit"};
        case IPinManagement::Scenario::EmailChangeFail:
            return {L"#pin-management-email-change-fail-email", L"#pin-management-email-change-fail-submit"};
        default:
            return {nullptr, nullptr};
    }
}

// Each entry needs its own case in AddressOf, because InputChanged hands the selector to Matches
// without testing it for null.
const IPinManagement::Scenario::Enum AddressScenarios[] = {
    IPinManagement::Scenario::EmailFirstTime, IPinManagement::Scenario::EmailFirstTimeFail,
    IPinManagement::Scenario::EmailChange, IPinManagement::Scenario::EmailChangeFail};

const wchar_t* const FirstEmailText = L"#pin-management-pin-email-first-time-success-email";
const wchar_t* const ChangedEmailText = L"#pin-management-email-change-success-email";

// Logs the scenario's number and the operation only, so no typed PIN or address reaches the log
// from here.
void WrongScenario(const char* function, const wchar_t* what, IPinManagement::Scenario::Enum scenario) {
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                         L"Wrong scenario for " << what << L". Scenario: " << static_cast<std::int32_t>(scenario));
}

// Runs while the program's static objects are initialised; the comma expression turns the
// registration into a value that a constant can hold.
const bool PinManagementViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                              L"PinManagement", [] { return boost::make_shared<PinManagement>(); }),
                                          true);

}  // namespace

std::wstring IPinManagement::Scenario::ToId(std::int32_t scenario) {
    // The range test guards the array index. A number outside it is logged and gives an empty id,
    // on which SetScenario leaves the page's attribute as it was.
    if (scenario >= PinFirstTime && scenario <= PinMigration) return Ids[scenario];
    CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::IPinManagement::Scenario::ToId", Logger::LevelError,
                         L"Wrong scenario " << scenario);
    return std::wstring();
}

PinManagement::PinManagement()
    : BaseView(L"PinManagement.htm",
               {FirstPinSubmit, L"#pin-management-pin-first-time-cancel", L"#pin-management-email-first-time-submit",
                L"#pin-management-email-first-time-cancel", L"#pin-management-email-first-time-fail-submit",
                L"#pin-management-email-first-time-fail-cancel", L"#pin-management-pin-email-first-time-success-close",
                ChangePinSubmit, L"#pin-management-pin-change-close", L"#pin-management-pin-change-success-close",
                L"#pin-management-email-change-submit", L"#pin-management-email-change-cancel",
                L"#pin-management-email-change-fail-submit", L"#pin-management-email-change-fail-cancel",
                L"#pin-management-email-change-success-close", L"#pin-management-app-management-link",
                L"#pin-management-close"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection PinManagement::OnPageReady(const Slot& slot) { return ConnectLoaded(slot); }

boost::signals2::connection PinManagement::ConnectClick(Click click, const Slot& slot) {
    return ConnectClicked(click, slot);
}

// Every change of scenario empties all four PIN groups, so a caller must read the PIN first, as
// FirstPin does. For the address the order depends on the target: EmailFirstTime and EmailChange
// empty their field, so SetEmailValue comes after this call, while the two Fail scenarios keep
// what SetEmailValue put there before it.
void PinManagement::SetScenario(Scenario::Enum scenario) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    for (const wchar_t* inputs : {FirstPinInputs, ChangePinInputs, FirstPinAgainInputs, ChangePinAgainInputs})
        PinInputs::Clear(document, inputs);
    switch (scenario) {
        case Scenario::PinFirstTime:
        case Scenario::PinChange: {
            const bool first = scenario == Scenario::PinFirstTime;
            // The inputs were emptied just above, so the button waits for InputChanged to find
            // both entries complete.
            PageElement(document, first ? FirstPinSubmit : ChangePinSubmit).SetDisabled(true);
            break;
        }
        case Scenario::EmailFirstTime:
        case Scenario::EmailChange: {
            const Address address = AddressOf(scenario);
            if (const boost::intrusive_ptr<MarkupFrame::IElement> input =
                    document ? document->QuerySelector(address.input) : nullptr)
                input->SetValue(std::wstring());
            PageElement(document, address.submit).SetDisabled(true);
            break;
        }
        case Scenario::EmailFirstTimeFail:
        case Scenario::EmailChangeFail:
            // The field is left alone here, as it holds the rejected address for correction. The
            // button is usable at once, and the presenter checks the address again on the click.
            PageElement(document, AddressOf(scenario).submit).SetDisabled(false);
            break;
        default:
            break;
    }
    // The attribute is written last, after the inputs and the button of the new screen have been
    // reset.
    const std::wstring id = Scenario::ToId(scenario);
    if (!id.empty()) PageElement(document, L"#pin-management").SetAttribute("scenario", id);
}

std::wstring PinManagement::GetPin(Scenario::Enum scenario) {
    if (scenario != Scenario::PinFirstTime && scenario != Scenario::PinChange) {
        WrongScenario("CorvaneDesktop::View::PinManagement::GetPin", L"get pin", scenario);
        return std::wstring();
    }
    // The values are joined without separators, and an empty input adds nothing: 1, empty, 3 and 4
    // read as "134", which IsNewPin refuses for its length.
    return PinInputs::Join(Document(), scenario == Scenario::PinFirstTime ? FirstPinInputs : ChangePinInputs);
}

std::wstring PinManagement::GetPinAgain(Scenario::Enum scenario) {
    if (scenario != Scenario::PinFirstTime && scenario != Scenario::PinChange) {
        WrongScenario("CorvaneDesktop::View::PinManagement::GetPinAgain", L"get pin again", scenario);
        return std::wstring();
    }
    return PinInputs::Join(Document(), scenario == Scenario::PinFirstTime ? FirstPinAgainInputs : ChangePinAgainInputs);
}

// Kept in an attribute separate from "scenario", so a later SetScenario does not change it.
void PinManagement::ShowMailService(bool available) {
    PageElement(Document(), L"#pin-management").SetAttribute("mail", available ? L"set-up" : L"none");
}

// Only the second entry is emptied, so the user retypes four digits and not eight. The button is
// disabled with it because an empty second entry is not complete.
void PinManagement::ClearPinAgain(Scenario::Enum scenario) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    // Unlike GetPin, no scenario is refused: whatever is not PinFirstTime selects the change
    // screen's inputs.
    const bool first = scenario == Scenario::PinFirstTime;
    PinInputs::Clear(document, first ? FirstPinAgainInputs : ChangePinAgainInputs);
    PageElement(document, first ? FirstPinSubmit : ChangePinSubmit).SetDisabled(true);
}

void PinManagement::SetEmailValue(Scenario::Enum scenario, const std::wstring& email) {
    const char* const function = "CorvaneDesktop::View::PinManagement::SetEmailValue";
    const Address address = AddressOf(scenario);
    // A null input selector marks a scenario without an address field; it must be caught before
    // QuerySelector gets it.
    if (!address.input) {
        WrongScenario(function, L"set email value", scenario);
        return;
    }
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const boost::intrusive_ptr<MarkupFrame::IElement> input =
        document ? document->QuerySelector(address.input) : nullptr;
    if (!input) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             L"Couldn't find input element with id " << address.input);
        return;
    }
    input->SetValue(email);
    // Any text enables the button, valid or not; the presenter judges the address on submit.
    PageElement(document, address.submit).SetDisabled(email.empty());
}

// Empty is the answer for a wrong scenario, a page that has not loaded, a missing field and an
// empty field alike; only the first is logged.
std::wstring PinManagement::GetEmailValue(Scenario::Enum scenario) {
    const Address address = AddressOf(scenario);
    if (!address.input) {
        WrongScenario("CorvaneDesktop::View::PinManagement::GetEmailValue", L"get email value", scenario);
        return std::wstring();
    }
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const boost::intrusive_ptr<MarkupFrame::IElement> input =
        document ? document->QuerySelector(address.input) : nullptr;
    return input ? input->GetValue() : std::wstring();
}

void PinManagement::SetEmailText(Scenario::Enum scenario, const std::wstring& email) {
    // Only these two summaries show an address. Without this test any other scenario would write
    // into the change summary's text.
    if (scenario != Scenario::PinEmailFirstTimeSuccess && scenario != Scenario::EmailChangeSuccess) {
        WrongScenario("CorvaneDesktop::View::PinManagement::SetEmailText", L"set email text", scenario);
        return;
    }
    MarkupFrame::Detail::PageElements::SetText(
        Document(), scenario == Scenario::PinEmailFirstTimeSuccess ? FirstEmailText : ChangedEmailText, email);
}

// Covers both summaries and all the PIN groups whatever scenario is showing, so the caller need
// not know which one was open.
void PinManagement::ClearSummaries() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    for (const wchar_t* text : {FirstEmailText, ChangedEmailText})
        MarkupFrame::Detail::PageElements::SetText(document, text, std::wstring());
    for (const wchar_t* inputs : {FirstPinInputs, ChangePinInputs, FirstPinAgainInputs, ChangePinAgainInputs})
        PinInputs::Clear(document, inputs);
}

void PinManagement::InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    // Usable once the PIN and its second entry each hold four digits; whether they agree the presenter says.
    const struct {
        const wchar_t* pin;
        const wchar_t* again;
        const wchar_t* submit;
    } screens[] = {{FirstPinInputs, FirstPinAgainInputs, FirstPinSubmit},
                   {ChangePinInputs, ChangePinAgainInputs, ChangePinSubmit}};
    // Both entries are tested again whichever one was edited, since either can spoil the pair:
    // with 1234 in the first and 123 in the second, the button stays disabled until the last digit
    // is typed.
    for (const auto& screen : screens)
        if (PinInputs::Holds(element, screen.pin) || PinInputs::Holds(element, screen.again))
            PageElement(document, screen.submit)
                .SetDisabled(!PinInputs::EachOneDigit(document, screen.pin) ||
                             !PinInputs::EachOneDigit(document, screen.again));
    // The edited element is compared with each address field in turn, and only the button beside a
    // matching field changes.
    for (const Scenario::Enum scenario : AddressScenarios) {
        const Address address = AddressOf(scenario);
        if (element->Matches(address.input))
            PageElement(document, address.submit).SetDisabled(element->GetValue().empty());
    }
}

void PinManagement::Ready() {
    using AddressBound = CorvaneServiceKernel::MethodRules::BoundOf<
        CorvaneServiceKernel::IRpcPinCode::Method::RetrievalEmailWithoutPinRequest, 1>;
    // The limit is taken from the service's own rule for the address argument, so the fields
    // follow when that rule changes. All four get the same one, as an address can be carried from
    // a first screen to its retry and back.
    for (const wchar_t* field :
         {L"#pin-management-email-first-time-email", L"#pin-management-email-first-time-fail-email",
          L"#pin-management-email-change-email", L"#pin-management-email-change-fail-email"})
        SetFieldLimit(Document(), field, AddressBound::bytes);
    // The base's own handling follows once the limits are in place.
    BaseView::Ready();
}

}  // namespace View
}  // namespace CorvaneDesktop
