#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAdaptersSettingsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/NetworkProtection/SectionPage.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef NetworkProtectionAdaptersSettings NetworkProtectionAdaptersSettingsPage;
typedef CorvaneCommon::NetworkProtectionServer NetworkProtectionAdaptersSettingsConnection;

const bool NetworkProtectionAdaptersSettingsPresenterRegistered =
    (NetworkProtectionAdaptersSettingsPage::Register(L"NetworkProtectionAdaptersSettings"),
     NetworkProtectionAdaptersSettingsPage::RegisterHook<View::INetworkProtectionCoordinator>(
         L"NetworkProtectionCoordinator", &NetworkProtectionAdaptersSettingsPage::OnCoordinator),
     NetworkProtectionAdaptersSettingsPage::RegisterHook<View::INetworkProtectionAdapterSettings>(
         L"NetworkProtectionAdapterSettings", &NetworkProtectionAdaptersSettingsPage::OnAdapterSettings),
     true);

#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::NetworkProtectionAdaptersSettings::" name

}  // namespace

void NetworkProtectionAdaptersSettings::AttachEvents(
    const boost::shared_ptr<View::INetworkProtectionAdaptersSettings>& view) {
    subscriptions_.clear();
    Keep(view->ConnectNetworkProtectionClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowNetworkProtection); })));
    Keep(view->ConnectAdvancedSettingsClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowAdvancedSettings); })));
    Keep(view->ConnectAdapterSelected(
        Guard(ToldAction(CORVANE_PAGE_FUNCTION("OpenAdapterSettings"),
                         [this](const CorvaneServiceKernel::Adapter& adapter) { OpenAdapterSettings(adapter); }))));

    // A page that loads while the program is connected hears the Started it missed at once.
    const auto update = Guard(Contained(CORVANE_PAGE_FUNCTION("UpdateAdapters"), [this] { UpdateAdapters(); }));
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(update));
    if (const auto callBack = NetworkProtectionAdaptersSettingsConnection::Instance()->CallBack())
        Keep(callBack->ConnectAdapterChanged(update));
}

void NetworkProtectionAdaptersSettings::UpdateAdapters() {
    const auto client = NetworkProtectionAdaptersSettingsConnection::Instance()->Client();
    if (!client || !GetView()) return;
    std::vector<CorvaneServiceKernel::Adapter> adapters;
    client->QueryAdapters(0, 0, adapters);
    if (const boost::shared_ptr<View::INetworkProtectionAdaptersSettings> view = GetView())
        view->ShowAdapters(adapters);
}

void NetworkProtectionAdaptersSettings::OpenAdapterSettings(const CorvaneServiceKernel::Adapter& adapter) {
    const boost::shared_ptr<View::INetworkProtectionCoordinator> coordinator = coordinator_.lock();
    const boost::shared_ptr<View::INetworkProtectionAdapterSettings> settings = adapterSettings_.lock();
    const auto client = NetworkProtectionAdaptersSettingsConnection::Instance()->Client();
    if (!coordinator || !settings || !client) return;
    CorvaneServiceKernel::Profile profile;
    client->GetProfile(adapter.Name, profile);
    settings->SetAdapter(adapter);
    settings->SetProfile(profile);
    coordinator->ShowAdapterSettings();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
