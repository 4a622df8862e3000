#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "Logger/Log.h"

#include <cstdint>
#include <string>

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

const char* const UpdateActiveVirusControlName =
    "CorvaneDesktop::Presenter::RealTimeProtection::UpdateActiveVirusControl";
const char* const UpdateShowHistoryName = "CorvaneDesktop::Presenter::RealTimeProtection::UpdateShowHistory";

// Installed, then initialised: whether a feature can have a history, asked no further than needed.
template <class RealTimeProtectionConnection>
bool Ready() {
    const auto client = RealTimeProtectionConnection::Instance()->Client();
    return client && client->Installed() && client->Initialized();
}

// A feature's switch of four faces under the page's name `prefix` for its module's table: whether the module is
// installed, then whether it has started, is asked before the setting, as every feature's switch asks it, and each
// report of the switch reads it again (the module may have stopped meanwhile).
template <class Binding>
typename Binding::Page FeatureSwitch(const char* prefix) {
    typename Binding::Page page;
    page.installed = [](typename Binding::Stub& client) { return client.Installed(); };
    page.started = [](typename Binding::Stub& client) { return client.Initialized(); };
    page.readOnCallback = true;
    page.prefix = prefix;
    return page;
}

// The feature state (View::FeatureState) of what a switch was shown, for the log.
std::int32_t FeatureStateShown(std::int64_t shown) {
    if (shown == View::ISettingControls::NotInstalled) return View::FeatureState::NotInstalled;
    if (shown == View::ISettingControls::NotStarted) return View::FeatureState::NotInitialized;
    return shown != 0 ? View::FeatureState::Enabled : View::FeatureState::Disabled;
}

}  // namespace

void RealTimeProtection::AttachEvents(const boost::shared_ptr<View::IRealTimeProtection>& view) {
    subscriptions_.clear();
    Keep(view->ConnectRealTimeProtectionNotInstalledClicked(Guard([this] { RequestFeatureInstallation(); })));
    Keep(view->ConnectAdvancedSettingsClicked(Guard([this] { ShowAdvancedSettings(); })));
    Keep(view->ConnectActiveVirusControlNotInstalledClicked(Guard([this] { RequestFeatureInstallation(); })));
    Keep(view->ConnectShowHistoryClicked(Guard([this] { ShowHistory(); })));

    realTime_.Attach(view, subscriptions_, {}, FeatureSwitch<decltype(realTime_)>("RealTimeProtection."));
    auto avc = FeatureSwitch<decltype(activeVirusControl_)>("ActiveVirusControl.");
    // Installed is asked first on every read of the switch: the read's log line.
    avc.installed = [](decltype(activeVirusControl_)::Stub& client) {
        CORVANE_LOG_FUNCTION(Component, UpdateActiveVirusControlName, Logger::LevelInfo,
                             L"updating active virus control");
        return client.Installed();
    };
    avc.shown = [](const std::string&, std::int64_t shown) {
        CORVANE_LOG_FUNCTION(Component, UpdateActiveVirusControlName, Logger::LevelInfo,
                             L"state=" << FeatureStateShown(shown));
    };
    activeVirusControl_.Attach(view, subscriptions_, {}, std::move(avc));

    const auto history =
        Guard([this] { ContainRemoteFailure(UpdateShowHistoryName, [this] { UpdateShowHistory(); }); });
    // Each part on its own: a module the service lacks keeps only its own switch from being shown.
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this, history] {
        realTime_.Refresh();
        activeVirusControl_.Refresh();
        history();
    })));
    // Each module's Initialized, not a control of this page, reads its switch and the history button again.
    if (const auto callBack = CorvaneCommon::RealTimeProtectionServer::Instance()->CallBack())
        Keep(callBack->ConnectInitialized(Guard([this, history](bool) {
            realTime_.Refresh();
            history();
        })));
    if (const auto callBack = CorvaneCommon::AvcEngineServer::Instance()->CallBack())
        Keep(callBack->ConnectInitialized(Guard([this, history](bool) {
            activeVirusControl_.Refresh();
            history();
        })));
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
