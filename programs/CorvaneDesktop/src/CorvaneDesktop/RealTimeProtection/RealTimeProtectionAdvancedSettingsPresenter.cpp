#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionAdvancedSettingsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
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
    asked_ = {};
    Keep(view->ConnectRealTimeProtectionClicked(Guard([this] { ShowRealTimeProtection(); })));
    Keep(view->ConnectBackClicked(Guard([this] { ShowRealTimeProtection(); })));
    Keep(view->ConnectChooseFileSizeClicked(Guard(
        [this] { ContainUserAction(CORVANE_PAGE_FUNCTION("OnChooseFileSize"), [this] { OnChooseFileSize(); }); })));
    settings_.Attach(view, subscriptions_,
                     [this](const std::string& setting, std::int64_t value, const std::wstring& question,
                            std::function<void()> made) { BeforeChange(setting, value, question, std::move(made)); });

    const auto updateAll = Guard([this] { UpdateAll(); });
    if (const boost::shared_ptr<CallBack> callBack =
            RealTimeProtectionAdvancedSettingsConnection::Instance()->CallBack())
        Keep(callBack->ConnectInitialized([updateAll](bool) { updateAll(); }));
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(updateAll));
}

void RealTimeProtectionAdvancedSettings::UpdateAll() {
    // Choosing the size over which files go unscanned is an administrator's, by its row.
    if (const boost::shared_ptr<View::IRealTimeProtectionAdvancedSettings> view = GetView())
        view->SetControlRefusal(
            L"real-time-protection-advanced-settings-choose-file-size",
            RefusalOf<CorvaneServiceKernel::IRpcRealTimeProtection::Method::MaxFileSize::Of<void(std::uint64_t)>>(
                "change the size over which files are left unscanned"));
    settings_.Refresh();
}

void RealTimeProtectionAdvancedSettings::BeforeChange(const std::string& setting, std::int64_t value,
                                                      const std::wstring& question, std::function<void()> made) {
    if (setting == CorvaneRealTimeProtection::Setting::FileSizeLimitEnabled::name && value != 0)
        return OnFileSizeLimitOn(made);
    if (question.empty()) return made();
    asked_ = std::move(made);
    AskMessageBox(messageBox_, application_, View::IMessageBox::ActionType::ChangeSetting, Translate("Warning!"),
                  Translate(StringHelper::ToNarrow(question).c_str()), "Cancel");
}

void RealTimeProtectionAdvancedSettings::ShowRealTimeProtection() {
    if (const boost::shared_ptr<View::IRealTimeProtectionCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowRealTimeProtection();
}

void RealTimeProtectionAdvancedSettings::OnMessageBoxAction(View::IMessageBox::ActionType::Enum type) {
    if (type != View::IMessageBox::ActionType::ChangeSetting || !asked_) return;
    const std::function<void()> made = std::move(asked_);
    asked_ = {};
    made();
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

void RealTimeProtectionAdvancedSettings::OnFileSizeLimitOn(const std::function<void()>& made) {
    bool sized = false;
    ContainUserAction(CORVANE_PAGE_FUNCTION("OnFileSizeLimitOn"), [this, &sized] {
        const auto client = RealTimeProtectionAdvancedSettingsConnection::Instance()->Client();
        if (!client) return;
        sized = client->MaxFileSize() != 0;
        if (!sized) OpenFileSizeLimit(L"0");
    });
    if (sized) made();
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
