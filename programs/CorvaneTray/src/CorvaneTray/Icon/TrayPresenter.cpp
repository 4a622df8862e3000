#include "CorvaneTray/Icon/TrayPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ProtectionJudgement.h"
#include "CorvaneClient/CorvaneCommon/RemoteCall.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneTray/IProgram.h"
#include "Logger/Log.h"

namespace CorvaneTray {
namespace Presenter {

namespace {

const wchar_t* const Product = L"Corvane Antivirus";

}  // namespace

void Tray::RegisterPage() { Register(L"Tray"); }

void Tray::AttachEvents(const boost::shared_ptr<View::ITray>& view) {
    subscriptions_.clear();
    subscriptions_.emplace_back(view->OnTrayEvent(2, Guard([] { Program().OpenMainApplication(); })));
    subscriptions_.emplace_back(view->OnTrayEvent(3, Guard([this] {
                                                      if (const boost::shared_ptr<View::ITray> shown = GetView())
                                                          shown->ShowPopupMenu();
                                                  })));
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    subscriptions_.emplace_back(application->OnDisconnected(Guard([this] { SetDisabledState(); })));
    subscriptions_.emplace_back(application->OnConnected(Guard([this] { SetActiveState(); })));
    if (const auto callBack = application->CallBack())
        subscriptions_.emplace_back(
            callBack->ConnectRequestLocaleChange(Guard([this](std::uint64_t id) { OnLocaleChangeRequested(id); })));
    AttachJudgementEvents();
}

void Tray::AttachJudgementEvents() {
    const auto judge = Guard([this] { UpdateJudgement(); });
    const auto keep = [this](boost::signals2::connection connection) { subscriptions_.emplace_back(connection); };
    const auto feature = [&](auto callBack) {
        if (!callBack) return;
        keep(callBack->ConnectInitialized([judge](bool) { judge(); }));
        keep(callBack->ConnectEnabled([judge](bool) { judge(); }));
    };
    feature(CorvaneCommon::RealTimeProtectionServer::Instance()->CallBack());
    feature(CorvaneCommon::WebProtectionServer::Instance()->CallBack());
    feature(CorvaneCommon::EmailProtectionServer::Instance()->CallBack());
    if (const auto callBack = CorvaneCommon::NetworkProtectionServer::Instance()->CallBack())
        keep(callBack->ConnectEnabled([judge](bool) { judge(); }));
    if (const auto callBack = CorvaneCommon::NotificationCenterServer::Instance()->CallBack())
        keep(callBack->ConnectChanged(judge));
    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack()) {
        keep(callBack->ConnectInitialized([judge](bool) { judge(); }));
        keep(callBack->ConnectScanDone([judge](std::uint64_t) { judge(); }));
        keep(callBack->ConnectScanStopped([judge](std::uint64_t) { judge(); }));
        keep(callBack->ConnectCleanDone([judge](std::uint64_t) { judge(); }));
        keep(callBack->ConnectCleanStopped([judge](std::uint64_t) { judge(); }));
    }
    // The threats left from earlier reports: a report that comes or goes, or a threat the user chose to leave,
    // changes how many remain.
    if (const auto callBack = CorvaneCommon::ScannerHistoryServer::Instance()->CallBack()) {
        keep(callBack->ConnectReportAdded([judge](std::uint64_t) { judge(); }));
        keep(callBack->ConnectReportsDeleted([judge](const std::vector<std::uint64_t>&) { judge(); }));
        keep(callBack->ConnectAllReportsDeleted(judge));
        const auto actionChanged = [judge](std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum) { judge(); };
        keep(callBack->ConnectInfectedObjectScanActionChanged(actionChanged));
        keep(callBack->ConnectNonProcessedInfectedObjectsScanActionChanged(actionChanged));
    }
}

void Tray::UpdateJudgement() {
    const boost::shared_ptr<View::ITray> view = GetView();
    if (!view) return;
    if (!CorvaneCommon::ApplicationServer::Instance()->Client()) {
        view->SetDisabledIcon();
        view->SetToolTip(Product + std::wstring(L" - ") +
                         CorvaneCommon::Translate("The protection service cannot be reached"));
        return;
    }
    const CorvaneCommon::ProtectionJudgement judgement =
        CorvaneCommon::JudgeProtection(CorvaneCommon::GatherProtectionFacts());
    if (judgement.Icon() == CorvaneCommon::TrayIconState::Attention)
        view->ShowAttentionIcon();
    else
        view->ShowActiveIcon();
    view->SetToolTip(judgement.ToolTip(Product));
}

void Tray::SetDisabledState() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Presenter::Tray::SetDisabledState", Logger::LevelInfo,
                         L"service disconnected. set disabled icon");
    UpdateJudgement();
}

void Tray::SetActiveState() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Presenter::Tray::SetActiveState", Logger::LevelInfo,
                         L"service connected. set active icon");
    UpdateJudgement();
    PushCurrentLocale();
}

void Tray::PushCurrentLocale() {
    const boost::intrusive_ptr<Localization::IDirector> director = Program().LocalizationDirector();
    if (!director) return;
    const boost::intrusive_ptr<Localization::ILocale> current = director->CurrentLocale();
    if (current) UpdateServiceLocale(current->Id());
}

void Tray::OnLocaleChangeRequested(std::uint64_t id) {
    if (const boost::intrusive_ptr<Localization::IDirector> director = Program().LocalizationDirector())
        director->SetCurrentLocale(id);
    Program().RelabelShellEntries(id);
    UpdateServiceLocale(id);
    UpdateJudgement();
}

void Tray::UpdateServiceLocale(std::uint64_t id) {
    const char* const function = "CorvaneTray::Presenter::Tray::UpdateServiceLocale";
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"Updating service locale. id = " << id);
    const std::int32_t locale = static_cast<std::int32_t>(id);
    CorvaneCommon::ContainRemoteFailure(function, [locale] {
        if (const auto client = CorvaneCommon::EmailProtectionServer::Instance()->Client())
            client->CurrentLocale(locale);
    });
    CorvaneCommon::ContainRemoteFailure(function, [locale] {
        if (const auto client = CorvaneCommon::WebProtectionServer::Instance()->Client()) client->CurrentLocale(locale);
    });
}

}  // namespace Presenter
}  // namespace CorvaneTray
