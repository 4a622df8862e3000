#include "CorvaneDesktop/ParentalControl/ParentalControlExcludesPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/regex.hpp>

#include <exception>
#include <locale>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef View::IMessageBox::ActionType ParentalControlExcludesActionType;

const bool ParentalControlExcludesPresenterRegistered = (ParentalControlExcludes::Register(), true);

#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::ParentalControlExcludes::" name

const wchar_t* const UrlPattern =
    LR"PATTERN((([\w]+:)?//)?(([\d\w]|%[a-fA-F\d]{2,2})+(:([\d\w]|%[a-fA-F\d]{2,2})+)?@)?([\d\w][-\d\w]{0,253}[\d\w]\.)+[\w]{2,4}(:[\d]+)?(/([-+_~.\d\w]|%[a-fA-F\d]{2,2})*)*(\?(&?([-+_~.\d\w]|%[a-fA-F\d]{2,2})=?)*)?(#([-+_~.\d\w]|%[a-fA-F\d]{2,2})*)?)PATTERN";

auto ParentalControlExcludesClient() { return CorvaneCommon::WebProtectionServer::Instance()->Client(); }

void LogEmptyPreset(const char* function) {
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"Preset id is empty");
}

}  // namespace

void ParentalControlExcludes::Register() {
    Presenter::Register(L"ParentalControlExcludes");
    RegisterHook<View::IWebProtectionCoordinator>(L"WebProtectionCoordinator", &ParentalControlExcludes::OnCoordinator);
    RegisterHook<View::IApplication>(L"Application", &ParentalControlExcludes::OnApplication);
    RegisterHook<View::IWebProtectionAddExceptionUrl>(L"WebProtectionAddExceptionUrl",
                                                      &ParentalControlExcludes::OnAddExceptionUrl);
    RegisterHook<View::IMessageBox>(L"MessageBox", &ParentalControlExcludes::OnMessageBox);
}

void ParentalControlExcludes::OnAddExceptionUrl(const boost::shared_ptr<View::IWebProtectionAddExceptionUrl>& view) {
    addExceptionUrl_ = view;
    if (view) add_ = view->ConnectAddUrlClicked(Guard([this] { AddUrl(); }));
}

void ParentalControlExcludes::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view) {
    messageBox_ = view;
    if (view)
        confirmation_ = view->ConnectLeftButton(
            Guard(ToldAction(CORVANE_PAGE_FUNCTION("Confirmed"),
                             [this](ParentalControlExcludesActionType::Enum type) { Confirmed(type); })));
}

void ParentalControlExcludes::AttachEvents(const boost::shared_ptr<View::IParentalControlExcludes>& view) {
    subscriptions_.clear();
    Keep(view->ConnectBackClicked(
        Guard([this] { ShowSectionPage(&View::IWebProtectionCoordinator::ShowManageParentalControl); })));
    Keep(view->ConnectWebProtectionClicked(
        Guard([this] { ShowSectionPage(&View::IWebProtectionCoordinator::ShowWebProtection); })));
    Keep(view->ConnectParentalControlSettingsClicked(
        Guard([this] { ShowSectionPage(&View::IWebProtectionCoordinator::ShowParentalControlAdvancedSettings); })));
    Keep(view->ConnectManageParentalControlClicked(
        Guard([this] { ShowSectionPage(&View::IWebProtectionCoordinator::ShowManageParentalControl); })));
    Keep(view->ConnectAddUrlClicked(Guard([this] { StartAdd(); })));
    // The addresses parental control lets through are every user's: changing them is an administrator's.
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] {
        if (const boost::shared_ptr<View::IParentalControlExcludes> page = GetView())
            page->SetControlRefusal(L"parental-control-excludes-add-url,parental-control-excludes-remove-url",
                                    RefusalOf<CorvaneServiceKernel::IRpcWebProtection::Method::AddExcludeUrls>(
                                        "change the addresses parental control lets through"));
    })));
    Keep(view->ConnectRemoveUrlClicked(Guard([this] { AskRemove(); })));
    // Without a connection the list is empty; a count or rows that cannot be had leave it empty too.
    Keep(view->ConnectCountRequested(
        Guard(Contained(CORVANE_PAGE_FUNCTION("CountRequested"), [this](std::uint64_t* count) {
            const boost::shared_ptr<View::IParentalControlExcludes> page = GetView();
            const auto client = ParentalControlExcludesClient();
            if (!page || !client) return;
            const std::wstring presetId = page->PresetId();
            if (presetId.empty()) return LogEmptyPreset(CORVANE_PAGE_FUNCTION("CountRequested"));
            *count = client->ExcludeUrlsCount(presetId);
        }))));
    Keep(view->ConnectRowsRequested(Guard(Contained(
        CORVANE_PAGE_FUNCTION("RowsRequested"),
        [this](std::uint64_t offset, std::uint64_t count, std::vector<CorvaneParentalControl::ExcludeUrl>* records) {
            const boost::shared_ptr<View::IParentalControlExcludes> page = GetView();
            const auto client = ParentalControlExcludesClient();
            if (!page || !client) return;
            const std::wstring presetId = page->PresetId();
            if (presetId.empty()) return LogEmptyPreset(CORVANE_PAGE_FUNCTION("RowsRequested"));
            client->QueryExcludeUrls(presetId, offset, count, *records);
        }))));

    const auto callBack = CorvaneCommon::WebProtectionServer::Instance()->CallBack();
    if (!callBack) return;
    // Only the shown preset's changes reach the page.
    Keep(callBack->ConnectExcludeUrlsAdded(
        Guard([this](const std::wstring& presetId, const std::vector<CorvaneParentalControl::ExcludeUrl>&) {
            const boost::shared_ptr<View::IParentalControlExcludes> page = GetView();
            if (page && presetId == page->PresetId()) page->RefreshTable();
        })));
    Keep(callBack->ConnectExcludeUrlsDeleted(
        Guard([this](const std::wstring& presetId, const std::vector<std::uint64_t>& ids) {
            const boost::shared_ptr<View::IParentalControlExcludes> page = GetView();
            if (!page || presetId != page->PresetId()) return;
            page->DeleteUrls(ids);
            page->RefreshTable();
        })));
}

void ParentalControlExcludes::ShowSectionPage(void (View::IWebProtectionCoordinator::*show)()) {
    if (const boost::shared_ptr<View::IWebProtectionCoordinator> section = coordinator_.lock()) ((*section).*show)();
}

void ParentalControlExcludes::StartAdd() {
    const boost::shared_ptr<View::IWebProtectionAddExceptionUrl> box = addExceptionUrl_.lock();
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    if (!box || !window) return;
    box->Reset();
    window->ShowWebProtectionAddExceptionUrl();
}

bool ParentalControlExcludes::WellFormed(const std::wstring& text) {
    const std::wstring trimmed = boost::algorithm::trim_copy(text, std::locale());
    try {
        const boost::wregex expression(UrlPattern);
        return boost::regex_match(trimmed, expression);
    } catch (const std::runtime_error&) {
        // The expression's own limit on the work one match may take: no answer, so no address.
        return false;
    }
}

void ParentalControlExcludes::AddUrl() {
    const boost::shared_ptr<View::IParentalControlExcludes> page = GetView();
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    const boost::shared_ptr<View::IWebProtectionAddExceptionUrl> box = addExceptionUrl_.lock();
    if (!page || !window || !box || !ParentalControlExcludesClient()) return;
    // Tested without its blanks, asked about and sent with them.
    const std::wstring url = box->GetUrl();
    using AddressesBound =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcWebProtection::Method::AddExcludeUrls, 2>;
    if (!FitsBytes(url, AddressesBound::Item::bytes))
        return box->ShowError(TooLongText(Translate("The address"), AddressesBound::Item::bytes));
    if (!WellFormed(url)) return box->ShowError(Translate("Invalid URL format!"));
    const std::wstring presetId = page->PresetId();
    ContainProtectedChange(CORVANE_PAGE_FUNCTION("AddUrl"), [&] {
        const auto client = ParentalControlExcludesClient();
        if (!client) return;
        if (client->ExcludeUrlExsists(presetId, url))
            return box->ShowError(Translate("Such exception url already exists"));
        try {
            client->AddExcludeUrls(presetId, std::vector<std::wstring>{url});
        } catch (const std::exception& failure) {
            // An excluded address is an administrator's: the dialog makes way for the refusal.
            if (IsAccessDenied(failure)) window->HideWebProtectionAddExceptionUrl();
            throw;
        }
        // The list is drawn again when the service reports the addition.
        window->HideWebProtectionAddExceptionUrl();
    });
}

void ParentalControlExcludes::AskRemove() {
    AskMessageBox(messageBox_, application_, ParentalControlExcludesActionType::RemoveParentalControlExcludeUrls,
                  Translate("Confirm Deletion"),
                  Translate("Are you sure you want to remove the selected URL(s)? This cannot be undone."));
}

void ParentalControlExcludes::Confirmed(ParentalControlExcludesActionType::Enum type) {
    if (type != ParentalControlExcludesActionType::RemoveParentalControlExcludeUrls) return;
    const auto callBack = CorvaneCommon::WebProtectionServer::Instance()->CallBack();
    AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this] { RemoveSelected(); }));
}

void ParentalControlExcludes::RemoveSelected() {
    const boost::shared_ptr<View::IParentalControlExcludes> page = GetView();
    if (!page || !ParentalControlExcludesClient()) return;
    std::vector<std::uint64_t> ids;
    page->GetSelectedUrls(ids);
    const std::wstring presetId = page->PresetId();
    // The rows go when the service reports the removal.
    ContainProtectedChange(CORVANE_PAGE_FUNCTION("RemoveSelected"), [&] {
        if (const auto client = ParentalControlExcludesClient()) client->DeleteExcludeUrls(presetId, ids);
    });
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
