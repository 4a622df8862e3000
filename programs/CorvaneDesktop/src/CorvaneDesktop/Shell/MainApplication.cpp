// The parts of the program's start that need the page model and the service connections.

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/LoadLocale.h"
#include "CorvaneClient/CorvaneCommon/ProgramStart.h"
#include "CorvaneClient/CorvaneCommon/TerminationWatch.h"
#include "CorvaneClient/MarkupFrame/GuiLoopAction.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/CommandLine.h"
#include "CorvaneDesktop/Connections.h"
#include "CorvaneDesktop/LanguageTable.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "Localization/IParameters.h"
#include "Logger/Log.h"
#include "PlatformHelpers/Logger/ProgramLogger.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "PlatformHelpers/SystemHelper/Computer.h"
#include "RCF/Exception.h"
#include "StorageCommon/IStorage.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

#include <cstdio>
#include <exception>
#include <string>

namespace CorvaneDesktop {

const char* const SingleInstanceLockName = "{C2954B41-03CE-4DCC-9D6C-D42758563B77}";

namespace {

typedef boost::intrusive_ptr<StorageCommon::IStorage>(GetStorageFunction)(const std::wstring& name);

}  // namespace

int Main::Run() {
    CorvaneCommon::TerminationWatch::BlockTerminationSignals();
    const boost::shared_ptr<Logger::ILogger> logger = Logger::CreateProgramLogger(Component);
    LogVersionAndCommandLine();
    const std::wstring user = SystemHelper::Computer::UserName();
    if (user.empty()) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::Run", Logger::LevelError, L"Empty user name");
        return 1;
    }
    CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::Run", Logger::LevelInfo, L"User name: " << user);
    const std::wstring restoreText = user + ExecutableName;
    try {
        singleInstance_ = SystemHelper::SessionLock::TryAcquire(SingleInstanceLockName);
    } catch (const std::exception& e) {
        // A runtime folder this user cannot trust (another user's, say) is refused: one line, and no crash.
        const std::string text = std::string("The desktop cannot use its runtime folder: ") + e.what();
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::Run", Logger::LevelError, StringHelper::ToWide(text));
        std::fprintf(stderr, "CorvaneDesktop: %s\n", text.c_str());
        return 1;
    }
    if (!singleInstance_) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::Run", Logger::LevelInfo, L"Desktop already started");
        // A scan the starting program was turned down for is told by the running desktop.
        RestoreApplication(CommandLine::RestoreText(restoreText, CommandLine().ScanNotStarted()));
        return 0;
    }
    StartTray();
    return StartApplication(logger) ? 0 : 1;
}

void Main::StartTray() {
    try {
        const boost::filesystem::path tray =
            ProcessHelper::Process::ExecutablePath().parent_path() / ProcessHelper::ProgramFileName("CorvaneTray.exe");
        ProcessHelper::Process::Spawn(tray, std::wstring(), false);
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::StartTray", Logger::LevelError,
                             StringHelper::ToWide(e.what()));
    }
}

bool Main::StartApplication(const boost::shared_ptr<Logger::ILogger>& logger) {
    const char* const function = "CorvaneDesktop::Main::StartApplication";
    bool loopRan = false;
    try {
        storageLibrary_ = boost::make_shared<DllHelper::Dll>("Vaultrix.dll");
        const DllHelper::Detail::DllFunction<GetStorageFunction> getStorage(storageLibrary_, "GetStorage");
        boost::intrusive_ptr<StorageCommon::IStorage> storage = getStorage(L"CorvaneDesktopDefaultSkin.dll");
        const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry =
            MarkupFrame::MarkupFrameFactory::Instance();
        registry->SetStorage(storage);
        registry->SetLogger(logger);

        // The first Instance makes the application connection, which connects and starts its worker.
        const boost::intrusive_ptr<CorvaneCommon::ApplicationServer> application =
            CorvaneCommon::ApplicationServer::Instance();
        application->OnConnected(&ConnectAll);
        application->OnDisconnected(&DisconnectAll);

        boost::shared_ptr<View::IApplication> top =
            boost::dynamic_pointer_cast<View::IApplication>(registry->CreateTop(L"Application"));
        CreateConnections();

        LoadLocalization(logger, storage);

        if (top) top->Show();
        boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop = registry->Factory()->GetGuiLoop();
        {
            // SIGTERM and SIGINT close the main window, so the program ends by its usual way out.
            const boost::weak_ptr<View::IApplication> weak = top;
            const CorvaneCommon::TerminationWatch watch(loop, [weak, loop] {
                if (const boost::shared_ptr<View::IApplication> shown = weak.lock())
                    shown->Close();
                else
                    loop->Quit();
            });
            loopRan = true;
            loop->Run();
        }
        top.reset();
        storage.reset();
    } catch (...) {
        CorvaneCommon::LogStartFailure(function);
    }
    return loopRan;
}

void Main::LoadLocalization(const boost::shared_ptr<Logger::ILogger>& logger,
                            const boost::intrusive_ptr<StorageCommon::IStorage>& skin) {
    CorvaneCommon::LoadedLocalization loaded = CorvaneCommon::LoadLocalization(logger, skin, "CorvaneDesktop");
    director_.reset();
    localizationLibrary_ = loaded.library;
    director_ = loaded.director;
    LoadLanguages();
}

void Main::LoadLanguages() {
    director_->SetLanguages(LanguageTable());
    director_->SetCurrentLocale(CorvaneCommon::LocalizationOptions::LoadLocale());
}

void Main::Shutdown() {
    director_.reset();
    localizationLibrary_.reset();
}

void Main::RestoreApplication(const std::wstring& text) {
    Presenter::ContainRemoteFailure("CorvaneDesktop::Main::RestoreApplication", [&] {
        const boost::shared_ptr<CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcApplication>> client =
            CorvaneCommon::ApplicationServer::Instance()->Client();
        if (client) client->Restore(std::wstring(text));
    });
}

}  // namespace CorvaneDesktop
