#include "CorvaneTray/Presenter/Tray.h"

#include "CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneCommon/Detail/EmailProtectionServerImpl.h"
#include "CorvaneCommon/Detail/WebProtectionServerImpl.h"
#include "CorvaneCommon/RemoteCall.h"
#include "CorvaneTray/Main.h"
#include "Logger/Log.h"

namespace CorvaneTray {
namespace Presenter {

void Tray::RegisterPage() { Register(L"Tray"); }

void Tray::AttachEvents(const boost::shared_ptr<View::ITray>& view) {
    subscriptions_.clear();
    subscriptions_.emplace_back(view->OnTrayEvent(2, Guard([] { Main::Instance()->OpenMainApplication(); })));
    subscriptions_.emplace_back(view->OnTrayEvent(3, Guard([this] {
        if (const boost::shared_ptr<View::ITray> shown = GetView()) shown->ShowPopupMenu();
    })));
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    subscriptions_.emplace_back(application->OnDisconnected(Guard([this] { SetDisabledState(); })));
    subscriptions_.emplace_back(application->OnConnected(Guard([this] { SetActiveState(); })));
    if (const auto callBack = application->CallBack())
        subscriptions_.emplace_back(callBack->ConnectRequestLocaleChange(
            Guard([this](std::uint64_t id) { OnLocaleChangeRequested(id); })));
}

void Tray::SetDisabledState() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Presenter::Tray::SetDisabledState", Logger::LevelInfo,
                         L"service disconnected. set disabled icon");
    if (const boost::shared_ptr<View::ITray> view = GetView()) view->SetDisabledIcon();
}

void Tray::SetActiveState() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Presenter::Tray::SetActiveState", Logger::LevelInfo,
                         L"service connected. set active icon");
    if (const boost::shared_ptr<View::ITray> view = GetView()) view->ShowActiveIcon();
    PushCurrentLocale();
}

void Tray::PushCurrentLocale() {
    const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector();
    if (!director) return;
    const boost::intrusive_ptr<Localization::ILocale> current = director->CurrentLocale();
    if (current) UpdateServiceLocale(current->Id());
}

void Tray::OnLocaleChangeRequested(std::uint64_t id) {
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        director->SetCurrentLocale(id);
    Main::RelabelShellEntries(id);
    UpdateServiceLocale(id);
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
        if (const auto client = CorvaneCommon::WebProtectionServer::Instance()->Client())
            client->CurrentLocale(locale);
    });
}

}  // namespace Presenter
}  // namespace CorvaneTray
