#include "CorvaneDesktop/Scan/ScanComputerDefinitionsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Localization/ISignals.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <boost/format.hpp>

#include <iomanip>
#include <sstream>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanComputerDefinitionsPresenterRegistered = (ScanComputerDefinitions::Register(), true);

// Decimal megabytes with two digits after the point: 1,234,567 bytes give 1.23.
std::wstring Megabytes(std::uint64_t bytes) {
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(2) << static_cast<float>(bytes) / 1000000.0f;
    return text.str();
}

const wchar_t* StateText(CorvaneDefinitionsUpdater::State::Enum state) {
    switch (state) {
        case CorvaneDefinitionsUpdater::State::Downloading:
            return L"Downloading";
        case CorvaneDefinitionsUpdater::State::Applying:
            return L"Applying";
        case CorvaneDefinitionsUpdater::State::Checking:
            return L"Free";
    }
    return L"";
}

}  // namespace

void ScanComputerDefinitions::Register() {
    Presenter::Register(L"ScanComputerDefinitions");
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &ScanComputerDefinitions::OnScanCoordinator);
}

void ScanComputerDefinitions::AttachEvents(const boost::shared_ptr<View::IScanComputerDefinitions>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    // A handler whose remote call fails logs it under its name and leaves the page as it was.
    const auto contained = [this](const char* function, auto handler) {
        return Guard([function, handler](auto&&... arguments) {
            ContainRemoteFailure(function, [&] { handler(arguments...); });
        });
    };
    const char* const refresh = "CorvaneDesktop::Presenter::ScanComputerDefinitions::Refresh";
    const char* const databaseInfo = "CorvaneDesktop::Presenter::ScanComputerDefinitions::UpdateDatabaseInfo";
    // The switch and the interval: a click or a choice asks for that setting, a refusal or a failure is told and the
    // service's value shown again, and the scheduler's report shows what it holds.
    decltype(settings_)::Page page;
    page.started = [](decltype(settings_)::Stub& client) { return client.Initialized(); };
    settings_.Attach(view, subscriptions_, {}, std::move(page));

    keep(view->ScanComputerClick(
        contained("CorvaneDesktop::Presenter::ScanComputerDefinitions::ShowScanPage", [this] { ShowScanPage(); })));
    keep(view->BackClick(
        contained("CorvaneDesktop::Presenter::ScanComputerDefinitions::ShowScanPage", [this] { ShowScanPage(); })));
    keep(view->CheckForUpdatesClick(Guard([this] { CheckForUpdates(); })));
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(contained(refresh, [this] { Refresh(); })));
    if (const auto callBack = CorvaneCommon::DefinitionsUpdaterServer::Instance()->CallBack()) {
        // What a run applied is that run's: a run that applied and then failed or was stopped (the service's own
        // run at its start among them) leaves nothing for the next one, which may find nothing new.
        keep(callBack->ConnectStarted(Guard([this](CorvaneDefinitionsUpdater::Mode::Enum) {
            applied_ = false;
            ShowChecking();
        })));
        keep(callBack->ConnectStopped(Guard([this] {
            applied_ = false;
            Ended(Translate("The definitions update was stopped"));
        })));
        keep(callBack->ConnectNoUpdate(Guard([this] { Ended(Translate("Your definitions are up to date")); })));
        keep(callBack->ConnectBusy(Guard([this] { Ended(Translate("A definitions update is already running")); })));
        keep(callBack->ConnectDownloading(Guard(
            [this](const CorvaneServiceKernel::DefinitionsUpdaterProgress& progress) { Downloading(progress); })));
        keep(callBack->ConnectApplying(Guard([this] {
            applied_ = true;
            ShowApplying();
        })));
        keep(callBack->ConnectFailed(Guard([this] {
            applied_ = false;
            Ended(Translate("The definitions update failed. Check the connection to the internet and try again."));
        })));
        keep(callBack->ConnectDone(Guard([this, databaseInfo] {
            // The updater ends every run it finished with Done, also one that found nothing new: only a run that
            // applied new definitions updated them.
            Ended(Translate(applied_ ? "The definitions were updated" : "Your definitions are up to date"));
            applied_ = false;
            ContainRemoteFailure(databaseInfo, [this] { UpdateDatabaseInfo(); });
        })));
    }
    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack())
        keep(callBack->ConnectInitialized(contained(databaseInfo, [this](bool) { UpdateDatabaseInfo(); })));
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        keep(director->Signals()->ConnectLocaleChanged(
            contained(refresh, [this](const boost::intrusive_ptr<Localization::ILocale>&) { Refresh(); })));
}

void ScanComputerDefinitions::CheckForUpdates() {
    const boost::shared_ptr<View::IScanComputerDefinitions> view = GetView();
    if (!view) return;
    // The progress shows at once, before the updater's first event, and the last result goes.
    view->ResultText(std::wstring());
    ShowChecking();
    std::wstring reason;
    bool started = false;
    try {
        if (const auto client = CorvaneCommon::DefinitionsUpdaterServer::Instance()->Client()) {
            client->Start();
            started = true;
        }
    } catch (const RCF::Exception& failure) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::ScanComputerDefinitions::CheckForUpdates",
                             Logger::LevelError, L"RCF::Exception:" << StringHelper::ToWide(failure.getErrorString()));
        reason = StringHelper::ToWide(failure.getErrorString());
    }
    if (started) return;
    const std::wstring text = Translate("The definitions update could not be started.");
    Ended(reason.empty() ? text : text + L" " + reason);
}

void ScanComputerDefinitions::Ended(const std::wstring& result) {
    const boost::shared_ptr<View::IScanComputerDefinitions> view = GetView();
    if (!view) return;
    view->ProgressVisible(false);
    view->ResultText(result);
}

void ScanComputerDefinitions::ProgressVisible(bool visible) {
    if (const boost::shared_ptr<View::IScanComputerDefinitions> view = GetView()) view->ProgressVisible(visible);
}

void ScanComputerDefinitions::Refresh() {
    UpdateAutomaticUpdate();
    UpdateState();
    UpdateDatabaseInfo();
}

void ScanComputerDefinitions::UpdateAutomaticUpdate() { settings_.Refresh(); }

void ScanComputerDefinitions::UpdateState() {
    const boost::shared_ptr<View::IScanComputerDefinitions> view = GetView();
    if (!view) return;
    auto state = CorvaneDefinitionsUpdater::State::Checking;
    if (const auto client = CorvaneCommon::DefinitionsUpdaterServer::Instance()->Client()) {
        state = client->State();
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::ScanComputerDefinitions::UpdateState",
                             Logger::LevelDebug, L"State = " << StateText(state));
    }
    switch (state) {
        case CorvaneDefinitionsUpdater::State::Checking:
            view->ProgressVisible(false);
            break;
        case CorvaneDefinitionsUpdater::State::Downloading: {
            CorvaneServiceKernel::DefinitionsUpdaterProgress progress;
            if (const auto client = CorvaneCommon::DefinitionsUpdaterServer::Instance()->Client())
                client->Progress(progress);
            Downloading(progress);
            view->ProgressVisible(true);
            break;
        }
        case CorvaneDefinitionsUpdater::State::Applying:
            ShowApplying();
            view->ProgressVisible(true);
            break;
    }
}

void ScanComputerDefinitions::UpdateDatabaseInfo() {
    const boost::shared_ptr<View::IScanComputerDefinitions> view = GetView();
    if (!view) return;
    std::uint32_t signatures = 0;
    std::wstring release;
    if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client())
        client->DatabaseInfo(signatures, release);
    view->NumberOfSignatures(signatures == 0 ? Translate("N/A") : std::to_wstring(signatures));
    const std::wstring date = StringHelper::LocalTimeText(release);
    view->ReleaseDate(date.empty() ? Translate("N/A") : date);
}

void ScanComputerDefinitions::Downloading(const CorvaneServiceKernel::DefinitionsUpdaterProgress& progress) {
    const boost::shared_ptr<View::IScanComputerDefinitions> view = GetView();
    if (!view) return;
    view->ProgressVisible(true);
    view->ProgressValue(progress.Position);
    std::wstring text;
    if (progress.Total != 0) {
        const std::wstring pattern = Translate("Downloading file: %1% (%2% MB of %3% MB)");
        try {
            text = (boost::wformat(pattern) % progress.FileName % Megabytes(progress.Downloaded) %
                    Megabytes(progress.Total))
                       .str();
        } catch (const std::exception& error) {
            // A translation whose placeholders do not fit is shown as it is.
            CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::ScanComputerDefinitions::Downloading",
                                 Logger::LevelError, StringHelper::ToWide(error.what()));
            text = pattern;
        }
    } else {
        text = Translate("Initializing...");
    }
    view->ProgressText(text);
}

void ScanComputerDefinitions::ShowChecking() {
    applied_ = false;
    const boost::shared_ptr<View::IScanComputerDefinitions> view = GetView();
    if (!view) return;
    view->ResultText(std::wstring());
    view->ProgressVisible(true);
    view->ProgressValue(0.0);
    view->ProgressText(Translate("Checking for update..."));
}

// The blocks stay as they are: the page shows the progress only once the update is known to run.
void ScanComputerDefinitions::ShowApplying() {
    const boost::shared_ptr<View::IScanComputerDefinitions> view = GetView();
    if (!view) return;
    view->ProgressValue(100.0);
    view->ProgressText(Translate("Applying definitions..."));
}

void ScanComputerDefinitions::ShowScanPage() {
    const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock();
    if (!coordinator) return;
    if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client()) {
        switch (client->CurrentState()) {
            case CorvaneScanner::State::Scanning:
            case CorvaneScanner::State::ScanPaused:
                coordinator->ShowScanScanning();
                return;
            case CorvaneScanner::State::Cleaning:
            case CorvaneScanner::State::CleanPaused:
                coordinator->ShowScanCleaning();
                return;
            default:
                break;
        }
    }
    coordinator->ShowScanComputer();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
