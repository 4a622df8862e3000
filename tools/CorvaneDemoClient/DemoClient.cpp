/*
 * Prepares the inputs of an end-to-end scan and then judges the scan's result. The writing half
 * puts sample files, signatures and settings on disk without calling the service; the waiting half
 * polls the service through short-lived RPC clients. The halves meet in shared values: the bytes
 * from Eicar go into both the planted files and the signature, EicarThreatName gives both the
 * signature's name and the name the verdicts expect, and SampleLayout tells both writer and
 * checker where the files are. A caller takes LastReportId before starting a scan, passes it to
 * WaitForReport, and hands the result to Print and CheckVerdicts.
 */
#include "DemoClient.h"

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RCF/Endpoint.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <minizip/zip.h>
#include <openssl/evp.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace CorvaneDemoClient {

namespace {

using namespace CorvaneServiceKernel;

// How often a wait asks the service again; the service tells its clients of a scan's end only through callbacks,
// which a client that only waits need not take.
const std::chrono::milliseconds Pause(100);

// The interface type alone selects the pipe, through PipeName. The callers below hold a
// RcfInitDeinit before they call this, and it must outlive the client returned.
template <class Interface>
RcfClient<Interface> Client() {
    return RcfClient<Interface>(RCF::Win32NamedPipeEndpoint(PipeName<Interface>()), std::string());
}

// Tests the condition before the deadline, so it runs at least once even with a limit of zero, and
// a success on the last try still counts. The wait can overrun the limit by one pause plus the
// time the condition takes: with 250 ms and a quick condition, the tries fall at about 0, 100, 200
// and 300 ms, and the last one ends it.
template <class Condition>
bool WaitUntil(std::chrono::milliseconds limit, const Condition& condition) {
    // The steady clock keeps a change of the system time from shortening or stretching the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(Pause);
    }
}

// The test file, put together here so that no file of the project holds it.
std::string Eicar() {
    // The doubled backslash is one byte, so the halves give 28 + 40 = 68 bytes. WriteDefinitions
    // hashes this same string, so samples written before a change here no longer match a signature
    // written after it.
    const std::string head = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$";
    const std::string tail = "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
    return head + tail;
}

// Replaces an existing file. Stream errors stick, so the one test at the end covers opening,
// writing and closing.
void WriteFile(const boost::filesystem::path& path, const std::string& bytes) {
    boost::filesystem::create_directories(path.parent_path());
    std::ofstream file(path.string(), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the test has to come after it to notice a full
    // disk.
    file.close();
    if (!file) throw std::runtime_error("Couldn't write " + path.string());
}

// Creates an archive with a single deflated member, replacing an archive already at that path.
void WriteZip(const boost::filesystem::path& path, const std::string& memberName, const std::string& member) {
    boost::filesystem::create_directories(path.parent_path());
    zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive) throw std::runtime_error("Couldn't create " + path.string());
    zip_fileinfo info{};
    // The chain stops at the first step that fails; the outcome is kept rather than thrown at once
    // because the archive still has to be closed.
    const bool written = zipOpenNewFileInZip(archive, memberName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                             Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK &&
                         zipWriteInFileInZip(archive, member.data(), static_cast<unsigned>(member.size())) == ZIP_OK &&
                         zipCloseFileInZip(archive) == ZIP_OK;
    // zipClose stands first in the condition so that it runs even when a step above failed; with
    // the operands swapped, a failed write would leak the handle.
    if (zipClose(archive, nullptr) != ZIP_OK || !written) throw std::runtime_error("Couldn't write " + path.string());
}

// Gives lowercase hexadecimal text, two digits a byte, so 32 characters for the 16 bytes of an
// MD5.
std::string Md5Text(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr))
        throw std::runtime_error("Couldn't compute an MD5 digest");
    std::ostringstream text;
    // The width applies to one output only and is set again for each byte; without the fill, 0x0a
    // would come out as "a" and shorten the text. The cast to int prints a number instead of a
    // character.
    for (unsigned int i = 0; i < length; ++i) text << std::hex << std::setw(2) << std::setfill('0') << int(digest[i]);
    return text.str();
}

}  // namespace

// The full name as reported, suffix included: WriteDefinitions cuts the suffix off and
// CheckVerdicts compares the whole. The header's extern declaration gives this constant external
// linkage.
const wchar_t* const EicarThreatName = L"Corvane.Demo.Eicar.UNOFFICIAL";

void WriteEicar(const boost::filesystem::path& file) { WriteFile(file, Eicar()); }

// The order of the entries is a contract with WriteSamples, which picks its files by index:
// planted[2] and clean[2] are the archives and clean[3] is the empty file. A relative folder is
// taken from the current directory, so writer and checker must run from the same one to agree.
Samples SampleLayout(const boost::filesystem::path& folder) {
    const boost::filesystem::path root = boost::filesystem::absolute(folder);
    Samples samples;
    samples.planted = {root / "eicar.com", root / "downloads" / "nested" / "invoice.txt",
                       root / "archives" / "eicar.zip"};
    samples.clean = {root / "readme.txt", root / "downloads" / "notes.md", root / "archives" / "letters.zip",
                     root / "downloads" / "nested" / "empty.dat"};
    return samples;
}

// Overwrites the seven files of the layout and leaves other files in the folder alone; a detection
// in such a leftover would later count as unexpected.
Samples WriteSamples(const boost::filesystem::path& folder) {
    const Samples samples = SampleLayout(folder);
    const std::string eicar = Eicar();
    WriteFile(samples.planted[0], eicar);
    WriteFile(samples.planted[1], eicar);
    WriteZip(samples.planted[2], "eicar.com", eicar);
    WriteFile(samples.clean[0], "The Corvane main job scans this folder.\n");
    WriteFile(samples.clean[1], "# Notes\n\nNothing to see here: a clean file.\n");
    WriteZip(samples.clean[2], "letter.txt", "Dear reader, this archive is clean.\n");
    WriteFile(samples.clean[3], std::string());
    return samples;
}

void WriteDefinitions(const boost::filesystem::path& definitionsFolder) {
    const std::string eicar = Eicar();
    const std::wstring name = EicarThreatName;
    // The engine adds ".UNOFFICIAL" to the names of databases that are not the engine maker's.
    const std::string signature = StringHelper::ToNarrow(name.substr(0, name.rfind(L".UNOFFICIAL")));
    // The line reads digest, size, name, here "<32 hex digits>:68:Corvane.Demo.Eicar". Digest and
    // size come from the same string, so they can't drift apart.
    WriteFile(definitionsFolder / "corvane-demo.hdb",
              Md5Text(eicar) + ":" + std::to_string(eicar.size()) + ":" + signature + "\n");
}

void WriteDefinitionsLocation(std::int64_t index) {
    namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;
    // The cast checks no range, so the caller must pass a valid index; the command line turns
    // "loc2" into '2' - '1' = 1.
    const auto location = static_cast<CorvaneCommon::DefinitionsLocationType::Enum>(index);
    CorvaneCommon::CreateDataFolderTree();
    Locations::SaveDefsUpdaterDefsLocation(CorvaneDefinitionsUpdater::ComponentType::AntiMalware, location);
    // The store only logs its failures; read the row back so that a failure is not taken for success.
    auto stored = static_cast<CorvaneCommon::DefinitionsLocationType::Enum>(-1);
    // The variable starts at -1, so a load that reports success without setting it can't be
    // mistaken for one of the indexes 0 to 2.
    if (!Locations::LoadDefsUpdaterDefsLocation(CorvaneDefinitionsUpdater::ComponentType::AntiMalware, stored) ||
        stored != location)
        throw std::runtime_error("couldn't record the definitions location in " + Locations::DatabasePath().string());
}

void WriteAntispamDefinitions(const boost::filesystem::path& definitionsFolder) {
    boost::filesystem::create_directories(definitionsFolder);
    const boost::filesystem::path file = definitionsFolder / "antispam.rules";
    std::ofstream rules(file.string(), std::ios::binary | std::ios::trunc);
    rules << "body 10 cheap watches\n";
    // So short a text may sit in the stream's buffer, so the flush is what brings a failed write
    // to light before the check.
    if (!rules.flush()) throw std::runtime_error("couldn't write " + file.string());
}

// Works whether or not the stores exist: missing folders, tables and rows are created, and
// existing ones are kept.
void SwitchProtectionOff() {
    CorvaneCommon::CreateDataFolderTree();
    const boost::filesystem::path options = CorvaneCommon::DataFolder() / "Options";
    boost::filesystem::create_directories(options);
    // The tables as the modules create them; a store they made before keeps its other rows.
    sqlitepp::session realTime((options / "RealTimeProtection.db").string());
    realTime.exec(
        "create table if not exists options(id integer primary key, enabled integer, scan_files integer, "
        "scan_network_files integer)");
    // A new row takes all four values, while an existing one changes in `enabled` alone: (1, 1, 0,
    // 1) becomes (1, 0, 0, 1). The conflict clause relies on id being the primary key.
    realTime.exec(
        "insert into options(id, enabled, scan_files, scan_network_files) values(1, 0, 1, 1) "
        "on conflict(id) do update set enabled=0");
    sqlitepp::session firewall;
    // Rules name programs and addresses: the service's user alone reads the store, as the module opens it.
    firewall.open_private((options / "NetworkProtection.db").string());
    firewall.exec(
        "create table if not exists settings(id integer primary key, enabled integer, default_action integer, "
        "enabled_monitor_process_changes integer, enabled_isc integer, enabled_block_port_scans integer)");
    // The same insert-or-update, but this store keeps its settings in row 0, not row 1.
    firewall.exec(
        "insert into settings(id, enabled, default_action, enabled_monitor_process_changes, enabled_isc, "
        "enabled_block_port_scans) values(0, 0, 0, 1, 1, 1) on conflict(id) do update set enabled=0");
}

// Each try makes a new client, so a failed connection isn't carried into the next. An unreachable
// service and a scanner that isn't initialized yet both mean another try; exceptions of other
// types end the wait.
bool WaitForScanner(std::chrono::milliseconds limit) {
    const RCF::RcfInitDeinit framework;
    return WaitUntil(limit, [] {
        try {
            return Client<IRpcScanner>().Initialized();
        } catch (const RCF::Exception&) {
            // The service may not serve yet.
            return false;
        }
    });
}

void ScanArchivesInCustomScans(bool on) {
    const RCF::RcfInitDeinit framework;
    Client<IRpcScanner>().ScanArchives(CorvaneCommon::ScanType::Custom, on);
}

// Returns 0 when the service reports no last id, which WaitForReport accepts as "before the first
// report". A failed call throws instead of giving 0.
std::uint64_t LastReportId() {
    const RCF::RcfInitDeinit framework;
    std::uint64_t id = 0;
    return Client<IRpcScannerHistory>().LastReportId(id) ? id : 0;
}

// Both clients are reused for every poll and are destroyed before the framework object declared
// above them. Unlike in WaitForScanner, an RCF exception isn't caught here, so losing the service
// ends the wait at once.
std::optional<ScanReport> WaitForReport(std::uint64_t afterReportId, std::chrono::milliseconds limit) {
    const RCF::RcfInitDeinit framework;
    RcfClient<IRpcScanner> scanner = Client<IRpcScanner>();
    RcfClient<IRpcScannerHistory> history = Client<IRpcScannerHistory>();
    ScanReport found;
    const bool ended = WaitUntil(limit, [&] {
        std::uint64_t id = 0;
        // Looks at the newest report alone: after report 7, an id of 7 keeps waiting and 8 is
        // examined. If another scan starts before 8 has been accepted, the wait moves on to the
        // newer report.
        if (!history.LastReportId(id) || id <= afterReportId) return false;
        ScannerHistoryReport report;
        history.QueryReport(id, report);
        // A differing id means the query didn't deliver the report asked for; an empty end time
        // means the scan hasn't finished.
        if (report.Id != id || report.EndTime.empty()) return false;
        const CorvaneScanner::State::Enum state = scanner.CurrentState();
        // An end time alone isn't enough: the report is accepted only once the scanner is also
        // neither scanning nor paused.
        if (state == CorvaneScanner::State::Scanning || state == CorvaneScanner::State::ScanPaused) return false;
        found.report = report;
        return true;
    });
    if (!ended) return std::nullopt;

    // A reply may hold fewer than asked (the service bounds its bytes): the next page starts where it ended.
    const std::uint64_t page = 100;
    for (;;) {
        std::vector<ScannerHistoryInfectedObject> objects;
        // The offset is the number of detections collected so far, so short pages leave no gap.
        // With 250 detections and full pages the offsets are 0, 100, 200 and 250, and the last,
        // empty reply ends the loop.
        history.QueryTotalInfectedObjects(found.report.Id, found.infectedObjects.size(), page, objects);
        if (objects.empty()) break;
        found.infectedObjects.insert(found.infectedObjects.end(), objects.begin(), objects.end());
    }
    return found;
}

void Print(const ScanReport& scan, std::ostream& output) {
    const std::string start = StringHelper::ToNarrow(scan.report.StartTime);
    const std::string end = StringHelper::ToNarrow(scan.report.EndTime);
    output << "Scan report " << scan.report.Id << ": "
           << StringHelper::ToNarrow(CorvaneCommon::ScanType::ToEnglishString(scan.report.ScanType))
           << " scan, started " << start << ", ended " << end << " (UTC";
    // The scanner writes the end time as the start time plus the whole seconds it spent scanning (pauses left
    // out), so a scan shorter than a second ends at its start time.
    const boost::posix_time::ptime startTime = StringHelper::ParseTimeText(start);
    const boost::posix_time::ptime endTime = StringHelper::ParseTimeText(end);
    // A time that couldn't be parsed is a special value with no usable difference, so the duration
    // is left out. A start of 10:00:00 and an end of 10:01:05 print 65 s.
    if (!startTime.is_special() && !endTime.is_special())
        output << "; " << (endTime - startTime).total_seconds() << " s of scanning, counted in whole seconds";
    output << "), " << scan.infectedObjects.size() << " infected object"
           << (scan.infectedObjects.size() == 1 ? "" : "s") << '\n';
    for (const ScannerHistoryInfectedObject& object : scan.infectedObjects)
        output << "  " << StringHelper::ToNarrow(object.ObjectPath) << ": " << StringHelper::ToNarrow(object.ThreatName)
               << " (" << StringHelper::ToNarrow(CorvaneAntiMalwareEngine::ThreatType::ToString(object.ThreatType))
               << ", " << StringHelper::ToNarrow(CorvaneAntiMalwareEngine::ObjectStatus::ToString(object.ObjectStatus))
               << ")\n";
}

namespace {

// The service names a file by the real folders above it, which need not be how the sample folder was named (a
// build folder reached through a link, a "..").
bool SameFile(const boost::filesystem::path& reported, const boost::filesystem::path& sample) {
    // Equal paths need no disk access. Otherwise the file system decides whether both name one
    // existing file; the error code form turns a missing file into "not the same" instead of an
    // exception.
    if (reported == sample) return true;
    boost::system::error_code error;
    return boost::filesystem::equivalent(reported, sample, error) && !error;
}

}  // namespace

// Prints a line for every sample even after a failure, and marks each detection that belongs to a
// sample so that the last loop can report the rest. An empty report gives three missed files, four
// clean ones and false.
bool CheckVerdicts(const ScanReport& scan, const Samples& samples, std::ostream& output) {
    std::vector<bool> matched(scan.infectedObjects.size(), false);
    auto detectionsOf = [&](const boost::filesystem::path& file) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < scan.infectedObjects.size(); ++i)
            if (SameFile(StringHelper::ToNarrow(scan.infectedObjects[i].ObjectPath), file)) found.push_back(i);
        return found;
    };
    bool good = true;
    for (const boost::filesystem::path& file : samples.planted) {
        const std::vector<std::size_t> found = detectionsOf(file);
        for (std::size_t i : found) matched[i] = true;
        // Exactly one detection with the full expected name counts. None, two, or another name all
        // print MISSED, but those found are already marked and don't appear again as unexpected.
        const bool detected = found.size() == 1 && scan.infectedObjects[found[0]].ThreatName == EicarThreatName;
        output << "  " << (detected ? "detected " : "MISSED   ") << file.string() << '\n';
        good = good && detected;
    }
    for (const boost::filesystem::path& file : samples.clean) {
        const std::vector<std::size_t> found = detectionsOf(file);
        for (std::size_t i : found) matched[i] = true;
        output << "  " << (found.empty() ? "clean    " : "FLAGGED  ") << file.string() << '\n';
        good = good && found.empty();
    }
    // What is still unmarked lies outside both lists, such as a stray file in the scanned folder,
    // and makes the result false even when every sample was right.
    for (std::size_t i = 0; i < matched.size(); ++i) {
        if (matched[i]) continue;
        output << "  unexpected detection: " << StringHelper::ToNarrow(scan.infectedObjects[i].ObjectPath) << '\n';
        good = false;
    }
    return good;
}

}  // namespace CorvaneDemoClient
