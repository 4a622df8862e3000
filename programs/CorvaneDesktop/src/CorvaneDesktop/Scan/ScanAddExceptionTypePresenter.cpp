#include "CorvaneDesktop/Scan/ScanAddExceptionTypePresenter.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/RiskyEntries.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "Logger/Log.h"

#include <optional>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanAddExceptionTypePresenterRegistered =
    (ScanAddExceptionType::RegisterWithApplication(L"ScanAddExceptionType"), true);

}  // namespace

void ScanAddExceptionType::AttachEvents(const boost::shared_ptr<View::IScanAddExceptionType>& view) {
    // A refusal or failure is told in front of the box, which stays open with what was typed.
    view->ConnectAdd(Guard(ToldChange(
        "CorvaneDesktop::Presenter::ScanAddExceptionType::OnAdd", [this] { Add(); }, RiskyEntries::AddRefusalText())));
    view->ConnectClose(Guard([this] { HideLightBox(&View::IApplication::HideScanAddExceptionType); }));
}

void ScanAddExceptionType::Add() {
    const boost::shared_ptr<View::IScanAddExceptionType> view = GetView();
    if (!view) return;
    // An extension the list could never match is refused here, with the reason, before the service hears of it.
    if (const std::wstring typed = view->Extension(); !typed.empty()) {
        if (const std::optional<const char*> refusal = RiskyEntries::ExtensionRefusal(typed)) {
            view->ShowError(Translate(*refusal));
            return;
        }
    }
    const auto client = CorvaneCommon::IgnoreListServer::Instance()->Client();
    if (!client) return;
    // An empty text is asked too: the service answers for it like for any other.
    if (client->IsExcludeExtensionExists(view->Extension())) {
        view->ShowError(Translate("This extension is already excluded"));
        return;
    }
    const std::wstring extension = view->Extension();
    if (extension.empty()) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::ScanAddExceptionType::AddExcludeExtension",
                             Logger::LevelError, L"Extension is empty");
    } else {
        view->EnableAdd(true);
        client->AddExcludeExtensions(std::vector<std::wstring>{extension});
    }
    HideLightBox(&View::IApplication::HideScanAddExceptionType);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
