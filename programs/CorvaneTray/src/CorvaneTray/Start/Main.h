#pragma once

#include "CorvaneTray/IProgram.h"
#include "DllHelper/Dll.h"
#include "Localization/IDirector.h"
#include "Localization/IParameters.h"
#include "Logger/ILogger.h"
#include "PlatformHelpers/SystemHelper/SessionLock.h"
#include "SingletonHelper/Registry.h"

#include <boost/filesystem/path.hpp>
#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneTray {

// The name of the per-session single-instance lock.
extern const char* const SingleInstanceLockName;
// The icon's tooltip.
extern const wchar_t* const ToolTip;

// The tray program's start-up, a process singleton: it holds the storage and Localization libraries, the
// Localization director and the single-instance lock until exit, and opens the desktop program for the pages.
//
// Threads: everything runs on the main thread, which runs the user-interface loop; Run starts one signal thread
// for SIGTERM and SIGINT that only posts the loop's end, and joins it before it returns.
class Main : public SingletonHelper::RegistryItem<Main>, public IProgram {
  public:
    // The whole life of the program; returns its exit code: 0 for a normal end, for a second tray and for a tray
    // that finds no session bus to show its icon on; 1 for a start that failed before the loop ran.
    int Run();
    // Libraries, connections, pages, language, icon, then the loop until it ends. False when start-up failed
    // before the loop ran (logged).
    bool StartTray(const boost::shared_ptr<Logger::ILogger>& logger);
    // Asks the desktop session to refresh file-association icons: no shell of the session keeps such a cache that
    // a program could flush, so it writes its line and brings the file managers' scan entries the user registered
    // to the stored language.
    static void RefreshDesktop();
    // Rewrites the scan entries the user registered (those present, nothing new) with the label of that language;
    // a failure is logged at 4000.
    void RelabelShellEntries(std::uint64_t localeId) override;

    // The connection set's steps, subscribed to the application connection's signals before any page exists.
    static void ConnectServices();
    static void DisconnectServices();
    // Subscribes the start's own steps to the application connection (ConfigureSafeBrowsing to Started first,
    // then the set's two steps) and makes the connection set; the first use makes the application connection.
    void CreateConnections();

    // The browser-protection flag from the service's web protection (on when there is no client; a failed call is
    // logged and writes nothing); subscribed to Started.
    static void ConfigureSafeBrowsing();
    // The flag follows web protection's Enabled notification for the program's whole run.
    void SetWebProtectionDepencies();

    // Loads the Localization library and makes its director over the skin's catalogues. Throws what DllHelper
    // throws for a missing library or entry point.
    void LoadLocalization(const boost::shared_ptr<Logger::ILogger>& logger,
                          const boost::intrusive_ptr<StorageCommon::IStorage>& skin);
    // The shared language table, then the stored locale, to the director; then the old per-user database goes.
    // Failures are logged at 4000 and the start goes on.
    void InitLocales();
    boost::intrusive_ptr<Localization::IDirector> LocalizationDirector() const override { return director_; }
    // A director for the pages' tests, which start no program.
    void SetLocalizationDirectorForTesting(boost::intrusive_ptr<Localization::IDirector> director) {
        director_ = std::move(director);
    }

    // The desktop openers: the desktop program from this program's folder, without waiting, with the switch;
    // ShowMainPage, ShowScan and ShowRtpHistory then ask the service to show page 0, 1 or 2 (when connected).
    // A desktop that cannot be started is logged at 4000; the page request is still sent.
    void ShowMainApplication(const std::wstring& commandLine);
    void OpenMainApplication() override;
    void ShowMainPage() override;
    void ShowScan() override;
    void ShowRtpHistory() override;
    void ShowMainApplicationPinCode() override;

    // The tray's own browser view (CORVANE_TRAY_BROWSER_VIEW): the desktop's setting it inherited is dropped, and
    // the tray's becomes the page library's while the registry is made. True when the view is on.
    static bool UseOwnBrowserView();
    bool BrowserViewOn() const override;
    // Opens the browser view through a launch file (0600, in the runtime folder) that forwards to the view's
    // address with its token, so the token is never on a command line. False when the view is not running.
    bool OpenBrowserView() override;

    // Releases the director while its library is still loaded, then the library.
    void Shutdown() override;

  private:
    friend class SingletonHelper::RegistryItem<Main>;
    Main() = default;

    void ShowPage(std::int32_t page);

    boost::shared_ptr<DllHelper::Dll> storageLibrary_;
    boost::shared_ptr<DllHelper::Dll> localizationLibrary_;
    boost::intrusive_ptr<Localization::IParameters> parameters_;
    boost::intrusive_ptr<Localization::IDirector> director_;
    boost::shared_ptr<SystemHelper::SessionLock> singleInstance_;
    boost::signals2::scoped_connection safeBrowsingOnStart_;
    boost::signals2::scoped_connection safeBrowsingOnEnabled_;
};

}  // namespace CorvaneTray
