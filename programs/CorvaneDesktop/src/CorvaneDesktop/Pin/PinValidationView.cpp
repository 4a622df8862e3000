/*
 * Drives the page of the PIN prompt: it switches between three screens, joins the typed digits,
 * tells of a lock-out and holds the action that waits for the PIN. Clicks leave as signals; the
 * presenter answers a submit by reading GetPin for that screen and, for a desktop page's request,
 * runs Execute once the PIN is confirmed. Two scenarios are kept apart: the input scenario is
 * written to the page root and picks the screen, while the validation scenario lives only in this
 * object and says who asked for the PIN. The lock-out texts change without a screen switch, so a
 * countdown leaves typed digits alone.
 */
#include "CorvaneDesktop/Pin/PinValidationView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Pin/PinInputs.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "MarkupFrame/IElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The order matches the selector list the constructor hands to BaseView, as these values are what
// ConnectClicked gets: InvalidPinSubmit is 3 and its button is the fourth selector. Add, remove or
// move an entry in both places together.
enum PinValidationSelector {
    EnterPinSubmit,
    EnterPinForgotKey,
    EnterPinClose,
    InvalidPinSubmit,
    InvalidPinForgotKey,
    InvalidPinClose,
    PinSendingSuccessClose
};

// One selector list for each screen's four fields, so that clearing, joining and the check after
// typing all work on the same set.
const wchar_t* const EnterPinInputs =
    L"#pin-validation-enter-pin-pin-1,#pin-validation-enter-pin-pin-2,#pin-validation-enter-pin-pin-3,"
    L"#pin-validation-enter-pin-pin-4";
const wchar_t* const InvalidPinInputs =
    L"#pin-validation-invalid-pin-pin-1,#pin-validation-invalid-pin-pin-2,#pin-validation-invalid-pin-pin-3,"
    L"#pin-validation-invalid-pin-pin-4";
const wchar_t* const EnterPinSubmitButton = L"#pin-validation-enter-pin-submit";
const wchar_t* const InvalidPinSubmitButton = L"#pin-validation-invalid-pin-submit";

// The comma expression makes a bool out of the registration call, so the view is registered during
// static initialization, without a call from elsewhere.
const bool PinValidationViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                              L"PinValidation", [] { return boost::make_shared<PinValidation>(); }),
                                          true);

}  // namespace

// Takes a plain number so that a value outside the enum can still be reported: it is logged as an
// error and gives an empty name.
std::wstring IPinPrompt::ValidationScenario::ToString(std::int32_t scenario) {
    switch (scenario) {
        case Desktop:
            return L"Desktop";
        case Service:
            return L"Service";
        case DesktopPinManagement:
            return L"DesktopPinManagement";
        case None:
            return L"None";
        default:
            CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::IPinValidation::ValidationScenario::ToString",
                                 Logger::LevelError, L"Wrong scenario " << scenario);
            return std::wstring();
    }
}

// These ids become the value of the root's "scenario" attribute, so they must stay in step with
// what the page expects. An unknown number is logged and gives an empty id.
std::wstring IPinPrompt::InputScenario::ToId(std::int32_t scenario) {
    switch (scenario) {
        case EnterPin:
            return L"enter-pin";
        case InvalidPin:
            return L"invalid-pin";
        case PinSendingSuccess:
            return L"pin-sending-success";
        default:
            CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::IPinValidation::InputScenario::ToId",
                                 Logger::LevelError, L"Wrong scenario " << scenario);
            return std::wstring();
    }
}

PinValidation::PinValidation()
    : BaseView(L"PinValidation.htm",
               {EnterPinSubmitButton, L"#pin-validation-enter-pin-forgot-key", L"#pin-validation-enter-pin-close",
                InvalidPinSubmitButton, L"#pin-validation-invalid-pin-forgot-key", L"#pin-validation-invalid-pin-close",
                L"#pin-validation-pin-sending-success-close"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

// The action goes before the signals, as the page's other state does.
PinValidation::~PinValidation() { function_.reset(); }

boost::signals2::connection PinValidation::ConnectReady(const Slot& slot) { return ConnectLoaded(slot); }
boost::signals2::connection PinValidation::ConnectEnterPinSubmit(const Slot& slot) {
    return ConnectClicked(EnterPinSubmit, slot);
}
boost::signals2::connection PinValidation::ConnectEnterPinForgotKey(const Slot& slot) {
    return ConnectClicked(EnterPinForgotKey, slot);
}
boost::signals2::connection PinValidation::ConnectEnterPinClose(const Slot& slot) {
    return ConnectClicked(EnterPinClose, slot);
}
// The invalid-PIN screen has signals of its own because the presenter must know which screen's
// fields to read on a submit.
boost::signals2::connection PinValidation::ConnectInvalidPinSubmit(const Slot& slot) {
    return ConnectClicked(InvalidPinSubmit, slot);
}
boost::signals2::connection PinValidation::ConnectInvalidPinForgotKey(const Slot& slot) {
    return ConnectClicked(InvalidPinForgotKey, slot);
}
boost::signals2::connection PinValidation::ConnectInvalidPinClose(const Slot& slot) {
    return ConnectClicked(InvalidPinClose, slot);
}
boost::signals2::connection PinValidation::ConnectPinSendingSuccessClose(const Slot& slot) {
    return ConnectClicked(PinSendingSuccessClose, slot);
}

// Both PIN screens start afresh each time they are set, even when the same one is set again after
// another wrong PIN. The success screen has no fields to prepare.
void PinValidation::SetInputScenario(InputScenario::Enum scenario) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (scenario == InputScenario::EnterPin || scenario == InputScenario::InvalidPin) {
        const bool enter = scenario == InputScenario::EnterPin;
        PinInputs::Clear(document, enter ? EnterPinInputs : InvalidPinInputs);
        // The fields were just emptied, so the submit is off until InputChanged turns it on again.
        PageElement(document, enter ? EnterPinSubmitButton : InvalidPinSubmitButton).SetDisabled(true);
    }
    PageElement(document, L"#pin-validation").SetAttribute("scenario", InputScenario::ToId(scenario));
}

// Changes nothing on the page. The presenter reads the value back to choose how a submit, a resend
// or a cancel is handled, and sets None when the request is over.
void PinValidation::SetValidationScenario(ValidationScenario::Enum scenario) { scenario_ = scenario; }

IPinValidation::ValidationScenario::Enum PinValidation::GetValidationScenario() { return scenario_; }

void PinValidation::SetFunction(const boost::function<void()>& function) {
    // A new shared pointer for each call gives every action its own identity, which Execute
    // compares to see whether it was replaced while running.
    function_ = boost::make_shared<boost::function<void()>>(function);
}

// An empty function stored by SetFunction counts as not set, just like none at all.
bool PinValidation::IsFunctionSet() { return function_ && !function_->empty(); }

void PinValidation::Execute() {
    const char* const function = "CorvaneDesktop::View::PinValidation::Execute";
    // This copy keeps the running action alive even if it calls SetFunction and so replaces the
    // stored one.
    const boost::shared_ptr<boost::function<void()>> action = function_;
    if (!action || action->empty()) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, L"Function didn't set");
        return;
    }
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"CallFunction");
    // Dropped once it ran, whatever its end; an action it left in its place stays.
    struct Drop {
        boost::shared_ptr<boost::function<void()>>& stored;
        const boost::shared_ptr<boost::function<void()>>& ran;
        // Runs on a normal return and on an exception alike, so a failed action is not left for
        // the next confirmed PIN. If the action stored a follow-up, the pointers differ and the
        // follow-up is kept.
        ~Drop() {
            if (stored == ran) stored.reset();
        }
    } drop{function_, action};
    (*action)();
}

std::wstring PinValidation::GetPin(InputScenario::Enum scenario) {
    if (scenario != InputScenario::EnterPin && scenario != InputScenario::InvalidPin) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::PinValidation::GetPin", Logger::LevelError,
                             L"Wrong scenario for get pin. Scenario: " << static_cast<std::int32_t>(scenario));
        return std::wstring();
    }
    return PinInputs::Join(Document(), scenario == InputScenario::EnterPin ? EnterPinInputs : InvalidPinInputs);
}

// The address has a place on the success screen only; another scenario is logged and leaves the
// page as it was.
void PinValidation::SetEmailText(InputScenario::Enum scenario, const std::wstring& email) {
    if (scenario != InputScenario::PinSendingSuccess) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::PinValidation::SetEmailText", Logger::LevelError,
                             L"Wrong scenario for set email text. Scenario: " << static_cast<std::int32_t>(scenario));
        return;
    }
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#pin-validation-pin-sending-success-email", email);
}

void PinValidation::ShowForgotKey(bool show) {
    // Both screens' links are switched together, so the offer stays the same when a wrong PIN
    // changes the screen.
    const wchar_t* const links = L"#pin-validation-enter-pin-forgot-key,#pin-validation-invalid-pin-forgot-key";
    if (show)
        MarkupFrame::Detail::PageElements::Show(Document(), links);
    else
        MarkupFrame::Detail::PageElements::Hide(Document(), links);
}

// Zero seconds means a plain wrong PIN. The two messages exclude each other, and the presenter
// calls this again on each tick while a lock-out is shown.
void PinValidation::ShowLockOut(std::uint32_t seconds, bool checked) {
    using MarkupFrame::Detail::PageElements;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    PageElements::SetShown(document, L"#pin-validation-wrong-pin", seconds == 0);
    PageElements::SetShown(document, L"#pin-validation-locked-out", seconds != 0);
    if (seconds == 0) return;
    // The fifth wrong PIN in a row was checked, and begins the lock-out; an entry during it is refused unchecked.
    const std::wstring why = checked
                                 ? Presenter::Translate(
                                       "The PIN is wrong, and too many wrong PINs were typed: entries are refused "
                                       "for a while.")
                                 : Presenter::Translate(
                                       "The PIN was not checked: after too many wrong PINs, entries are refused for a "
                                       "while.");
    // Two minutes and more read in minutes, rounded up: the entry is refused until the last of them ends.
    const std::wstring left =
        seconds < 120
            ? Presenter::TranslatePlural("Try again in {1} second.", "Try again in {1} seconds.", seconds)
            : Presenter::TranslatePlural("Try again in {1} minute.", "Try again in {1} minutes.", (seconds + 59) / 60);
    // For example, 119 reads as 119 seconds, 120 as 2 minutes and 121 as 3 minutes, since (121 +
    // 59) / 60 is 3.
    PageElements::SetText(document, L"#pin-validation-locked-out-time", why + L" " + left);
}

void PinValidation::ShowLockOutOver() {
    using MarkupFrame::Detail::PageElements;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    PageElements::SetShown(document, L"#pin-validation-wrong-pin", false);
    // The lock-out element stays visible because it contains the line that now says the wait is
    // over.
    PageElements::SetShown(document, L"#pin-validation-locked-out", true);
    PageElements::SetText(document, L"#pin-validation-locked-out-time",
                          Presenter::Translate("The wait is over: PINs are checked again. Type the PIN."));
}

// Only the screen whose list holds the changed element is updated. Its submit is judged over the
// whole list, not by that element alone.
void PinValidation::InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    for (const auto& screen : {std::make_pair(EnterPinInputs, EnterPinSubmitButton),
                               std::make_pair(InvalidPinInputs, InvalidPinSubmitButton)})
        if (PinInputs::Holds(element, screen.first))
            PageElement(document, screen.second).SetDisabled(!PinInputs::AnyFilled(document, screen.first));
}

}  // namespace View
}  // namespace CorvaneDesktop
