#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionAdvancedSettingsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/lexical_cast.hpp>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef RealTimeProtectionAdvancedSettings RealTimeProtectionAdvancedSettingsPage;
typedef CorvaneCommon::RealTimeProtectionServer RealTimeProtectionAdvancedSettingsConnection;
typedef CorvaneCommon::Detail::RealTimeProtectionServerCallBack CallBack;
typedef CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcRealTimeProtection>
    RealTimeProtectionAdvancedSettingsClient;

const bool RealTimeProtectionAdvancedSettingsPresenterRegistered =
    (RealTimeProtectionAdvancedSettingsPage::Register(L"RealTimeProtectionAdvancedSettings"),
     RealTimeProtectionAdvancedSettingsPage::RegisterHook<View::IRealTimeProtectionCoordinator>(
         L"RealTimeProtectionCoordinator", &RealTimeProtectionAdvancedSettingsPage::OnCoordinator),
     RealTimeProtectionAdvancedSettingsPage::RegisterHook<View::IApplication>(
         L"Application", &RealTimeProtectionAdvancedSettingsPage::OnApplication),
     RealTimeProtectionAdvancedSettingsPage::RegisterHook<View::IRealTimeProtectionFileSizeLimit>(
         L"RealTimeProtectionFileSizeLimit", &RealTimeProtectionAdvancedSettingsPage::OnFileSizeLimit),
     RealTimeProtectionAdvancedSettingsPage::RegisterHook<View::IMessageBox>(
         L"MessageBox", &RealTimeProtectionAdvancedSettingsPage::OnMessageBox),
     true);

#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::RealTimeProtectionAdvancedSettings::" name

// A setter of the service, sent when the program is connected; a refusal is told to the user. False when it did
// not complete.
bool RealTimeProtectionAdvancedSettingsSend(
    const char* function, const std::function<void(RealTimeProtectionAdvancedSettingsClient&)>& call) {
    return ContainProtectedChange(function, [&call] {
        if (const auto client = RealTimeProtectionAdvancedSettingsConnection::Instance()->Client()) call(*client);
    });
}

}  // namespace

void RealTimeProtectionAdvancedSettings::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view) {
    messageBox_ = view;
    // The box closes itself after any button: only the confirmations concern this page.
    if (view)
        messageBoxLeft_ = view->ConnectLeftButton(
            Guard([this](View::IMessageBox::ActionType::Enum type) { OnMessageBoxAction(type); }));
}

void RealTimeProtectionAdvancedSettings::AttachEvents(
    const boost::shared_ptr<View::IRealTimeProtectionAdvancedSettings>& view) {
    subscriptions_.clear();
    Keep(view->ConnectRealTimeProtectionClicked(Guard([this] { ShowRealTimeProtection(); })));
    Keep(view->ConnectBackClicked(Guard([this] { ShowRealTimeProtection(); })));
    settings_.Attach(view, subscriptions_,
                     [this](const std::wstring& question, std::function<void()> made) { Ask(question, made); });
    Keep(view->ConnectFileSizeLimitDisabledClicked(Guard(
        [this] { ContainUserAction(CORVANE_PAGE_FUNCTION("OnFileSizeLimitOn"), [this] { OnFileSizeLimitOn(); }); })));
    Keep(view->ConnectChooseFileSizeClicked(Guard(
        [this] { ContainUserAction(CORVANE_PAGE_FUNCTION("OnChooseFileSize"), [this] { OnChooseFileSize(); }); })));

    const auto updateAll = Guard([this] { UpdateAll(); });
    if (const boost::shared_ptr<CallBack> callBack =
            RealTimeProtectionAdvancedSettingsConnection::Instance()->CallBack())
        Keep(callBack->ConnectInitialized([updateAll](bool) { updateAll(); }));
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(updateAll));
}

void RealTimeProtectionAdvancedSettings::UpdateAll() { settings_.Refresh(); }

void RealTimeProtectionAdvancedSettings::ShowRealTimeProtection() {
    if (const boost::shared_ptr<View::IRealTimeProtectionCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowRealTimeProtection();
}

void RealTimeProtectionAdvancedSettings::Ask(const std::wstring& question, std::function<void()> made) {
    asked_ = std::move(made);
    AskMessageBox(messageBox_, application_, View::IMessageBox::ActionType::ConfirmSettingChange, Translate("Warning!"),
                  Translate(StringHelper::ToNarrow(question).c_str()), "Cancel");
}

void RealTimeProtectionAdvancedSettings::OnMessageBoxAction(View::IMessageBox::ActionType::Enum type) {
    if (type != View::IMessageBox::ActionType::ConfirmSettingChange || !asked_) return;
    std::exchange(asked_, nullptr)();
}

void RealTimeProtectionAdvancedSettings::OpenFileSizeLimit(const std::wstring& megabytes) {
    const boost::shared_ptr<View::IApplication> application = application_.lock();
    const boost::shared_ptr<View::IRealTimeProtectionFileSizeLimit> box = fileSizeLimit_.lock();
    if (!application || !box) return;
    box->SetMaxFileSize(megabytes);
    application->ShowRealTimeProtectionFileSizeLimit();
}

void RealTimeProtectionAdvancedSettings::OnChooseFileSize() {
    if (!application_.lock() || !fileSizeLimit_.lock()) return;
    const auto client = RealTimeProtectionAdvancedSettingsConnection::Instance()->Client();
    if (!client) return;
    OpenFileSizeLimit(ConvertMaxFileSize(client->MaxFileSize()));
}

void RealTimeProtectionAdvancedSettings::OnFileSizeLimitOn() {
    const auto client = RealTimeProtectionAdvancedSettingsConnection::Instance()->Client();
    if (!client) return;
    // A limit of no size would scan nothing: the size is chosen first, and the limit stays off meanwhile.
    if (client->MaxFileSize() == 0) {
        OpenFileSizeLimit(L"0");
        return;
    }
    RealTimeProtectionAdvancedSettingsSend(
        CORVANE_PAGE_FUNCTION("EnableFileSizeLimit"),
        [](RealTimeProtectionAdvancedSettingsClient& c) { c.EnableFileSizeLimit(true); });
}

std::wstring RealTimeProtectionAdvancedSettings::ConvertMaxFileSize(std::uint64_t bytes) {
    std::wstring text = L"0";
    try {
        text = boost::lexical_cast<std::wstring>(bytes >> 20);
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, CORVANE_PAGE_FUNCTION("ConvertMaxFileSize"), Logger::LevelError,
                             StringHelper::ToWide(e.what()));
    }
    return text;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
