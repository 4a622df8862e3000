#include "CorvaneDesktop/AppManagement/SupportCenterPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/EmailValidator.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/AddressOpening.h"
#include "CorvaneDesktop/Shell/LightBoxesPresenter.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "CorvaneDesktop/SupportSiteUrls.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <locale>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool SupportCenterPresenterRegistered = (SupportCenter::Register(), true);

std::wstring Trimmed(const std::wstring& text) { return boost::algorithm::trim_copy(text, std::locale()); }

void Open(const std::wstring& target) { OpenAddress("CorvaneDesktop::Presenter::SupportCenter::Open", target); }

}  // namespace

void SupportCenter::Register() {
    Presenter::Register(L"SupportCenter");
    RegisterHook<View::ILoading>(L"Loading", &SupportCenter::OnLoading);
    RegisterHook<View::IMessageBox>(L"MessageBox", &SupportCenter::OnMessageBox);
    RegisterHook<View::IApplication>(L"Application", &SupportCenter::OnApplication);
}

std::wstring SupportCenter::ProductVersion() {
    return boost::algorithm::replace_all_copy(std::wstring(About::VersionText()), L",", L".");
}

void SupportCenter::AttachEvents(const boost::shared_ptr<View::ISupportCenter>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    keep(view->ConnectViewFaqClicked(Guard([] { Open(FaqUrl::Url()); })));
    keep(view->ConnectViewSoftwareManualClicked(Guard([] { Open(SoftwareManualUrl::Url()); })));
    keep(view->ConnectIdentityProtectionClicked(Guard([] { Open(IdentityProtectionUrl::Url()); })));
    keep(view->ConnectViewLogFolderClicked(Guard([] { Open(StringHelper::ToWide(LogFolderPath().string())); })));
    keep(view->ConnectForumsClicked(Guard([] { Open(TallomirForumUrl::Url()); })));
    keep(view->ConnectSendClicked(Guard([this] { SendTicket(); })));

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
    // itself (the connection lost since the check above) has none to follow: it is shown here, the form kept.
    if (!ContainRemoteFailure("CorvaneDesktop::Presenter::SupportCenter::SendTicket",
                              [&] { client->Send(feedback); })) {
        OnSendingFailed();
    }
}

bool SupportCenter::ValidateForm(View::ISupportCenter& view) {
    const std::wstring email = Trimmed(view.Email());
    const char* warning = nullptr;
    if (Trimmed(view.Name()).empty())
        warning = "The name field is empty. Please enter your name.";
    else if (email.empty())
        warning = "The email field is empty. Please enter your email address.";
    else if (!CorvaneCommon::Detail::EmailValidator<CorvaneCommon::EmailValidatorTag>::Valid(email))
        warning = "The email you entered is invalid. Please enter a valid email address.";
    else if (view.Problem() == CorvaneFeedback::ProblemType::NotSelected)
        warning = "You did not select a subject. Please choose the kind of problem you are experiencing.";
    else if (Trimmed(view.Description()).empty())
        warning =
            "The text field is empty. Please describe the problem you are experiencing with as much details as "
            "possible.";
    if (!warning) return true;
    ShowMessage(Translate("Warning!"), Translate(warning));
    return false;
}

void SupportCenter::FillFeedback(View::ISupportCenter& view, CorvaneServiceKernel::Feedback& feedback) {
    feedback.UserName = Trimmed(view.Name());
    feedback.Email = Trimmed(view.Email());
    feedback.Description = Trimmed(view.Description());
    feedback.AttachLogs = view.SendLogs();
    feedback.ProblemType = static_cast<CorvaneFeedback::ProblemType::Enum>(view.Problem());
    feedback.ProductVersion = ProductVersion();
}

void SupportCenter::ShowMessage(const std::wstring& title, const std::wstring& text) {
    AskMessageBox(messageBox_, application_, View::IMessageBox::ActionType::None, title, text);
}

void SupportCenter::OnSendingStarted() {
    const boost::shared_ptr<View::IApplication> application = application_.lock();
    const boost::shared_ptr<View::ILoading> loading = loading_.lock();
    if (!application || !loading) return;
    loading->SetText(Translate("Sending is in process"));
    application->ShowLoading();
}

void SupportCenter::HideLoading() {
    if (const boost::shared_ptr<View::IApplication> application = application_.lock()) application->HideLoading();
}

void SupportCenter::OnSendingDone() {
    HideLoading();
    if (const boost::shared_ptr<View::ISupportCenter> view = GetView()) view->ClearForm();
    ShowMessage(Translate("Email has been sent successfully"),
                Translate("Your ticket has been sent to the support staff successfully. Please allow 48 hours, during "
                          "business day, to get back to you."));
}

void SupportCenter::OnSendingFailed() {
    HideLoading();
    ShowMessage(Translate("Sending failed!"),
                Translate("Sending of your ticket could not be completed, please try again."));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
