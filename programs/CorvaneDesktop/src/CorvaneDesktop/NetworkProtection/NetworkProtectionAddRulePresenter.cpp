#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAddRulePresenter.h"

#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/NetworkProtection/SectionPage.h"
#include "Logger/Log.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef NetworkProtectionAddRule NetworkProtectionAddRulePage;

const bool NetworkProtectionAddRulePresenterRegistered =
    (NetworkProtectionAddRulePage::Register(L"NetworkProtectionAddRule"),
     NetworkProtectionAddRulePage::RegisterHook<View::INetworkProtectionCoordinator>(
         L"NetworkProtectionCoordinator", &NetworkProtectionAddRulePage::OnCoordinator),
     NetworkProtectionAddRulePage::RegisterHook<View::IApplication>(L"Application",
                                                                    &NetworkProtectionAddRulePage::OnApplication),
     true);

}  // namespace

const wchar_t* const NetworkProtectionAddRule::ProgramFilter = L"Application\0*\0";

void NetworkProtectionAddRule::AttachEvents(const boost::shared_ptr<View::INetworkProtectionAddRule>& view) {
    subscriptions_.clear();
    Keep(view->ConnectNetworkProtectionClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowNetworkProtection); })));
    Keep(view->ConnectAdvancedSettingsClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowAdvancedSettings); })));
    Keep(view->ConnectApplicationsRulesClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowApplicationsRules); })));
    Keep(view->ConnectBrowseClicked(Guard([this] { BrowseProgram(); })));
    Keep(view->ConnectCancelClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowApplicationsRules); })));
}

void NetworkProtectionAddRule::BrowseProgram() {
    const boost::shared_ptr<View::INetworkProtectionAddRule> view = GetView();
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    if (!view || !window) return;
    const boost::filesystem::path path = window->ChooseFileToOpen(ProgramFilter, ProgramFlags);
    if (path.empty()) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::NetworkProtectionAddRule::AttachEvents",
                             Logger::LevelError, L"No program path");
        return;
    }
    view->ProgramPath(path.wstring());
    view->EnableSave(true);
}


}  // namespace Presenter
}  // namespace CorvaneDesktop
