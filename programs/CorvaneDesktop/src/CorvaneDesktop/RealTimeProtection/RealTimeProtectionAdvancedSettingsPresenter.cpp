#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionAdvancedSettingsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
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

const char* const ArchivedFilesWarning =
    "Although Corvane offers the most advanced Real-Time Protection, we do not recommend that you turn on the scan "
    "archived files feature while using an older computer. Enabling this feature WILL impact the speed of your "
    "computer.";
const char* const EmailsWarning =
    "Although Corvane offers the most advanced Real-Time Protection, we do not recommend that you turn on the scan "
    "emails feature while using an older computer. Enabling this feature WILL impact the speed of your computer.";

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
    typedef View::IRealTimeProtectionAdvancedSettings V;
    const auto setter = [&](boost::signals2::connection (V::*connect)(const V::Slot&), const char* function,
                            std::function<void(RealTimeProtectionAdvancedSettingsClient&)> call) {
        Keep(((*view).*connect)(Guard([function, call] { RealTimeProtectionAdvancedSettingsSend(function, call); })));
    };
    Keep(view->ConnectActionChanged(Guard([this](std::int32_t action) { OnActionChanged(action); })));
    Keep(view->ConnectRealTimeProtectionClicked(Guard([this] { ShowRealTimeProtection(); })));
    Keep(view->ConnectBackClicked(Guard([this] { ShowRealTimeProtection(); })));
    setter(&V::ConnectScanArchivedFilesEnabledClicked, CORVANE_PAGE_FUNCTION("ScanArchivedFiles"),
           [](RealTimeProtectionAdvancedSettingsClient& client) { client.ScanArchivedFiles(false); });
    Keep(view->ConnectScanArchivedFilesDisabledClicked(Guard(
        [this] { ShowWarningMessage(ArchivedFilesWarning, View::IMessageBox::ActionType::EnableScanArchivedFiles); })));
    setter(&V::ConnectScanEmailsEnabledClicked, CORVANE_PAGE_FUNCTION("ScanEmails"),
           [](RealTimeProtectionAdvancedSettingsClient& client) { client.ScanEmails(false); });
    Keep(view->ConnectScanEmailsDisabledClicked(
        Guard([this] { ShowWarningMessage(EmailsWarning, View::IMessageBox::ActionType::EnableScanEmails); })));
    setter(&V::ConnectDeepScanEnabledClicked, CORVANE_PAGE_FUNCTION("DeepScan"),
           [](RealTimeProtectionAdvancedSettingsClient& client) { client.DeepScan(false); });
    setter(&V::ConnectDeepScanDisabledClicked, CORVANE_PAGE_FUNCTION("DeepScan"),
           [](RealTimeProtectionAdvancedSettingsClient& client) { client.DeepScan(true); });
    setter(&V::ConnectSmartScanEnabledClicked, CORVANE_PAGE_FUNCTION("SmartScan"),
           [](RealTimeProtectionAdvancedSettingsClient& client) { client.SmartScan(false); });
    setter(&V::ConnectSmartScanDisabledClicked, CORVANE_PAGE_FUNCTION("SmartScan"),
           [](RealTimeProtectionAdvancedSettingsClient& client) { client.SmartScan(true); });
    setter(&V::ConnectScanBootSectorsEnabledClicked, CORVANE_PAGE_FUNCTION("ScanBootSectors"),
           [](RealTimeProtectionAdvancedSettingsClient& client) { client.ScanBootSectors(false); });
    setter(&V::ConnectScanBootSectorsDisabledClicked, CORVANE_PAGE_FUNCTION("ScanBootSectors"),
           [](RealTimeProtectionAdvancedSettingsClient& client) { client.ScanBootSectors(true); });
    setter(&V::ConnectScanNetworkFilesEnabledClicked, CORVANE_PAGE_FUNCTION("ScanNetworkFiles"),
           [](RealTimeProtectionAdvancedSettingsClient& client) { client.ScanNetworkFiles(false); });
    setter(&V::ConnectScanNetworkFilesDisabledClicked, CORVANE_PAGE_FUNCTION("ScanNetworkFiles"),
           [](RealTimeProtectionAdvancedSettingsClient& client) { client.ScanNetworkFiles(true); });
    setter(&V::ConnectFileSizeLimitEnabledClicked, CORVANE_PAGE_FUNCTION("EnableFileSizeLimit"),
           [](RealTimeProtectionAdvancedSettingsClient& client) { client.EnableFileSizeLimit(false); });
    Keep(view->ConnectFileSizeLimitDisabledClicked(Guard(
        [this] { ContainUserAction(CORVANE_PAGE_FUNCTION("OnFileSizeLimitOn"), [this] { OnFileSizeLimitOn(); }); })));
    Keep(view->ConnectChooseFileSizeClicked(Guard(
        [this] { ContainUserAction(CORVANE_PAGE_FUNCTION("OnChooseFileSize"), [this] { OnChooseFileSize(); }); })));

    const auto updateAll = Guard([this] { UpdateAll(); });
    if (const boost::shared_ptr<CallBack> callBack =
            RealTimeProtectionAdvancedSettingsConnection::Instance()->CallBack()) {
        const auto show = [this](void (V::*state)(bool)) {
            return Guard([this, state](bool on) {
                if (const boost::shared_ptr<V> live = GetView()) ((*live).*state)(on);
            });
        };
        Keep(callBack->ConnectInitialized([updateAll](bool) { updateAll(); }));
        Keep(callBack->ConnectScanArchivedFiles(show(&V::ScanArchivedFilesState)));
        Keep(callBack->ConnectScanEmails(show(&V::ScanEmailsState)));
        Keep(callBack->ConnectDeepScan(show(&V::DeepScanState)));
        Keep(callBack->ConnectSmartScan(show(&V::SmartScanState)));
        Keep(callBack->ConnectScanBootSectors(show(&V::ScanBootSectorsState)));
        Keep(callBack->ConnectScanNetworkFiles(show(&V::ScanNetworkFilesState)));
        Keep(callBack->ConnectScanActionChanged(Guard([this](CorvaneAntiMalwareEngine::ScanAction::Enum action) {
            if (const boost::shared_ptr<V> live = GetView()) live->ScanActionState(static_cast<std::int32_t>(action));
        })));
        Keep(callBack->ConnectFileSizeLimit(show(&V::FileSizeLimitState)));
    }
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(updateAll));
}

void RealTimeProtectionAdvancedSettings::UpdateAll() {
    // Each setting on its own: one that cannot be read keeps only its own control as it was.
    const struct {
        const char* function;
        void (RealTimeProtectionAdvancedSettingsPage::*update)();
    } steps[] = {
        {CORVANE_PAGE_FUNCTION("UpdateScanAction"), &RealTimeProtectionAdvancedSettingsPage::UpdateScanAction},
        {CORVANE_PAGE_FUNCTION("UpdateScanArchivedFiles"),
         &RealTimeProtectionAdvancedSettingsPage::UpdateScanArchivedFiles},
        {CORVANE_PAGE_FUNCTION("UpdateScanEmails"), &RealTimeProtectionAdvancedSettingsPage::UpdateScanEmails},
        {CORVANE_PAGE_FUNCTION("UpdateDeepScan"), &RealTimeProtectionAdvancedSettingsPage::UpdateDeepScan},
        {CORVANE_PAGE_FUNCTION("UpdateSmartScan"), &RealTimeProtectionAdvancedSettingsPage::UpdateSmartScan},
        {CORVANE_PAGE_FUNCTION("UpdateScanBootSectors"),
         &RealTimeProtectionAdvancedSettingsPage::UpdateScanBootSectors},
        {CORVANE_PAGE_FUNCTION("UpdateScanNetworkFiles"),
         &RealTimeProtectionAdvancedSettingsPage::UpdateScanNetworkFiles},
        {CORVANE_PAGE_FUNCTION("UpdateFileSizeLimit"), &RealTimeProtectionAdvancedSettingsPage::UpdateFileSizeLimit},
    };
    // Choosing the size over which files go unscanned is an administrator's, by its row.
    if (const boost::shared_ptr<View::IRealTimeProtectionAdvancedSettings> view = GetView())
        view->SetControlRefusal(
            L"real-time-protection-advanced-settings-choose-file-size",
            RefusalOf<CorvaneServiceKernel::IRpcRealTimeProtection::Method::MaxFileSize::Of<void(std::uint64_t)>>(
                "change the size over which files are left unscanned"));
    for (const auto& step : steps) ContainRemoteFailure(step.function, [this, &step] { (this->*step.update)(); });
}

// Each reads one setting and hands it to the view, with what the user's standing refuses of its switch (the row of
// its setter, `Setter`: the words of what turning it off and on changes); the call is made even when the view is gone.
#define CORVANE_UPDATE_SETTING(Update, Getter, State, feature, Setter, off, on)                                \
    void RealTimeProtectionAdvancedSettings::Update() {                                                        \
        const auto client = RealTimeProtectionAdvancedSettingsConnection::Instance()->Client();                \
        if (!client) return;                                                                                   \
        const bool value = client->Getter();                                                                   \
        const boost::shared_ptr<View::IRealTimeProtectionAdvancedSettings> view = GetView();                   \
        if (!view) return;                                                                                     \
        view->SetSwitchRefusals(                                                                               \
            feature, SwitchRefusalsOf<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Setter>(off, on)); \
        view->State(value);                                                                                    \
    }

CORVANE_UPDATE_SETTING(UpdateScanArchivedFiles, ScanArchivedFiles, ScanArchivedFilesState, L"scan-archived-files",
                       ScanArchivedFiles::Of<void(bool)>, "stop scanning archives on access", "scan archives on access")
CORVANE_UPDATE_SETTING(UpdateScanEmails, ScanEmails, ScanEmailsState, L"scan-emails", ScanEmails::Of<void(bool)>,
                       "stop scanning e-mail files on access", "scan e-mail files on access")
CORVANE_UPDATE_SETTING(UpdateDeepScan, DeepScan, DeepScanState, L"deep-scan", DeepScan::Of<void(bool)>,
                       "turn off deep scan on access", "turn on deep scan on access")
CORVANE_UPDATE_SETTING(UpdateSmartScan, SmartScan, SmartScanState, L"smart-scan", SmartScan::Of<void(bool)>,
                       "turn off smart scan on access", "turn on smart scan on access")
CORVANE_UPDATE_SETTING(UpdateScanBootSectors, ScanBootSectors, ScanBootSectorsState, L"scan-boot-sectors",
                       ScanBootSectors::Of<void(bool)>, "stop scanning boot sectors", "scan boot sectors")
CORVANE_UPDATE_SETTING(UpdateScanNetworkFiles, ScanNetworkFiles, ScanNetworkFilesState, L"scan-network-files",
                       ScanNetworkFiles::Of<void(bool)>, "stop scanning files on the network",
                       "scan files on the network")
CORVANE_UPDATE_SETTING(UpdateFileSizeLimit, FileSizeLimitEnabled, FileSizeLimitState, L"file-size-limit",
                       EnableFileSizeLimit, "scan files of every size on access",
                       "leave files over a size unscanned on access")

#undef CORVANE_UPDATE_SETTING

void RealTimeProtectionAdvancedSettings::UpdateScanAction() {
    const auto client = RealTimeProtectionAdvancedSettingsConnection::Instance()->Client();
    if (!client) return;
    const CorvaneAntiMalwareEngine::ScanAction::Enum action = client->ScanAction();
    const boost::shared_ptr<View::IRealTimeProtectionAdvancedSettings> view = GetView();
    if (!view) return;
    // Quarantine and deletion are everyone's; an action that leaves a detection an administrator's, by its row
    // (AdministratorIf(LeavesDetections)).
    view->RefuseActionsLeavingDetections(
        RefusalOf<CorvaneServiceKernel::IRpcRealTimeProtection::Method::ScanAction::Of<void(
            CorvaneAntiMalwareEngine::ScanAction::Enum)>>("choose an action that leaves a detected file where it is"));
    view->ScanActionState(static_cast<std::int32_t>(action));
}

void RealTimeProtectionAdvancedSettings::OnActionChanged(std::int32_t action) {
    ContainRemoteFailure(CORVANE_PAGE_FUNCTION("OnActionChanged"), [this] {
        // While the change waits for the PIN the list shows what the service holds; the service's own report
        // brings the choice back once the PIN is confirmed.
        const auto pin = CorvaneCommon::PinCodeServer::Instance()->Client();
        if (pin && pin->Enabled() && !pin->PinCodeConfirmed()) UpdateScanAction();
    });
    const bool sent = RealTimeProtectionAdvancedSettingsSend(
        CORVANE_PAGE_FUNCTION("ScanAction"), [action](RealTimeProtectionAdvancedSettingsClient& client) {
            client.ScanAction(static_cast<CorvaneAntiMalwareEngine::ScanAction::Enum>(action));
        });
    // A refused or failed change: the list must not show an action the service does not hold.
    if (!sent) ContainRemoteFailure(CORVANE_PAGE_FUNCTION("UpdateScanAction"), [this] { UpdateScanAction(); });
}

void RealTimeProtectionAdvancedSettings::ShowRealTimeProtection() {
    if (const boost::shared_ptr<View::IRealTimeProtectionCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowRealTimeProtection();
}

void RealTimeProtectionAdvancedSettings::ShowWarningMessage(const char* text,
                                                            View::IMessageBox::ActionType::Enum type) {
    AskMessageBox(messageBox_, application_, type, Translate("Warning!"), Translate(text), "Cancel");
}

void RealTimeProtectionAdvancedSettings::OnMessageBoxAction(View::IMessageBox::ActionType::Enum type) {
    if (type == View::IMessageBox::ActionType::EnableScanArchivedFiles)
        RealTimeProtectionAdvancedSettingsSend(
            CORVANE_PAGE_FUNCTION("ScanArchivedFiles"),
            [](RealTimeProtectionAdvancedSettingsClient& client) { client.ScanArchivedFiles(true); });
    else if (type == View::IMessageBox::ActionType::EnableScanEmails)
        RealTimeProtectionAdvancedSettingsSend(
            CORVANE_PAGE_FUNCTION("ScanEmails"),
            [](RealTimeProtectionAdvancedSettingsClient& client) { client.ScanEmails(true); });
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
