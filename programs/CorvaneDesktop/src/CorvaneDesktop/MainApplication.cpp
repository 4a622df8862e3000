// The parts of the program's start that need the page model and the service connections.

#include "CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneCommon/LoadLocale.h"
#include "CorvaneDesktop/Connections.h"
#include "CorvaneDesktop/LanguageTable.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "Localization/IParameters.h"
#include "Logger/Log.h"
#include "Logger/ProgramLogger.h"
#include "MarkupFrame/GuiLoopAction.h"
#include "MarkupFrame/MarkupFrameFactory.h"
#include "ProcessHelper/Process.h"
#include "RCF/Exception.h"
#include "StorageCommon/IStorage.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/Computer.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace CorvaneDesktop {

// Run passes this to SessionLock::TryAcquire. Programs exclude each other only while they use the
// same text, so a changed one could run beside an unchanged one.
const char* const SingleInstanceLockName = "{C2954B41-03CE-4DCC-9D6C-D42758563B77}";

namespace {

// Types of the entry points that are looked up by name in the loaded libraries. The compiler can't
// compare them with the libraries' own signatures, so both sides have to change together.
typedef boost::intrusive_ptr<StorageCommon::IStorage>(GetStorageFunction)(const std::wstring& name);
typedef boost::intrusive_ptr<Localization::IParameters>(CreateParametersFunction)();
typedef boost::intrusive_ptr<Localization::IDirector>(CreateDirectorFunction)(
    boost::intrusive_ptr<Localization::IParameters> parameters);

// One set serves both the mask in Run and the signalfd in TerminationWatch: a signal meant for a
// signalfd has to be blocked as well, or its default action ends the process.
sigset_t TerminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

// SIGTERM and SIGINT close the main window through the loop, so the program ends by its usual way out. The
// signals are blocked in every thread (Run blocks them before any thread starts) and read from a signalfd here.
//
// Threads: one thread, started by the constructor and joined by the destructor (woken by an eventfd); it only
// posts to the loop it was handed.
class TerminationWatch {
  public:
    // Both descriptors are made before the thread starts, since the thread uses them at once. Its
    // lambda holds the loop and the window strongly until the thread has ended.
    TerminationWatch(boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop, boost::shared_ptr<View::IApplication> window)
        : stop_(::eventfd(0, EFD_CLOEXEC)) {
        const sigset_t signals = TerminationSignals();
        signals_ = ::signalfd(-1, &signals, SFD_CLOEXEC);
        thread_ = std::thread([this, loop, window] {
            pollfd fds[2] = {{signals_, POLLIN, 0}, {stop_, POLLIN, 0}};
            while (::poll(fds, 2, -1) >= 0 || errno == EINTR) {
                // The stop descriptor is looked at first, so when both are ready the thread ends
                // without posting another close.
                if (fds[1].revents) return;
                if (!fds[0].revents) continue;
                signalfd_siginfo information{};
                if (::read(signals_, &information, sizeof information) != sizeof information) continue;
                // The posted action holds the window weakly, so an action waiting in the queue
                // doesn't keep it alive. If the window is gone by then, the loop is told to quit
                // instead, and the signal still ends the program.
                const boost::weak_ptr<View::IApplication> weak = window;
                MarkupFrame::Detail::PostToGuiLoop(loop, [weak, loop] {
                    if (const boost::shared_ptr<View::IApplication> shown = weak.lock())
                        shown->Close();
                    else
                        loop->Quit();
                });
            }
        });
    }
    ~TerminationWatch() {
        // An eventfd takes an eight-byte number; adding 1 makes it readable, which wakes the poll.
        // The descriptors are closed after the join, when the thread no longer uses them.
        const std::uint64_t one = 1;
        (void)!::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(signals_);
        ::close(stop_);
    }

  private:
    int stop_;
    int signals_ = -1;
    std::thread thread_;
};

}  // namespace

int Main::Run() {
    // A new thread inherits its creator's mask, so this goes before the logger and whatever else
    // may start threads. A single thread with the signals unblocked would be enough for SIGTERM to
    // end the process directly.
    const sigset_t signals = TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const boost::shared_ptr<Logger::ILogger> logger = Logger::CreateProgramLogger(Component);
    LogVersionAndCommandLine();
    const std::wstring user = SystemHelper::Computer::UserName();
    if (user.empty()) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::Run", Logger::LevelError, L"Empty user name");
        return 1;
    }
    CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::Run", Logger::LevelInfo, L"User name: " << user);
    // The user name "guest" gives "guestCorvaneDesktop.exe".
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
    // A null lock means that another instance holds it, which is a normal end, unlike the
    // exception above.
    if (!singleInstance_) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Main::Run", Logger::LevelInfo, L"Desktop already started");
        RestoreApplication(restoreText);
        return 0;
    }
    // Reached only with the lock held, so a second instance leaves without starting the tray.
    StartTray();
    return StartApplication(logger) ? 0 : 1;
}

void Main::StartTray() {
    try {
        // Built from the executable's own folder, so the working directory the program was started
        // in doesn't matter.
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
    // Set just before the loop runs, so an exception that comes out of the loop is logged but
    // still returns true, and Run then gives exit code 0.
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

        // The cast above gives null for a page of another type. The loop runs even then, and a
        // termination signal ends it through Quit.
        if (top) top->Show();
        boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop = registry->Factory()->GetGuiLoop();
        {
            // The inner scope joins the watch's thread, which drops that thread's references to
            // the window and the loop before top is released below.
            const TerminationWatch watch(loop, top);
            loopRan = true;
            loop->Run();
        }
        top.reset();
        storage.reset();
    } catch (const RCF::RemoteException& e) {
        // This handler stands before the one for RCF::Exception, the base class, which would
        // otherwise take remote errors too.
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             L"RCF::RemoteException:" << StringHelper::ToWide(e.getErrorString()));
    } catch (const RCF::Exception& e) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
    } catch (const boost::exception&) {
        // Tested before std::exception, so an error that is both kinds is logged with the fuller
        // diagnostic text.
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(e.what()));
    }
    return loopRan;
}

void Main::LoadLocalization(const boost::shared_ptr<Logger::ILogger>& logger,
                            const boost::intrusive_ptr<StorageCommon::IStorage>& skin) {
    // Kept in a member and not in a local, since the director made below runs this library's code
    // until Shutdown releases it.
    localizationLibrary_ = boost::make_shared<DllHelper::Dll>("Localization.dll");
    const DllHelper::Detail::DllFunction<CreateParametersFunction> createParameters(localizationLibrary_,
                                                                                    "CreateParameters");
    const DllHelper::Detail::DllFunction<CreateDirectorFunction> createDirector(localizationLibrary_, "CreateDirector");
    const boost::intrusive_ptr<Localization::IParameters> parameters = createParameters();
    parameters->SetLogger(logger);
    parameters->SetStorage(skin);
    parameters->SetComponentName("CorvaneDesktop");
    parameters->SetDatabasePath(LanguageDatabasePath());
    director_ = createDirector(parameters);
    LoadLanguages();
}

// Needs director_ to be set, which LoadLocalization does just before the call.
void Main::LoadLanguages() {
    director_->SetLanguages(LanguageTable());
    director_->SetCurrentLocale(CorvaneCommon::LocalizationOptions::LoadLocale());
}

// The director's own clean-up is code in the library, so with the order reversed it could run
// after the unload.
void Main::Shutdown() {
    director_.reset();
    localizationLibrary_.reset();
}

void Main::RestoreApplication(const std::wstring& text) {
    Presenter::ContainRemoteFailure("CorvaneDesktop::Main::RestoreApplication", [&] {
        // In a second instance StartApplication is never reached, so this use of Instance is what
        // makes the connection.
        const boost::shared_ptr<CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcApplication>> client =
            CorvaneCommon::ApplicationServer::Instance()->Client();
        if (client) client->Restore(std::wstring(text));
    });
}

}  // namespace CorvaneDesktop
