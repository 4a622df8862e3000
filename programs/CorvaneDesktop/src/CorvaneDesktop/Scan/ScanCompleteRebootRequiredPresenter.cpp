#include "CorvaneDesktop/Scan/ScanCompleteRebootRequiredPresenter.h"

#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "PlatformHelpers/SystemHelper/Computer.h"
#include "StringHelper/StringHelper.h"

#include <exception>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanCompleteRebootRequiredPresenterRegistered =
    (ScanCompleteRebootRequired::RegisterWithApplication(L"ScanCompleteRebootRequired"), true);

}  // namespace

void ScanCompleteRebootRequired::AttachEvents(const boost::shared_ptr<View::IScanCompleteRebootRequired>& view) {
    view->ConnectRebootLater(Guard([this] { HideLightBox(&View::IApplication::HideScanCompleteRebootRequired); }));
    view->ConnectRebootNow(Guard([this] { RebootNow(); }));
}

void ScanCompleteRebootRequired::RebootNow() {
    // The handler's name as the log has always shown it: a slot inside AttachEvents.
    const char* const function = "CorvaneDesktop::Presenter::ScanCompleteRebootRequired::AttachEvents::<lambda_2>";
    try {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelDebug, L"Rebooting");
        SystemHelper::Computer::Reboot();
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
        HideLightBox(&View::IApplication::HideScanCompleteRebootRequired);
        // The user asked for the restart: one that did not happen is told, the box having made way.
        TellFailure(Translate("The computer was not restarted. Restart it yourself to finish the clean."));
        return;
    }
    HideLightBox(&View::IApplication::HideScanCompleteRebootRequired);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
