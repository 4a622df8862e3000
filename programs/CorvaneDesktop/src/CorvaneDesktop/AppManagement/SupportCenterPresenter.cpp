/*
 * Runs the support form from click to outcome. AttachEvents ties the page's links to addresses and
 * the log folder, and its Send button to SendTicket, which validates the form, fills a Feedback
 * and hands it to the service client. A call that returns normally shows nothing by itself: the
 * feedback callbacks drive the loading box and the final message, while an RCF exception from the
 * call is answered on the spot. The loading box, the message box and the main window arrive
 * through the hooks set in Register and are held weakly, so they may be gone at any use.
 */
#include "CorvaneDesktop/AppManagement/SupportCenterPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/EmailValidator.h"
#include "CorvaneClient/CorvaneCommon/ProgramLogs.h"
#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/AddressOpening.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/LightBoxesPresenter.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "CorvaneDesktop/SupportSiteUrls.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <locale>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool SupportCenterPresenterRegistered = (SupportCenter::Register(), true);

// The global C++ locale at the time of the call decides which characters count as blank.
// ValidateForm and FillFeedback both trim through here, so the lengths checked are those of the
// texts sent.
std::wstring Trimmed(const std::wstring& text) { return boost::algorithm::trim_copy(text, std::locale()); }

void Open(const std::wstring& target) { OpenAddress("CorvaneDesktop::Presenter::SupportCenter::Open", target); }

}  // namespace

void SupportCenter::Register() {
    Presenter::Register(L"SupportCenter");
    RegisterHook<View::ILoading>(L"Loading", &SupportCenter::OnLoading);
    RegisterHook<View::IMessageBox>(L"MessageBox", &SupportCenter::OnMessageBox);
    RegisterHook<View::IApplication>(L"Application", &SupportCenter::OnApplication);
}

// Commas in the program's version text become points: "11,12,945,9202" gives "11.12.945.9202".
std::wstring SupportCenter::ProductVersion() {
    return boost::algorithm::replace_all_copy(std::wstring(About::VersionText()), L",", L".");
}

void SupportCenter::AttachEvents(const boost::shared_ptr<View::ISupportCenter>& view) {
    // Dropping the scoped connections disconnects the earlier view and the service callbacks;
    // without this, a second attach would leave the callback handlers connected twice.
    subscriptions_.clear();
    // Storing the connection as a scoped one ties it to subscriptions_: it is cut when the vector
    // is cleared or destroyed, which a plain connection would not do.
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    keep(view->ConnectViewFaqClicked(Guard([] { Open(FaqUrl::Url()); })));
    keep(view->ConnectViewSoftwareManualClicked(Guard([] { Open(SoftwareManualUrl::Url()); })));
    keep(view->ConnectIdentityProtectionClicked(Guard([] { Open(IdentityProtectionUrl::Url()); })));
    keep(view->ConnectViewLogFolderClicked(Guard([] {
        OpenFolder("CorvaneDesktop::Presenter::SupportCenter::OpenLogFolder",
                   StringHelper::ToWide(LogFolderPath().string()),
                   Translate("The log folder could not be opened on this computer's desktop. The logs are in"));
    })));
    keep(view->ConnectForumsClicked(Guard([] { Open(TallomirForumUrl::Url()); })));
    keep(view->ConnectSendClicked(Guard([this] { SendTicket(); })));

    // The clicks are connected by now, so without a callback object the links still work and just
    // the sending events are left out.
    const auto callBack = CorvaneCommon::FeedbackServer::Instance()->CallBack();
    if (!callBack) return;
    keep(callBack->ConnectDone(Guard([this] { OnSendingDone(); })));
    keep(callBack->ConnectStarted(Guard([this] { OnSendingStarted(); })));
    keep(callBack->ConnectFailed(Guard([this] { OnSendingFailed(); })));
}

void SupportCenter::SendTicket() {
    const auto client = CorvaneCommon::FeedbackServer::Instance()->Client();
    if (!client) return;
    const boost::shared_ptr<View::ISupportCenter> view = GetView();
    if (!view || !ValidateForm(*view)) return;
    CorvaneServiceKernel::Feedback feedback;
    FillFeedback(*view, feedback);
    // Everything the user sees of a sending that the service took comes from its callbacks. A call that fails
    // itself has none to follow: it is shown here, the form kept. A ticket the service refused (38) is told with
    // its reason, since trying again would not change it; anything else (the connection lost since the check
    // above, another ticket being sent) may pass, and says so.
    try {
        client->Send(feedback);
    } catch (const RCF::Exception& failure) {
        // The bare throw rethrows the exception being handled, so the helper meets it as if the
        // failed call had been made inside it. This works only while the catch block is running.
        ContainRemoteFailure("CorvaneDesktop::Presenter::SupportCenter::SendTicket", [] { throw; });
        // A user exception was raised by the service's own code, so the call did arrive and there
        // is a reason to show; other error ids get the general failure text.
        if (failure.getErrorId() == RCF::RcfError_UserException)
            OnSendingRefused(FailureReason(failure));
        else
            OnSendingFailed();
    }
}

bool SupportCenter::ValidateForm(View::ISupportCenter& view) {
    const std::wstring name = Trimmed(view.Name());
    const std::wstring email = Trimmed(view.Email());
    const std::wstring description = Trimmed(view.Description());
    // What the service passes on of each text; more would be cut unseen.
    using Form =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcFeedback::Method::Send, 1>::Record;
    // The first failing check sets the one warning shown, in the order name, email, subject,
    // description. Emptiness is judged after trimming, so a name of three spaces counts as empty,
    // and a text of exactly the kept length passes because the comparison is strict. An email's
    // length is tested before its format.
    std::wstring warning;
    if (name.empty())
        warning = Translate("The name field is empty. Please enter your name.");
    else if (name.size() > Form::KeptNameCharacters)
        warning = TooManyCharactersText(Translate("The name"), Form::KeptNameCharacters);
    else if (email.empty())
        warning = Translate("The email field is empty. Please enter your email address.");
    else if (email.size() > Form::KeptEmailCharacters)
        warning = TooManyCharactersText(Translate("The email address"), Form::KeptEmailCharacters);
    else if (!CorvaneCommon::Detail::EmailValidator<CorvaneCommon::EmailValidatorTag>::Valid(email))
        warning = Translate("The email you entered is invalid. Please enter a valid email address.");
    else if (view.Problem() == CorvaneFeedback::ProblemType::NotSelected)
        warning = Translate("You did not select a subject. Please choose the kind of problem you are experiencing.");
    else if (description.empty())
        warning = Translate(
            "The text field is empty. Please describe the problem you are experiencing with as much details as "
            "possible.");
    else if (description.size() > Form::KeptDescriptionCharacters)
        warning = TooManyCharactersText(Translate("The description"), Form::KeptDescriptionCharacters);
    if (warning.empty()) return true;
    ShowMessage(Translate("Warning!"), warning);
    return false;
}

void SupportCenter::FillFeedback(View::ISupportCenter& view, CorvaneServiceKernel::Feedback& feedback) {
    feedback.UserName = Trimmed(view.Name());
    feedback.Email = Trimmed(view.Email());
    feedback.Description = Trimmed(view.Description());
    feedback.AttachLogs = view.SendLogs();
    // The user's own logs go as this program reads them, as the user: the service reads nothing of a user's folders.
    if (feedback.AttachLogs)
        feedback.ProgramLogs = CorvaneCommon::ReadProgramLogs(
            LogFolderPath(), CorvaneServiceKernel::MethodRules::FeedbackBounds::LogsBytes);
    // The view gives a plain integer; ValidateForm has turned NotSelected away before this cast.
    feedback.ProblemType = static_cast<CorvaneFeedback::ProblemType::Enum>(view.Problem());
    feedback.ProductVersion = ProductVersion();
}

void SupportCenter::ShowMessage(const std::wstring& title, const std::wstring& text) {
    AskMessageBox(messageBox_, application_, View::IMessageBox::ActionType::None, title, text);
}

void SupportCenter::OnSendingStarted() {
    const boost::shared_ptr<View::IApplication> application = application_.lock();
    const boost::shared_ptr<View::ILoading> loading = loading_.lock();
    // Both pages are needed: the text is set before the box is shown, so that it does not come up
    // with an earlier text, and if either page is gone neither step is done.
    if (!application || !loading) return;
    loading->SetText(Translate("Sending is in process"));
    application->ShowLoading();
}

void SupportCenter::HideLoading() {
    if (const boost::shared_ptr<View::IApplication> application = application_.lock()) application->HideLoading();
}

void SupportCenter::OnSendingDone() {
    HideLoading();
    // Clearing needs a live view, but the success message is asked for even when the view has
    // gone.
    if (const boost::shared_ptr<View::ISupportCenter> view = GetView()) view->ClearForm();
    ShowMessage(Translate("Email has been sent successfully"),
                Translate("Your ticket has been sent to the support staff successfully. Please allow 48 hours, during "
                          "business day, to get back to you."));
}

void SupportCenter::OnSendingRefused(const std::wstring& reason) {
    HideLoading();
    ShowMessage(Translate("Sending failed!"), Translate("The service did not take your ticket.") + L" " + reason);
}

// Serves both the service's failed callback and a call that failed itself; in the second case the
// loading box may not have been shown, and HideLoading is called all the same.
void SupportCenter::OnSendingFailed() {
    HideLoading();
    // No "try again": the support service may not be there at all (none is set up), and sending again would not
    // reach it. The form keeps what was written.
    ShowMessage(Translate("Sending failed!"),
                Translate("Sending of your ticket could not be completed: the support service could not be reached. "
                          "What you wrote is kept in the form."));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
