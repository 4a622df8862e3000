#include "CorvaneDesktop/ParentalControl/ParentalControlAdvancedSettingsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/MakerSiteUrl.h"
#include "CorvaneDesktop/ParentalControl/ParentalControlPreset.h"
#include "CorvaneDesktop/Shell/AddressOpening.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "CorvaneDesktop/UtmParameters.h"
#include "Localization/ISignals.h"
#include "Logger/Log.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include <exception>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef View::IMessageBox::ActionType ParentalControlAdvancedSettingsActionType;
typedef View::IParentalControlPresetName::Scenario ParentalControlAdvancedSettingsScenario;

const bool ParentalControlAdvancedSettingsPresenterRegistered = (ParentalControlAdvancedSettings::Register(), true);

#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::ParentalControlAdvancedSettings::" name

auto ParentalControlAdvancedSettingsClient() { return CorvaneCommon::WebProtectionServer::Instance()->Client(); }

}  // namespace

void ParentalControlAdvancedSettings::Register() {
    Presenter::Register(L"ParentalControlAdvancedSettings");
    RegisterHook<View::IWebProtectionCoordinator>(L"WebProtectionCoordinator",
                                                  &ParentalControlAdvancedSettings::OnCoordinator);
    RegisterHook<View::IApplication>(L"Application", &ParentalControlAdvancedSettings::OnApplication);
    RegisterHook<View::IManageParentalControl>(L"ManageParentalControl", &ParentalControlAdvancedSettings::OnManage);
    RegisterHook<View::IMessageBox>(L"MessageBox", &ParentalControlAdvancedSettings::OnMessageBox);
    RegisterHook<View::IParentalControlPresetName>(L"ParentalControlPresetName",
                                                   &ParentalControlAdvancedSettings::OnPresetName);
}

void ParentalControlAdvancedSettings::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view) {
    messageBox_ = view;
    if (view)
        confirmation_ = view->ConnectLeftButton(
            Guard([this](ParentalControlAdvancedSettingsActionType::Enum type) { Confirmed(type); }));
}

void ParentalControlAdvancedSettings::OnPresetName(const boost::shared_ptr<View::IParentalControlPresetName>& view) {
    presetName_ = view;
    if (view)
        submitted_ = view->ConnectSubmitted(Guard(
            ToldAction(CORVANE_PAGE_FUNCTION("SubmitName"),
                       [this](ParentalControlAdvancedSettingsScenario::Enum scenario) { SubmitName(scenario); })));
}

void ParentalControlAdvancedSettings::AttachEvents(
    const boost::shared_ptr<View::IParentalControlAdvancedSettings>& view) {
    subscriptions_.clear();
    Keep(view->ConnectBackClicked(Guard([this] { ShowWebProtection(); })));
    Keep(view->ConnectWebProtectionClicked(Guard([this] { ShowWebProtection(); })));
    Keep(view->ConnectCreateNewClicked(Guard([this] { CreateNew(); })));
    Keep(view->ConnectDeleteClicked(Guard([this] { AskDelete(); })));
    Keep(view->ConnectEditClicked(Guard(ToldAction(CORVANE_PAGE_FUNCTION("Edit"), [this] { Edit(); }))));
    Keep(view->ConnectPresetChanged(Guard([this](const std::wstring& presetId) { ChoosePreset(presetId); })));
    Keep(view->ConnectAddUrlToSafelistClicked(Guard([this] { OpenSubmitUrl(); })));

    const auto update = Guard(Contained(CORVANE_PAGE_FUNCTION("Update"), [this] { Update(); }));
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(update));
    if (const auto callBack = CorvaneCommon::WebProtectionServer::Instance()->CallBack()) {
        Keep(callBack->ConnectInitialized([update](bool) { update(); }));
        Keep(callBack->ConnectCurrentPresetChanged([update](const std::wstring&) { update(); }));
        Keep(callBack->ConnectPresetRemoved([update](const std::wstring&) { update(); }));
        Keep(callBack->ConnectPresetUpdated([update](const std::wstring&) { update(); }));
        Keep(callBack->ConnectPresetAdded(Guard(Contained(
            CORVANE_PAGE_FUNCTION("PresetAdded"), [this](const std::wstring& presetId) { PresetAdded(presetId); }))));
    }
    // The default presets' names are shown in the new language.
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        Keep(director->Signals()->ConnectLocaleChanged([update](const auto&...) { update(); }));
}

void ParentalControlAdvancedSettings::Update() {
    const boost::shared_ptr<View::IParentalControlAdvancedSettings> view = GetView();
    const auto client = ParentalControlAdvancedSettingsClient();
    if (!view || !client) return;
    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets;
    client->QueryPresets(presets);
    for (CorvaneServiceKernel::ParentalControlPreset& preset : presets)
        ParentalControlPreset::ShowDisplayName(*client, preset);
    // Parental control is every user's protection: choosing, making and deleting presets is an administrator's.
    view->SetControlRefusal(
        L"parental-control-advanced-settings-presets-select,parental-control-advanced-settings-create-new,"
        L"parental-control-advanced-settings-delete",
        RefusalOf<CorvaneServiceKernel::IRpcWebProtection::Method::CurrentPreset::Of<void(const std::wstring&)>>(
            "change parental control"));
    view->Presets(presets);
    ShowCurrentPreset(*view);
}

// A default preset cannot be deleted.
void ParentalControlAdvancedSettings::ShowCurrentPreset(View::IParentalControlAdvancedSettings& view) {
    const auto client = ParentalControlAdvancedSettingsClient();
    if (!client) return;
    const std::wstring current = client->CurrentPreset();
    view.PresetId(current);
    view.EnableDelete(!client->IsDefaultPreset(current));
}

void ParentalControlAdvancedSettings::AskDelete() {
    AskMessageBox(messageBox_, application_, ParentalControlAdvancedSettingsActionType::DeleteParentalControlPreset,
                  Translate("Confirm Deletion"),
                  Translate("Are you sure you want to delete the selected preset? This cannot be undone."));
}

void ParentalControlAdvancedSettings::Confirmed(ParentalControlAdvancedSettingsActionType::Enum type) {
    // Every other number is another page's question.
    if (type != ParentalControlAdvancedSettingsActionType::DeleteParentalControlPreset) return;
    const auto callBack = CorvaneCommon::WebProtectionServer::Instance()->CallBack();
    AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this] { RemoveSelected(); }));
}

// The list changes when the service reports the removal.
void ParentalControlAdvancedSettings::RemoveSelected() {
    const boost::shared_ptr<View::IParentalControlAdvancedSettings> view = GetView();
    if (!view || !ParentalControlAdvancedSettingsClient()) return;
    const std::wstring presetId = view->PresetId();
    ContainProtectedChange(CORVANE_PAGE_FUNCTION("RemoveSelected"), [&] {
        if (const auto client = ParentalControlAdvancedSettingsClient()) client->RemovePreset(presetId);
    });
}

void ParentalControlAdvancedSettings::CreateNew() {
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    const boost::shared_ptr<View::IParentalControlPresetName> box = presetName_.lock();
    if (!window || !box) return;
    box->Clear();
    box->Prepare(ParentalControlAdvancedSettingsScenario::Add);
    window->ShowParentalControlPresetName();
}

void ParentalControlAdvancedSettings::SubmitName(ParentalControlAdvancedSettingsScenario::Enum scenario) {
    // The manage page renames.
    if (scenario != ParentalControlAdvancedSettingsScenario::Add) return;
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    const boost::shared_ptr<View::IParentalControlPresetName> box = presetName_.lock();
    if (!ParentalControlAdvancedSettingsClient() || !window || !box) return;
    CorvaneServiceKernel::ParentalControlPreset preset;
    preset.Name = box->Name();
    using PresetBound =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcWebProtection::Method::AddPreset,
                                                   1>::Record;
    if (!FitsBytes(preset.Name, PresetBound::PresetNameBytes))
        return TellWarning(TooLongText(Translate("The preset's name"), PresetBound::PresetNameBytes));
    if (!IsNameUnique(preset.Name)) return box->SetInvalid();
    window->HideParentalControlPresetName();
    // The list is drawn again, and the manage page opened, when the service reports the addition.
    ContainProtectedChange(CORVANE_PAGE_FUNCTION("SubmitName"), [&] {
        if (const auto client = ParentalControlAdvancedSettingsClient()) client->AddPreset(preset);
    });
}

// The stored names, never the translated display names of the default presets.
bool ParentalControlAdvancedSettings::IsNameUnique(const std::wstring& name) {
    const auto client = ParentalControlAdvancedSettingsClient();
    if (!client) return true;
    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets;
    client->QueryPresets(presets);
    for (const CorvaneServiceKernel::ParentalControlPreset& preset : presets)
        if (preset.Name == name) return false;
    return true;
}

void ParentalControlAdvancedSettings::ShowWebProtection() {
    if (const boost::shared_ptr<View::IWebProtectionCoordinator> section = coordinator_.lock())
        section->ShowWebProtection();
}

void ParentalControlAdvancedSettings::Edit() {
    const boost::shared_ptr<View::IParentalControlAdvancedSettings> view = GetView();
    const auto client = ParentalControlAdvancedSettingsClient();
    if (!view || !client) return;
    CorvaneServiceKernel::ParentalControlPreset preset;
    client->QueryPreset(view->PresetId(), preset);
    OpenManagePage(preset);
}

void ParentalControlAdvancedSettings::OpenManagePage(const CorvaneServiceKernel::ParentalControlPreset& preset) {
    const auto client = ParentalControlAdvancedSettingsClient();
    const boost::shared_ptr<View::IWebProtectionCoordinator> section = coordinator_.lock();
    const boost::shared_ptr<View::IManageParentalControl> manage = manage_.lock();
    if (!client || !section || !manage) return;
    CorvaneServiceKernel::ParentalControlPreset shown = preset;
    const bool isDefault = ParentalControlPreset::ShowDisplayName(*client, shown);
    manage->SetPreset(shown);
    manage->EnableChangeName(!isDefault);
    section->ShowManageParentalControl();
}

// Whichever program added it.
void ParentalControlAdvancedSettings::PresetAdded(const std::wstring& presetId) {
    Update();
    const auto client = ParentalControlAdvancedSettingsClient();
    if (!client) return;
    CorvaneServiceKernel::ParentalControlPreset preset;
    client->QueryPreset(presetId, preset);
    OpenManagePage(preset);
}

void ParentalControlAdvancedSettings::ChoosePreset(const std::wstring& presetId) {
    if (!ParentalControlAdvancedSettingsClient()) return;
    // A PIN lock that cannot be asked counts as none pending.
    bool pending = false;
    ContainRemoteFailure(CORVANE_PAGE_FUNCTION("ChoosePreset"), [&pending] {
        if (const auto pin = CorvaneCommon::PinCodeServer::Instance()->Client())
            pending = pin->Enabled() && !pin->PinCodeConfirmed();
    });
    // The change waits for the PIN: the list shows the current preset until the service reports it.
    if (pending)
        if (const boost::shared_ptr<View::IParentalControlAdvancedSettings> view = GetView())
            ContainRemoteFailure(CORVANE_PAGE_FUNCTION("ChoosePreset"), [&] { ShowCurrentPreset(*view); });
    const bool sent = ContainProtectedChange(CORVANE_PAGE_FUNCTION("ChoosePreset"), [&] {
        if (const auto client = ParentalControlAdvancedSettingsClient()) client->CurrentPreset(presetId);
    });
    // A choice that was not made (a laxer preset is an administrator's) leaves the list on the preset in force.
    if (!sent)
        if (const boost::shared_ptr<View::IParentalControlAdvancedSettings> view = GetView())
            ContainRemoteFailure(CORVANE_PAGE_FUNCTION("ChoosePreset"), [&] { ShowCurrentPreset(*view); });
}

std::wstring ParentalControlAdvancedSettings::SubmitUrl() {
    std::wstring site = MakerSiteUrl::HomePage();
    if (site.empty() || site.back() != L'/') site += L'/';
    return MakerSiteUrl::Create(site + L"submiturl.php", UtmParameters::Partner());
}

void ParentalControlAdvancedSettings::OpenSubmitUrl() {
    try {
        OpenAddress(CORVANE_PAGE_FUNCTION("AttachEvents::<lambda_7>"), SubmitUrl());
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, CORVANE_PAGE_FUNCTION("AttachEvents::<lambda_7>"), Logger::LevelError,
                             StringHelper::ToWide(error.what()));
    }
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
