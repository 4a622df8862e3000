#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "Logger/Log.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool RealTimeProtectionPresenterRegistered =
    (RealTimeProtection::Register(L"RealTimeProtection"),
     RealTimeProtection::RegisterHook<View::IApplication>(L"Application", &RealTimeProtection::OnApplication),
     RealTimeProtection::RegisterHook<View::ICompatibilityIssues>(L"CompatibilityIssues",
                                                                  &RealTimeProtection::OnCompatibilityIssues),
     RealTimeProtection::RegisterHook<View::IRealTimeProtectionCoordinator>(L"RealTimeProtectionCoordinator",
                                                                            &RealTimeProtection::OnCoordinator),
     true);

const char* const UpdateRealTimeProtectionName =
    "CorvaneDesktop::Presenter::RealTimeProtection::UpdateRealTimeProtection";
const char* const UpdateActiveVirusControlName =
    "CorvaneDesktop::Presenter::RealTimeProtection::UpdateActiveVirusControl";
const char* const UpdateShowHistoryName = "CorvaneDesktop::Presenter::RealTimeProtection::UpdateShowHistory";

// Installed, then initialised: whether a feature can have a history, asked no further than needed.
template <class RealTimeProtectionConnection>
bool Ready() {
    const auto client = RealTimeProtectionConnection::Instance()->Client();
    return client && client->Installed() && client->Initialized();
}

template <class RealTimeProtectionConnection>
void RealTimeProtectionEnable(const char* function, bool enable) {
    ContainProtectedChange(function, [enable] {
        if (const auto client = RealTimeProtectionConnection::Instance()->Client()) client->Enable(enable);
    });
}

}  // namespace

std::function<void()> RealTimeProtection::Contained(const char* function, void (RealTimeProtection::*update)()) {
    return Guard([this, function, update] { ContainRemoteFailure(function, [this, update] { (this->*update)(); }); });
}

void RealTimeProtection::AttachEvents(const boost::shared_ptr<View::IRealTimeProtection>& view) {
    subscriptions_.clear();
    Keep(view->ConnectRealTimeProtectionNotInstalledClicked(Guard([this] { RequestFeatureInstallation(); })));
    Keep(view->ConnectRealTimeProtectionEnabledClicked(Guard([this] { EnableRealTimeProtection(false); })));
    Keep(view->ConnectRealTimeProtectionDisabledClicked(Guard([this] { EnableRealTimeProtection(true); })));
    Keep(view->ConnectAdvancedSettingsClicked(Guard([this] { ShowAdvancedSettings(); })));
    Keep(view->ConnectActiveVirusControlNotInstalledClicked(Guard([this] { RequestFeatureInstallation(); })));
    Keep(view->ConnectActiveVirusControlEnabledClicked(Guard([this] { EnableActiveVirusControl(false); })));
    Keep(view->ConnectActiveVirusControlDisabledClicked(Guard([this] { EnableActiveVirusControl(true); })));
    Keep(view->ConnectShowHistoryClicked(Guard([this] { ShowHistory(); })));

    const auto realTime = Contained(UpdateRealTimeProtectionName, &RealTimeProtection::UpdateRealTimeProtection);
    const auto avc = Contained(UpdateActiveVirusControlName, &RealTimeProtection::UpdateActiveVirusControl);
    const auto history = Contained(UpdateShowHistoryName, &RealTimeProtection::UpdateShowHistory);
    // Each part on its own: a module the service lacks keeps only its own switch from being shown.
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted([realTime, avc, history] {
        realTime();
        avc();
        history();
    }));
    if (const auto callBack = CorvaneCommon::RealTimeProtectionServer::Instance()->CallBack()) {
        Keep(callBack->ConnectInitialized([realTime, history](bool) {
            realTime();
            history();
        }));
        Keep(callBack->ConnectEnabled([realTime](bool) { realTime(); }));
    }
    if (const auto callBack = CorvaneCommon::AvcEngineServer::Instance()->CallBack()) {
        Keep(callBack->ConnectInitialized([avc, history](bool) {
            avc();
            history();
        }));
        Keep(callBack->ConnectEnabled([avc](bool) { avc(); }));
    }
}

void RealTimeProtection::UpdateRealTimeProtection() {
    if (!CorvaneCommon::RealTimeProtectionServer::Instance()->Client() || !GetView()) return;
    const auto state = QueryFeatureState<CorvaneCommon::RealTimeProtectionServer>();
    const boost::shared_ptr<View::IRealTimeProtection> view = GetView();
    if (!state || !view) return;
    view->SetSwitchRefusals(L"real-time-protection",
                            SwitchRefusalsOf<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Enable>(
                                "turn off real-time protection", "turn on real-time protection"));
    view->ShowRealTimeProtection(*state);
}

void RealTimeProtection::UpdateActiveVirusControl() {
    CORVANE_LOG_FUNCTION(Component, UpdateActiveVirusControlName, Logger::LevelInfo, L"updating active virus control");
    if (!CorvaneCommon::AvcEngineServer::Instance()->Client() || !GetView()) return;
    const auto state = QueryFeatureState<CorvaneCommon::AvcEngineServer>();
    if (!state) return;
    CORVANE_LOG_FUNCTION(Component, UpdateActiveVirusControlName, Logger::LevelInfo,
                         L"state=" << static_cast<std::int32_t>(*state));
    if (const boost::shared_ptr<View::IRealTimeProtection> view = GetView()) {
        view->SetSwitchRefusals(L"active-virus-control",
                                SwitchRefusalsOf<CorvaneServiceKernel::IRpcAvcEngine::Method::Enable>(
                                    "turn off active virus control", "turn on active virus control"));
        view->ShowActiveVirusControl(*state);
    }
}

void RealTimeProtection::UpdateShowHistory() {
    bool enable = false;
    const auto history = CorvaneCommon::RealTimeProtectionHistoryServer::Instance()->Client();
    if (history && history->Initialized()) {
        // Both are asked, real-time protection first, so that one refresh costs the same whatever the answers.
        const bool realTime = Ready<CorvaneCommon::RealTimeProtectionServer>();
        const bool avc = Ready<CorvaneCommon::AvcEngineServer>();
        enable = realTime || avc;
    }
    if (const boost::shared_ptr<View::IRealTimeProtection> view = GetView()) view->EnableShowHistory(enable);
}

void RealTimeProtection::RequestFeatureInstallation() {
    ContainUserAction("CorvaneDesktop::Presenter::RealTimeProtection::RequestFeatureInstallation",
                      [this] { CorvaneDesktop::Presenter::RequestFeatureInstallation(application_, compatibility_); });
}

void RealTimeProtection::EnableRealTimeProtection(bool enable) {
    RealTimeProtectionEnable<CorvaneCommon::RealTimeProtectionServer>(
        "CorvaneDesktop::Presenter::RealTimeProtection::EnableRealTimeProtection", enable);
}

void RealTimeProtection::EnableActiveVirusControl(bool enable) {
    RealTimeProtectionEnable<CorvaneCommon::AvcEngineServer>(
        "CorvaneDesktop::Presenter::RealTimeProtection::EnableActiveVirusControl", enable);
}

void RealTimeProtection::ShowAdvancedSettings() {
    if (const boost::shared_ptr<View::IRealTimeProtectionCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowRealTimeProtectionAdvancedSettings();
}

void RealTimeProtection::ShowHistory() {
    if (const boost::shared_ptr<View::IRealTimeProtectionCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowRealTimeProtectionHistory();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
