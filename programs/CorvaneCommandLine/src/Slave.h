#pragma once

#include "Console.h"
#include "CorvaneCommon/ScanType.h"

#include <boost/filesystem/path.hpp>

#include <chrono>

#include <string>
#include <vector>

// The commands that reach the service. Each opens its own connection, makes its calls, writes its result and
// ends; each answers whether its request reached the service: false only when "Corvane Service is not available"
// was written, so the program can tell a script that nothing was delivered. A service that has no module for the
// command makes it throw FeatureNotAvailable.
namespace CorvaneCommandLine::Slave {

// What became of a request that the service may turn down.
enum class Delivery {
    Delivered,
    // "Corvane Service is not available" was written.
    NotAvailable,
    // The service answered the request with an error, which was written.
    Refused,
    // The request was taken and what it started failed; why was written.
    Failed,
    // The scan it started did not run to its end, as was written: stopped, stopped for an administrator's or the
    // scheduled scan, ended early; or the service never said how it ended.
    Stopped,
    GaveWay,
    EndedEarly,
    EndNotHeard,
};

// Configures and starts one scan; writes nothing when the scan was started. A custom scan first switches the
// custom set's registry, process and cookie scanning off and replaces its path list; every scan is then started
// for the command line's own process. A start or a custom set-up the service turns down (its scanner is not idle or
// not running, or the scan or its list could not be stored) is answered with an error whose text is written after
// "The scan was not started: ". A start that waits its turn behind another user's scan writes "The scan waits its
// turn: " and the service's text and is Delivered: the scan starts by itself, unfollowed. A custom scan that this
// program hears is followed to its end, however long other users' scans hold the scanner meanwhile: Delivered only
// when it ran to its end; one that fails writes "The scan failed: " and the service's reason and gives Failed; one
// stopped, stopped for another scan or ended early writes so, with what it covered, and gives Stopped, GaveWay or
// EndedEarly; EndNotHeard when the service never said how it ended. The progress and results of the other scans
// belong to the desktop and the scan history.
Delivery Scan(Console& console, CorvaneCommon::ScanType::Enum scanType, const std::vector<std::wstring>& paths);

// Starts a definitions update; writes nothing.
bool UpdateDefinitions(Console& console);

// The signature count, the release date and the version of the loaded definitions, "N/A" for what is unknown.
bool DefinitionsInfo(Console& console);

// "Real Time Protection Enabled" or "Disabled", or why the component cannot tell.
bool RealTimeProtectionEnabled(Console& console);

// Asks the service to switch real-time protection on (its PIN lock may hold the change back); writes nothing
// unless the component is missing.
bool EnableRealTimeProtection(Console& console);

// The end time of the newest finished full scan, as the scan history keeps it, or "N/A".
bool LastFullScanTime(Console& console);

// "Product Info:", the program's version and the interface language the user chose. Needs no service.
void ProductInfo(Console& console);
// The name of the language Language.db names; "English" when it names none, or cannot be read (logged at 2000).
std::wstring Language();
// The data folder's Options/Language.db.
boost::filesystem::path LanguageDatabasePath();

// How updateapp finds the application updater and starts the web installer.
struct ApplicationUpdateSettings {
    // The folder CorvaneApplicationUpdater.dll is loaded from.
    boost::filesystem::path programFolder;
    // The pause between "Running web installer..." and its start.
    std::chrono::milliseconds pause{3000};

    // The program's own folder, and the pause $CORVANE_WEB_INSTALLER_PAUSE_MS gives in milliseconds (0 to
    // 60000; any other value leaves 3000).
    static ApplicationUpdateSettings Default();
};

// What a check for a new application version came to.
enum class NewVersion {
    // The module could not be loaded, failed, or could not reach the update services: nothing was written,
    // and why was logged at 4000.
    Failed,
    // "No update is available" was written.
    None,
    // "Update is available" and the components were written.
    Available,
};

// Loads the application updater from the folder, runs one check in this process and waits for it, writes
// what it found, and releases the module's objects and the library.
NewVersion NewVersionAvailable(Console& console, const boost::filesystem::path& programFolder);

// The check, then, when an update is available, the web installer of the installed updater product, started
// plainly and elevated when that fails, once it passed its checks. False only when the check could not run.
bool UpdateApplication(Console& console, const ApplicationUpdateSettings& settings);

// Checks the signatures of the suite's four programs in the command line's own folder and writes one line for
// each: "Valid" or "Invalid", and the signer's name or "Unknown". Needs no service.
void VerifyAuthenticity(Console& console);

// The definitions download addresses of every engine, on the build's definitions server. Needs no service.
void UpdateUrls(Console& console);

// The release time the service sends ("2016-07-21T10:00:00", the basic form "20160721T100000" too), as a date
// and time of the process's default locale in the machine's time zone; empty when the text is empty, has no
// time of day or cannot be read.
std::wstring ReleaseDateText(const std::wstring& releaseTime);

}  // namespace CorvaneCommandLine::Slave
