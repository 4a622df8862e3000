#include "CorvaneTray/Start/Main.h"

#include "CorvaneClient/CorvaneCommon/DesktopLauncher.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/LanguageTable.h"
#include "CorvaneClient/CorvaneCommon/LoadLocale.h"
#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "CorvaneClient/CorvaneCommon/OldLocaleOptions.h"
#include "CorvaneClient/CorvaneCommon/ProgramStart.h"
#include "CorvaneClient/CorvaneCommon/RemoteCall.h"
#include "CorvaneClient/CorvaneCommon/SafeBrowsing.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/CorvaneCommon/TerminationWatch.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneShellExtension/Registration.h"
#include "CorvaneTray/Connections.h"
#include "CorvaneTray/Icon/ITray.h"
#include "CorvaneTray/Menu/IPopupMenu.h"
#include "CorvaneTray/Start/Pages.h"
#include "Logger/Log.h"
#include "PlatformHelpers/Logger/ProgramLogger.h"
#include "PlatformSessionBus/SessionBus.h"
#include "PlatformShell/Shell.h"
#include "RCF/Exception.h"
#include "StorageCommon/IStorage.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace CorvaneTray {

const wchar_t* const Component = L"CorvaneTray";
const char* const SingleInstanceLockName = "{4CBA297B-175A-4DA4-A3FE-B8776D3E3060}";
const wchar_t* const ToolTip = L"Corvane Antivirus";

namespace {

typedef boost::intrusive_ptr<StorageCommon::IStorage>(GetStorageFunction)(const std::wstring& name);

// Why no session bus can carry the icon, or empty when one answers. The icon lives only on the bus, so a tray
// without one (started by a program under test, or left after the session ended) has nothing to do.
std::string MissingSessionBus() {
    const std::optional<std::string> address = Platform::SessionBus::Address();
    if (!address) return "neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is set";
    try {
        const Platform::SessionBus probe(*address, std::chrono::seconds(5));
        return std::string();
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

int Main::Run() {
    const char* const function = "CorvaneTray::Main::Run";
    CorvaneCommon::TerminationWatch::BlockTerminationSignals();
    CorvaneCommon::SetLogComponent(Component);
    const boost::shared_ptr<Logger::ILogger> logger = Logger::CreateProgramLogger(Component);
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"version=" << CORVANE_VERSION_TEXT);
    try {
        singleInstance_ = SystemHelper::SessionLock::TryAcquire(SingleInstanceLockName);
    } catch (const std::exception& e) {
        // A runtime folder this user cannot trust (another user's, say) is refused: one line, and no crash.
        const std::string text = std::string("The tray cannot use its runtime folder: ") + e.what();
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(text));
        std::fprintf(stderr, "CorvaneTray: %s\n", text.c_str());
        return 1;
    }
    if (!singleInstance_) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"Tray already started");
        return 0;
    }
    const bool browserView = UseOwnBrowserView();
    const std::string missingBus = MissingSessionBus();
    // With its own browser view the tray is still of use without a bus: its pop-ups are drawn there.
    if (!missingBus.empty() && !browserView) {
        CORVANE_LOG_FUNCTION(
            Component, function, Logger::LevelInfo,
            L"No session bus to show the icon on, the tray ends: " << StringHelper::ToWide(missingBus));
        return 0;
    }
    return StartTray(logger) ? 0 : 1;
}

bool Main::BrowserViewOn() const {
    const char* value = std::getenv("CORVANE_TRAY_BROWSER_VIEW");
    return value && *value;
}

bool Main::UseOwnBrowserView() {
    // The page library reads its setting when the registry makes its factory, which happens once, after this.
    ::unsetenv("CORVANE_BROWSER_VIEW");
    if (!Instance()->BrowserViewOn()) return false;
    ::setenv("CORVANE_BROWSER_VIEW", std::getenv("CORVANE_TRAY_BROWSER_VIEW"), 1);
    return true;
}

bool Main::OpenBrowserView() {
    const char* const function = "CorvaneTray::Main::OpenBrowserView";
    try {
        const boost::filesystem::path folder = SystemHelper::SessionLock::Folder();
        const std::string pid = std::to_string(::getpid());
        std::ifstream addressFile((folder / ("browser-view-" + pid)).string());
        std::string address;
        if (!addressFile || !std::getline(addressFile, address) || address.rfind("http://", 0) != 0) return false;
        // Written under a new name, then renamed over the old one: the file is complete and 0600 from the start.
        const boost::filesystem::path launch = folder / ("browser-view-" + pid + ".html");
        const boost::filesystem::path temporary = folder / ("browser-view-" + pid + ".html.new");
        ::unlink(temporary.c_str());
        const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0) throw std::runtime_error("the launch file could not be written");
        std::string escaped;
        for (const char c : address)
            escaped += c == '"' ? std::string("%22") : c == '&' ? std::string("&amp;") : std::string(1, c);
        const std::string page =
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0; url=" +
            escaped + "\"><title>Corvane Antivirus</title></head><body></body></html>\n";
        const bool written = ::write(descriptor, page.data(), page.size()) == static_cast<ssize_t>(page.size());
        ::close(descriptor);
        if (!written || ::rename(temporary.c_str(), launch.c_str()) != 0) {
            ::unlink(temporary.c_str());
            throw std::runtime_error("the launch file could not be written");
        }
        const int opened = Platform::Shell::Current()->Open(launch.string());
        if (opened != 0) throw std::runtime_error(std::string("the shell did not open it: ") + std::strerror(opened));
        return true;
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(e.what()));
        return false;
    }
}

void Main::RefreshDesktop() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Main::RefreshDesktop", Logger::LevelInfo, L"refrash desktop.");
    Instance()->RelabelShellEntries(CorvaneCommon::LocalizationOptions::LoadLocale());
}

void Main::RelabelShellEntries(std::uint64_t localeId) {
    try {
        CorvaneShellExtension::RelabelUserEntries(localeId, CorvaneShellExtension::Installation::OfThisProgram());
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Main::RelabelShellEntries", Logger::LevelError,
                             L"Couldn't relabel the file managers' scan entries: " << StringHelper::ToWide(e.what()));
    }
}

void Main::ConnectServices() { Connections().Connect(); }

void Main::DisconnectServices() { Connections().Disconnect(); }

void Main::CreateConnections() {
    // Before any page: on Started the flag is written, on Connected the set remade and on Disconnected dropped,
    // before a presenter reacts.
    const boost::intrusive_ptr<CorvaneCommon::ApplicationServer> application =
        CorvaneCommon::ApplicationServer::Instance();
    safeBrowsingOnStart_ = application->OnStarted(&Main::ConfigureSafeBrowsing);
    application->OnConnected(&Main::ConnectServices);
    application->OnDisconnected(&Main::DisconnectServices);
    Connections().Create();
}

void Main::ConfigureSafeBrowsing() {
    const char* const function = "CorvaneTray::Main::ConfigureSafeBrowsing";
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"ConfigureSafeBrowsing");
    bool enabled = true;
    // A state the service did not give is not written: the flag keeps its last value.
    if (!CorvaneCommon::ContainRemoteFailure(function, [&] {
            if (const auto client = CorvaneCommon::WebProtectionServer::Instance()->Client())
                enabled = client->Enabled();
        }))
        return;
    CorvaneCommon::SafeBrowsing::Enable(enabled);
}

void Main::SetWebProtectionDepencies() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Main::SetWebProtectionDepencies", Logger::LevelInfo,
                         L"SetWebProtectionDependencies");
    if (const auto callBack = CorvaneCommon::WebProtectionServer::Instance()->CallBack())
        safeBrowsingOnEnabled_ =
            callBack->ConnectEnabled([](bool enabled) { CorvaneCommon::SafeBrowsing::Enable(enabled); });
}

bool Main::StartTray(const boost::shared_ptr<Logger::ILogger>& logger) {
    const char* const function = "CorvaneTray::Main::StartTray";
    bool loopRan = false;
    try {
        RefreshDesktop();
        storageLibrary_ = boost::make_shared<DllHelper::Dll>("Vaultrix.dll");
        const DllHelper::Detail::DllFunction<GetStorageFunction> getStorage(storageLibrary_, "GetStorage");
        boost::intrusive_ptr<StorageCommon::IStorage> storage = getStorage(L"CorvaneTrayDefaultSkin.dll");
        const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry =
            MarkupFrame::MarkupFrameFactory::Instance();
        registry->SetStorage(storage);
        registry->SetLogger(logger);

        CreateConnections();
        SetWebProtectionDepencies();
        const boost::intrusive_ptr<CorvaneCommon::ApplicationServer> application =
            CorvaneCommon::ApplicationServer::Instance();

        RegisterPages();
        std::vector<boost::shared_ptr<MarkupFrame::IClientFactoryObject>> pages;
        for (const std::wstring& name : PageOrder()) pages.push_back(registry->CreateTop(name));
        const boost::shared_ptr<View::ITray> tray = boost::dynamic_pointer_cast<View::ITray>(pages.at(0));
        const boost::shared_ptr<View::IPopupMenu> menu = boost::dynamic_pointer_cast<View::IPopupMenu>(pages.at(1));
        if (!tray || !menu) throw std::logic_error("the icon's or the menu's page is missing");

        LoadLocalization(logger, storage);
        InitLocales();

        menu->Create();
        CreateWindows(pages);
        tray->SetPopupMenu(menu);
        tray->Show();
        if (application->Client())
            tray->ShowActiveIcon();
        else
            tray->SetDisabledIcon();
        tray->SetToolTip(ToolTip);

        boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop = registry->Factory()->GetGuiLoop();
        {
            // The session's end (SIGTERM) or the user's interrupt ends the loop; so does the bus closing the icon's
            // connection (the page library's part).
            const CorvaneCommon::TerminationWatch watch(loop, [loop] { loop->Quit(); });
            loopRan = true;
            loop->Run();
        }
        parameters_.reset();
        while (!pages.empty()) pages.pop_back();
        storage.reset();
    } catch (...) {
        CorvaneCommon::LogStartFailure(function);
    }
    return loopRan;
}

void Main::LoadLocalization(const boost::shared_ptr<Logger::ILogger>& logger,
                            const boost::intrusive_ptr<StorageCommon::IStorage>& skin) {
    CorvaneCommon::LoadedLocalization loaded = CorvaneCommon::LoadLocalization(logger, skin, "CorvaneTray");
    director_.reset();
    localizationLibrary_ = loaded.library;
    parameters_ = loaded.parameters;
    director_ = loaded.director;
}

void Main::InitLocales() {
    try {
        if (director_) {
            director_->SetLanguages(CorvaneCommon::LanguageTable());
            director_->SetCurrentLocale(CorvaneCommon::LocalizationOptions::LoadLocale());
        }
        CorvaneCommon::OldLocaleOptions::RemoveLocale();
    } catch (const boost::exception&) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Main::InitLocales", Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

void Main::ShowMainApplication(const std::wstring& commandLine) {
    const char* const function = "CorvaneTray::Main::ShowMainApplication";
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                         L"show main application. command line=" << commandLine);
    try {
        CorvaneCommon::DesktopLauncher::Launch(commandLine);
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(e.what()));
    }
}

void Main::OpenMainApplication() { ShowMainApplication(std::wstring()); }

void Main::ShowPage(std::int32_t page) {
    CorvaneCommon::ContainRemoteFailure("CorvaneTray::Main::ShowPage", [page] {
        if (const auto client = CorvaneCommon::ApplicationServer::Instance()->Client())
            client->ShowPage(static_cast<CorvaneServiceKernel::Page::Enum>(page));
    });
}

void Main::ShowMainPage() {
    ShowMainApplication(std::wstring());
    ShowPage(CorvaneServiceKernel::Page::Home);
}

void Main::ShowScan() {
    ShowMainApplication(L"--show-scan");
    ShowPage(CorvaneServiceKernel::Page::Scan);
}

void Main::ShowRtpHistory() {
    ShowMainApplication(L"--show-rtp-history");
    ShowPage(CorvaneServiceKernel::Page::RealTimeProtectionHistory);
}

void Main::ShowMainApplicationPinCode() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Main::ShowMainApplicationPinCode", Logger::LevelInfo,
                         L"Pin code request");
    ShowMainApplication(L"--pin-code-request");
}

void Main::Shutdown() {
    safeBrowsingOnEnabled_.disconnect();
    safeBrowsingOnStart_.disconnect();
    parameters_.reset();
    director_.reset();
    localizationLibrary_.reset();
}

}  // namespace CorvaneTray
