/*
 * Keeps one page in step with the definitions updater in two ways: the updater's events push each
 * change, and Refresh pulls the present state after a server start or a language change. Both ways
 * end in the same Checking, Downloading and Applying steps, so the page reads alike whichever way
 * was taken. AttachEvents does the wiring for a view, while the user's clicks go out through Close
 * and Retry.
 */
#include "CorvaneDesktop/Home/NoDefinitionsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/format.hpp>

#include <exception>
#include <iomanip>
#include <sstream>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// The comma expression runs both registrations during static initialisation and then yields true;
// the constant exists for that side effect. The hook on the Application page fills application_,
// without which Close does nothing.
const bool NoDefinitionsPresenterRegistered =
    (NoDefinitions::Register(L"NoDefinitions"),
     NoDefinitions::RegisterHook<View::IApplication>(L"Application", &NoDefinitions::OnApplication), true);

// The updater's states as it reports them.
enum UpdaterState : std::int32_t { UpdaterDownloading = 0, UpdaterApplying = 1, UpdaterChecking = 2 };

}  // namespace

// Clearing the list first drops the connections of an earlier view, since a scoped_connection
// disconnects when destroyed; a second attach therefore doesn't run the handlers twice.
void NoDefinitions::AttachEvents(const boost::shared_ptr<View::INoDefinitions>& view) {
    subscriptions_.clear();
    subscriptions_.emplace_back(view->OnCloseClicked(Guard([this] { Close(); })));
    subscriptions_.emplace_back(view->OnRetryClicked(
        Guard([this] { ContainUserAction("CorvaneDesktop::Presenter::NoDefinitions::Retry", [this] { Retry(); }); })));
    // Without a callback object the five updater events stay unconnected, while the buttons and
    // the server start are still wired.
    if (const auto callBack = CorvaneCommon::DefinitionsUpdaterServer::Instance()->CallBack()) {
        subscriptions_.emplace_back(callBack->ConnectStarted(
            OnView([this](View::INoDefinitions& page, CorvaneDefinitionsUpdater::Mode::Enum) { Checking(page); })));
        subscriptions_.emplace_back(callBack->ConnectDownloading(
            OnView([this](View::INoDefinitions& page, const CorvaneServiceKernel::DefinitionsUpdaterProgress& p) {
                Downloading(page, p);
            })));
        subscriptions_.emplace_back(
            callBack->ConnectApplying(OnView([this](View::INoDefinitions& page) { Applying(page); })));
        subscriptions_.emplace_back(callBack->ConnectFailed(
            OnView([](View::INoDefinitions& page) { page.SetState(View::INoDefinitions::Error); })));
        subscriptions_.emplace_back(callBack->ConnectDone(
            OnView([](View::INoDefinitions& page) { page.SetState(View::INoDefinitions::Success); })));
    }
    // A language change needs a refresh because the page's text was translated when it was set and
    // stays in the old language until it is set again.
    const auto refresh = Guard(
        [this] { ContainRemoteFailure("CorvaneDesktop::Presenter::NoDefinitions::Refresh", [this] { Refresh(); }); });
    subscriptions_.emplace_back(CorvaneCommon::ApplicationServer::Instance()->OnStarted(refresh));
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        subscriptions_.emplace_back(director->Signals()->ConnectLocaleChanged(
            [refresh](const boost::intrusive_ptr<Localization::ILocale>&) { refresh(); }));
}

void NoDefinitions::Close() {
    if (const boost::shared_ptr<View::IApplication> application = application_.lock()) application->HideNoDefinitions();
}

// Sends the request and leaves the page alone; the page moves on when the updater's started event
// calls Checking.
void NoDefinitions::Retry() {
    if (const auto client = CorvaneCommon::DefinitionsUpdaterServer::Instance()->Client()) client->Start();
}

// With no client the state stays UpdaterChecking. A state of 1 goes to Applying; a value outside
// the three known ones leaves the page as it was.
void NoDefinitions::Refresh() {
    const boost::shared_ptr<View::INoDefinitions> view = GetView();
    if (!view) return;
    std::int32_t state = UpdaterChecking;
    if (const auto client = CorvaneCommon::DefinitionsUpdaterServer::Instance()->Client())
        state = static_cast<std::int32_t>(client->State());
    switch (state) {
        case UpdaterChecking:
            Checking(*view);
            break;
        case UpdaterDownloading: {
            CorvaneServiceKernel::DefinitionsUpdaterProgress progress;
            if (const auto client = CorvaneCommon::DefinitionsUpdaterServer::Instance()->Client())
                client->Progress(progress);
            Downloading(*view, progress);
            break;
        }
        case UpdaterApplying:
            Applying(*view);
            break;
        default:
            break;
    }
}

// Brings the InProgress section back after Error or Success, for example when a retry starts.
void NoDefinitions::Checking(View::INoDefinitions& view) {
    view.SetState(View::INoDefinitions::InProgress);
    view.SetProgress(0);
    view.SetText(Translate("Checking for update..."));
}

void NoDefinitions::Applying(View::INoDefinitions& view) {
    view.SetProgress(100);
    view.SetText(Translate("Applying definitions..."));
}

std::wstring NoDefinitions::Megabytes(std::uint64_t bytes) {
    // Single precision on purpose: 5,000 bytes give 0.00, as the line has always shown them.
    const float megabytes = static_cast<float>(bytes) / 1000000.0f;
    std::wostringstream text;
    // The nearest float to 0.005 lies just below it, hence 0.00 and not 0.01; 12,345,678 bytes
    // give 12.35.
    text << std::fixed << std::setprecision(2) << static_cast<double>(megabytes);
    return text.str();
}

void NoDefinitions::Downloading(View::INoDefinitions& view,
                                const CorvaneServiceKernel::DefinitionsUpdaterProgress& progress) {
    view.SetProgress(progress.Position);
    const std::wstring downloaded = Megabytes(progress.Downloaded);
    const std::wstring total = Megabytes(progress.Total);
    std::wstring text;
    if (progress.Total == 0) {
        text = Translate("Initializing...");
    } else {
        text = Translate("Downloading file: %1% (%2% MB of %3% MB)");
        try {
            // The text is assigned only once formatting has succeeded, so a throw leaves the
            // pattern in it. For data.bin at 1,500,000 of 3,000,000 bytes the English pattern
            // gives "Downloading file: data.bin (1.50 MB of 3.00 MB)".
            text = (boost::wformat(text) % progress.FileName % downloaded % total).str();
        } catch (const std::exception& e) {
            // A catalogue whose placeholders do not match: the pattern is shown as it is.
            CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::NoDefinitions::Downloading", Logger::LevelError,
                                 StringHelper::ToWide(e.what()));
        }
    }
    view.SetText(text);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
