#include "CorvaneDesktop/ParentalControl/ManageParentalControlPresenter.h"

#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/ParentalControl/ParentalControlPreset.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef View::IParentalControlPresetName::Scenario ManageParentalControlScenario;

const bool ManageParentalControlPresenterRegistered = (ManageParentalControl::Register(), true);

#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::ManageParentalControl::" name

auto ManageParentalControlClient() { return CorvaneCommon::WebProtectionServer::Instance()->Client(); }

}  // namespace

void ManageParentalControl::Register() {
    Presenter::Register(L"ManageParentalControl");
    RegisterHook<View::IWebProtectionCoordinator>(L"WebProtectionCoordinator", &ManageParentalControl::OnCoordinator);
    RegisterHook<View::IParentalControlExcludes>(L"ParentalControlExcludes", &ManageParentalControl::OnExcludes);
    RegisterHook<View::IApplication>(L"Application", &ManageParentalControl::OnApplication);
    RegisterHook<View::IParentalControlPresetName>(L"ParentalControlPresetName", &ManageParentalControl::OnPresetName);
}

void ManageParentalControl::OnPresetName(const boost::shared_ptr<View::IParentalControlPresetName>& view) {
    presetName_ = view;
    if (view)
        submitted_ = view->ConnectSubmitted(
            Guard(ToldAction(CORVANE_PAGE_FUNCTION("SubmitName"),
                             [this](ManageParentalControlScenario::Enum scenario) { SubmitName(scenario); })));
}

void ManageParentalControl::AttachEvents(const boost::shared_ptr<View::IManageParentalControl>& view) {
    subscriptions_.clear();
    const auto settings =
        Guard([this] { ShowSectionPage(&View::IWebProtectionCoordinator::ShowParentalControlAdvancedSettings); });
    Keep(view->ConnectBack(settings));
    Keep(view->ConnectWebProtection(
        Guard([this] { ShowSectionPage(&View::IWebProtectionCoordinator::ShowWebProtection); })));
    Keep(view->ConnectParentalControlSettings(settings));
    Keep(view->ConnectExclusionList(Guard([this] { ShowExclusionList(); })));
    Keep(view->ConnectCategoriesChanged(
        Guard([this](const CorvaneServiceKernel::CategoryMap& categories) { UpdateCategories(categories); })));
    Keep(view->ConnectChangeName(Guard(ToldAction(CORVANE_PAGE_FUNCTION("ChangeName"), [this] { ChangeName(); }))));
    const auto update = Guard(Contained(CORVANE_PAGE_FUNCTION("Update"), [this] { Update(); }));
    if (const auto callBack = CorvaneCommon::WebProtectionServer::Instance()->CallBack())
        Keep(callBack->ConnectPresetUpdated(
            Guard(Contained(CORVANE_PAGE_FUNCTION("PresetUpdated"),
                            [this](const std::wstring& presetId) { PresetUpdated(presetId); }))));
    // A default preset's name is shown in the new language.
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        Keep(director->Signals()->ConnectLocaleChanged([update](const auto&...) { update(); }));
}

void ManageParentalControl::Update() {
    const auto client = ManageParentalControlClient();
    const boost::shared_ptr<View::IManageParentalControl> view = GetView();
    if (!client || !view) return;
    const std::wstring presetId = view->PresetId();
    if (presetId.empty()) {
        CORVANE_LOG_FUNCTION(Component, CORVANE_PAGE_FUNCTION("Update"), Logger::LevelInfo, L"Preset id is empty");
        return;
    }
    CorvaneServiceKernel::ParentalControlPreset preset;
    client->QueryPreset(presetId, preset);
    ParentalControlPreset::ShowDisplayName(*client, preset);
    // A preset's categories and name are every user's parental control: changing them is an administrator's.
    view->SetControlRefusal(
        L"manage-parental-control-change-name",
        RefusalOf<CorvaneServiceKernel::IRpcWebProtection::Method::UpdatePresetCategories>("change parental control"));
    view->SetPreset(preset);
}

void ManageParentalControl::ShowSectionPage(void (View::IWebProtectionCoordinator::*show)()) {
    if (const boost::shared_ptr<View::IWebProtectionCoordinator> section = coordinator_.lock()) ((*section).*show)();
}

// The page changes when the service reports the preset updated.
void ManageParentalControl::UpdateCategories(const CorvaneServiceKernel::CategoryMap& categories) {
    const boost::shared_ptr<View::IManageParentalControl> view = GetView();
    if (!view) return;
    const std::wstring presetId = view->PresetId();
    ContainProtectedChange(CORVANE_PAGE_FUNCTION("UpdateCategories"), [&] {
        if (const auto client = ManageParentalControlClient()) client->UpdatePresetCategories(presetId, categories);
    });
}

void ManageParentalControl::ChangeName() {
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    const boost::shared_ptr<View::IParentalControlPresetName> box = presetName_.lock();
    const auto client = ManageParentalControlClient();
    const boost::shared_ptr<View::IManageParentalControl> view = GetView();
    if (!window || !box || !client || !view) return;
    CorvaneServiceKernel::ParentalControlPreset preset;
    client->QueryPreset(view->PresetId(), preset);
    // The stored name, never a translated display name.
    box->Name(preset.Name);
    box->Prepare(ManageParentalControlScenario::Rename);
    window->ShowParentalControlPresetName();
}

void ManageParentalControl::ShowExclusionList() {
    const boost::shared_ptr<View::IManageParentalControl> view = GetView();
    const boost::shared_ptr<View::IWebProtectionCoordinator> section = coordinator_.lock();
    const boost::shared_ptr<View::IParentalControlExcludes> excludes = excludes_.lock();
    if (!view || !section || !excludes) return;
    excludes->PresetId(view->PresetId());
    excludes->RefreshTable();
    section->ShowParentalControlExcludes();
}

void ManageParentalControl::SubmitName(ManageParentalControlScenario::Enum scenario) {
    // The advanced settings page names new presets.
    if (scenario != ManageParentalControlScenario::Rename) return;
    const boost::shared_ptr<View::IParentalControlPresetName> box = presetName_.lock();
    const boost::shared_ptr<View::IManageParentalControl> view = GetView();
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    if (!box || !ManageParentalControlClient() || !view || !window) return;
    const std::wstring name = box->Name();
    using NameBound =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcWebProtection::Method::UpdatePresetName,
                                                   2>;
    if (!FitsBytes(name, NameBound::bytes))
        return TellWarning(TooLongText(Translate("The preset's name"), NameBound::bytes));
    if (!IsNameUnique(name)) return box->SetInvalid();
    window->HideParentalControlPresetName();
    const std::wstring presetId = view->PresetId();
    ContainProtectedChange(CORVANE_PAGE_FUNCTION("SubmitName"), [&] {
        if (const auto client = ManageParentalControlClient()) client->UpdatePresetName(presetId, name);
    });
}

// Taken when another preset has exactly that stored name; the shown preset's own name is free for it.
bool ManageParentalControl::IsNameUnique(const std::wstring& name) {
    const boost::shared_ptr<View::IManageParentalControl> view = GetView();
    const std::wstring presetId = view ? view->PresetId() : std::wstring();
    const auto client = ManageParentalControlClient();
    if (!client) return true;
    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets;
    client->QueryPresets(presets);
    for (const CorvaneServiceKernel::ParentalControlPreset& preset : presets)
        if (preset.Id != presetId && preset.Name == name) return false;
    return true;
}

void ManageParentalControl::PresetUpdated(const std::wstring& presetId) {
    const boost::shared_ptr<View::IManageParentalControl> view = GetView();
    if (view && presetId == view->PresetId()) Update();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
