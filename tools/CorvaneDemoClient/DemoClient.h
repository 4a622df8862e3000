#pragma once

#include "CorvaneServiceKernel/ScannerHistoryInfectedObject.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What the main job and the end-to-end test need of the service besides the command line: the definitions
// location an installer records, the custom scan's archive setting, and a way to wait for a scan's report and
// read its detections. Everything goes through the service's interfaces on the socket folder of the environment
// (CORVANE_RPC_DIR) and the data folder of the environment (CORVANE_COMMON_APPDATA); calls fail with
// RCF::Exception when the service cannot be reached.
namespace CorvaneDemoClient {

// The sample folder of the main job: clean files (texts and a zip archive of a text) and the EICAR test file,
// plain in two places and zipped in a third. The test file is put together at run time from two halves, so no
// file of the project is a sample a scanner would detect.
struct Samples {
    std::vector<boost::filesystem::path> planted;
    std::vector<boost::filesystem::path> clean;
};

// The sample folder's layout below `folder` (absolute paths), without writing anything.
Samples SampleLayout(const boost::filesystem::path& folder);
// Writes the sample folder (creating it) and returns its layout. Throws std::runtime_error when a file cannot be
// written.
Samples WriteSamples(const boost::filesystem::path& folder);

// Writes the signature database that detects the EICAR test file (its MD5 and size in "corvane-demo.hdb") into a
// definitions folder, creating it.
void WriteDefinitions(const boost::filesystem::path& definitionsFolder);

// Writes the EICAR test file, put together at run time, at that path (creating its folders). Throws
// std::runtime_error when it cannot be written.
void WriteEicar(const boost::filesystem::path& file);

// The name the engine gives a detection of the test file.
extern const wchar_t* const EicarThreatName;

// Records the definitions folder in use, as the installer does until the definitions updater writes it: table
// `location` of Options/DefinitionsUpdater.db, row 0 (the anti-malware component), index 0 for loc1, 1 loc2,
// 2 loc3. Creates the data folder tree with the service's modes when it is missing, as the install step does.
// Throws sqlitepp::exception or ExceptionHelper::Exception when the database cannot be written.
void WriteDefinitionsLocation(std::int64_t index);

// Writes the anti-spam engine's rule set (one rule, "antispam.rules") into a definitions folder, creating it: what
// e-mail protection and anti-phishing need to start.
void WriteAntispamDefinitions(const boost::filesystem::path& definitionsFolder);

// Switches real-time protection's watching and the firewall's filtering off in their settings, before the service
// starts, as a user's switches on the protection pages store them (Options/RealTimeProtection.db, row 1 of
// `options`; Options/NetworkProtection.db, row 0 of `settings`); every other setting keeps its default. Throws
// sqlitepp::exception when a store cannot be written.
void SwitchProtectionOff();

// Waits until the service's scanner module exists (its interface answers Initialized with true); false when the
// time ran out first.
bool WaitForScanner(std::chrono::milliseconds limit);

// The custom scan's archive option (a custom scan leaves archives closed unless it is set).
void ScanArchivesInCustomScans(bool on);

// The newest report's id; 0 when the history holds none.
std::uint64_t LastReportId();

// A finished scan as the scan history keeps it.
struct ScanReport {
    CorvaneServiceKernel::ScannerHistoryReport report;
    std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> infectedObjects;
};

// Waits until a scan whose report is newer than `afterReportId` has ended (its report has an end time and the
// scanner is no longer scanning) and returns that report with every detection; nothing when the time ran out.
std::optional<ScanReport> WaitForReport(std::uint64_t afterReportId, std::chrono::milliseconds limit);

// The report as the main job prints it: one line for the scan, then one per detection (path, threat, status).
void Print(const ScanReport& report, std::ostream& output);

// Compares the report's detections with the sample folder: one detection of the test file for each planted file,
// none for a clean file, nothing else. Writes one line per file with its verdict, then what did not match; true
// when everything matched.
bool CheckVerdicts(const ScanReport& report, const Samples& samples, std::ostream& output);

}  // namespace CorvaneDemoClient
