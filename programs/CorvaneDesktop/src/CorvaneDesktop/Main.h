#pragma once

#include "DllHelper/Dll.h"
#include "Localization/IDirector.h"
#include "Logger/ILogger.h"
#include "PlatformHelpers/SystemHelper/SessionLock.h"
#include "SingletonHelper/Registry.h"
#include "StorageCommon/IStorage.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace CorvaneDesktop {

// The component name of every log line of the desktop program, and the name of its log file.
extern const wchar_t* const Component;
// The program's file name as the suite names it; the user name followed by it is the restore text.
extern const wchar_t* const ExecutableName;

// The folder of the user's own program logs (Logger::LogFolder), which "Open the log folder" opens.
boost::filesystem::path LogFolderPath();

// The name of the per-session single-instance lock.
extern const char* const SingleInstanceLockName;

// The desktop program's start-up, a process singleton: it holds the storage and Localization libraries, the
// Localization director and the single-instance lock until exit.
//
// Threads: everything runs on the main thread, which runs the user-interface loop; Run starts one signal thread
// for SIGTERM and SIGINT that only posts the main window's Close to the loop, and joins it before it returns.
class Main : public SingletonHelper::RegistryItem<Main> {
  public:
    // The whole life of the program; returns its exit code: 0 for a normal end and for a second instance that
    // handed over, 1 for a start that failed (empty user name, a missing library or entry point, an error before
    // the loop ran).
    int Run();
    // Starts the tray program from this program's folder; a failure is logged and start-up goes on.
    static void StartTray();
    // Loads the libraries, makes the page tree and the connections, shows the window and runs the loop until it
    // ends. False when start-up failed before the loop ran (logged).
    bool StartApplication(const boost::shared_ptr<Logger::ILogger>& logger);
    // Loads the Localization library and makes its director over the skin's catalogues, then LoadLanguages.
    // Throws what DllHelper throws for a missing library or entry point.
    void LoadLocalization(const boost::shared_ptr<Logger::ILogger>& logger,
                          const boost::intrusive_ptr<StorageCommon::IStorage>& skin);
    // The language table, then the stored locale, to the director.
    void LoadLanguages();
    boost::intrusive_ptr<Localization::IDirector> LocalizationDirector() const { return director_; }

    // Releases the director while its library is still loaded, then the library.
    void Shutdown() override;

    // "Debug" 1000, "Info" 2000, "Warning" 3000, "Error" 4000, "Fatal" 5000, compared exactly; anything else 2000.
    static int LogLevelFromText(const std::string& text);
    // LogLevelFromText of CORVANE_LOG_LEVEL (unset is the empty text).
    static int LogLevelFromEnvironment();

    // The first lines of the log: the version at 2000, and at 1000 the program's command line.
    static void LogVersionAndCommandLine();

    // Asks the running desktop of this user to come back: IRpcApplication Restore with the text, when the
    // service is reachable; nothing is sent or logged when it is not. Remote-call errors are logged, not thrown.
    static void RestoreApplication(const std::wstring& text);

  private:
    friend class SingletonHelper::RegistryItem<Main>;
    Main() = default;

    boost::shared_ptr<DllHelper::Dll> storageLibrary_;
    boost::shared_ptr<DllHelper::Dll> localizationLibrary_;
    boost::intrusive_ptr<Localization::IDirector> director_;
    boost::shared_ptr<SystemHelper::SessionLock> singleInstance_;
};

}  // namespace CorvaneDesktop
