#include "CorvaneDesktop/Home/HomeSoftwareUpdateAvailablePresenter.h"

#include "CorvaneClient/CorvaneCommon/ApplicationUpdaterHelper.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "Logger/Log.h"
#include "PlatformHelpers/SystemHelper/OSVersion.h"
#include "StringHelper/StringHelper.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <exception>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool HomeSoftwareUpdateAvailablePresenterRegistered =
    (HomeSoftwareUpdateAvailable::Register(L"HomeSoftwareUpdateAvailable"),
     HomeSoftwareUpdateAvailable::RegisterHook<View::IApplication>(L"Application",
                                                                   &HomeSoftwareUpdateAvailable::OnApplication),
     true);

const char* const Refreshing = "CorvaneDesktop::Presenter::HomeSoftwareUpdateAvailable::Refresh";

}  // namespace

void HomeSoftwareUpdateAvailable::AttachEvents(const boost::shared_ptr<View::IHomeSoftwareUpdateAvailable>& view) {
    subscriptions_.clear();
    subscriptions_.emplace_back(view->OnUpdateNowClicked(Guard([this] { UpdateNow(); })));
    if (const auto callBack = CorvaneCommon::ApplicationUpdaterServer::Instance()->CallBack())
        subscriptions_.emplace_back(callBack->ConnectNewVersionAvailable(Guard(
            [this](const std::vector<CorvaneServiceKernel::InstallerComponent>& components, const std::wstring&, bool) {
                components_ = components;
                UpdateDescription();
            })));
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        subscriptions_.emplace_back(director->Signals()->ConnectLocaleChanged(
            Guard([this](const boost::intrusive_ptr<Localization::ILocale>&) { UpdateDescription(); })));
    subscriptions_.emplace_back(CorvaneCommon::ApplicationServer::Instance()->OnStarted(
        Guard([this] { ContainRemoteFailure(Refreshing, [this] { Refresh(); }); })));
}

void HomeSoftwareUpdateAvailable::Refresh() {
    UpdateShield();
    const auto client = CorvaneCommon::ApplicationUpdaterServer::Instance()->Client();
    if (!client) return;
    std::vector<CorvaneServiceKernel::InstallerComponent> components;
    std::wstring address;
    bool force = false;
    if (!client->IsNewVersionAvailable(components, address, force)) return;
    components_ = components;
    UpdateDescription();
}

void HomeSoftwareUpdateAvailable::UpdateShield() {
    const boost::shared_ptr<View::IHomeSoftwareUpdateAvailable> view = GetView();
    if (!view) return;
    // From the first version that asks an administrator's consent on; this system is no such version.
    view->SetShield(SystemHelper::OSVersion().Type() >= SystemHelper::OSVersion::OSWinVista);
}

void HomeSoftwareUpdateAvailable::UpdateDescription() {
    const auto application =
        std::find_if(components_.begin(), components_.end(), [](const CorvaneServiceKernel::InstallerComponent& c) {
            return c.Id == CorvaneUpdaterKernel::ComponentId::CorvaneInstaller;
        });
    if (application == components_.end()) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::HomeSoftwareUpdateAvailable::UpdateDescription",
                             Logger::LevelError, L"no application component");
        return;
    }
    if (const boost::shared_ptr<View::IHomeSoftwareUpdateAvailable> view = GetView())
        view->SetVersion(application->AvailableVersion);
    UpdateNotes(application->Notes);
}

void HomeSoftwareUpdateAvailable::UpdateNotes(const std::wstring& notes) {
    if (notes.empty()) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::HomeSoftwareUpdateAvailable::UpdateNotes",
                             Logger::LevelError, L"empty notes");
        return;
    }
    const boost::shared_ptr<View::IHomeSoftwareUpdateAvailable> view = GetView();
    if (!view) return;
    std::vector<std::wstring> parsed;
    ParseNotes(notes, parsed);
    // The notes are the publisher's markup and stay so; the page model bounds what it takes.
    std::wstring items;
    for (const std::wstring& note : parsed) items += L"<li>" + note + L"</li>";
    view->SetNotes(items);
}

void HomeSoftwareUpdateAvailable::ParseNotes(const std::wstring& notes, std::vector<std::wstring>& parsed) {
    try {
        const boost::wregex note(L"<note>(.*?)</note>");
        std::wstring::const_iterator from = notes.begin();
        boost::wsmatch match;
        while (boost::regex_search(from, notes.end(), match, note)) {
            parsed.push_back(match[1].str());
            from = match[0].second;
        }
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::HomeSoftwareUpdateAvailable::ParseNotes",
                             Logger::LevelError, StringHelper::ToWide(e.what()));
    }
}

void HomeSoftwareUpdateAvailable::UpdateNow() {
    if (!CorvaneCommon::ApplicationUpdaterHelper::StartApplicationUpdate()) return;
    if (const boost::shared_ptr<View::IApplication> application = application_.lock()) application->Close();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
