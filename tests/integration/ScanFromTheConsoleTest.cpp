// The suite's main road, through the real programs: the service started by its helper from a copy of the install
// tree, the definitions and their location in place as an installer leaves them, a custom scan started from the
// command line, and the scan's report read back from the scan history; and the same service without definitions.
#include "ConsoleRun.h"
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ServiceProgramsTestSupport;
using namespace IntegrationTests;
namespace fs = boost::filesystem;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const char* const TestClient = CORVANE_APPLICATION_TEST_CLIENT;
const char* const ScanningClient = SCANNING_TEST_CLIENT;

CorvaneCommandLineTests::ConsoleRun RunCommandLine(const fs::path& installFolder,
                                                   const std::vector<std::string>& arguments) {
    return CorvaneCommandLineTests::RunConsoleProgram(installFolder / "CorvaneCommandLine", arguments);
}

// A copy of the install tree in `installRoot` with the definitions and their location in place; its program folder.
fs::path InstallWithDefinitions(const fs::path& installRoot) {
    CopyInstallTree(InstallRoot, installRoot);
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    return installRoot / InstallFolderName;
}

TEST(ScanFromTheConsole, ACustomScanReportsEveryPlantedFileAndNoCleanOne) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installFolder = InstallWithDefinitions(folder.Path() / "install");
    // The report names files by the real folders above the scanned one, and the test run's folder may lie
    // below a link (a temporary folder that is one).
    const fs::path sampleFolder = fs::canonical(folder.Path()) / "samples";
    const CorvaneDemoClient::Samples samples = CorvaneDemoClient::WriteSamples(sampleFolder);

    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    // A user who wants archives looked into sets this for custom scans; the command line leaves it alone.
    CorvaneDemoClient::ScanArchivesInCustomScans(true);
    const std::uint64_t before = CorvaneDemoClient::LastReportId();

    const CorvaneCommandLineTests::ConsoleRun scan = RunCommandLine(installFolder, {"--custom", sampleFolder.string()});
    EXPECT_EQ(scan.output, "");
    EXPECT_EQ(scan.errors, "");
    EXPECT_EQ(scan.exitCode, 0);

    const auto report = CorvaneDemoClient::WaitForReport(before, std::chrono::seconds(90));
    ASSERT_TRUE(report) << "no scan report";
    EXPECT_EQ(report->report.ScanType, CorvaneCommon::ScanType::Custom);
    EXPECT_EQ(report->report.ScanMode, CorvaneCommon::ScanMode::Manual);

    auto detectionsOf = [&](const fs::path& file) {
        std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> found;
        for (const auto& object : report->infectedObjects)
            if (StringHelper::ToNarrow(object.ObjectPath) == file.string()) found.push_back(object);
        return found;
    };
    for (const fs::path& planted : samples.planted) {
        SCOPED_TRACE(planted.string());
        const auto found = detectionsOf(planted);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].ThreatName, CorvaneDemoClient::EicarThreatName);
        EXPECT_EQ(found[0].ObjectStatus, CorvaneAntiMalwareEngine::ObjectStatus::Infected);
    }
    for (const fs::path& clean : samples.clean) EXPECT_TRUE(detectionsOf(clean).empty()) << clean;
    EXPECT_EQ(report->infectedObjects.size(), samples.planted.size());

    // The main job's verdicts agree, also when the sample folder is named through a link, as it is when the build
    // folder is one: the report names the files by their real folders.
    {
        const fs::path linked = folder.Path() / "linked samples";
        fs::create_directory_symlink(sampleFolder, linked);
        std::ostringstream direct, throughLink;
        EXPECT_TRUE(CorvaneDemoClient::CheckVerdicts(*report, samples, direct)) << direct.str();
        EXPECT_TRUE(CorvaneDemoClient::CheckVerdicts(*report, CorvaneDemoClient::SampleLayout(linked), throughLink))
            << throughLink.str();
        CorvaneDemoClient::Samples swapped;
        swapped.planted = samples.clean;
        swapped.clean = samples.planted;
        std::ostringstream wrong;
        EXPECT_FALSE(CorvaneDemoClient::CheckVerdicts(*report, swapped, wrong));
    }

    // The command line left the three system areas switched off for later custom scans, and the custom path list
    // is the folder it named.
    {
        using CorvaneCommon::ScanType;
        const RCF::RcfInitDeinit framework;
        CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner> scanner(
            RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<CorvaneServiceKernel::IRpcScanner>()));
        EXPECT_FALSE(scanner.ScanRegistry(ScanType::Custom));
        EXPECT_FALSE(scanner.ScanProcesses(ScanType::Custom));
        EXPECT_FALSE(scanner.ScanCookies(ScanType::Custom));
        EXPECT_TRUE(scanner.ScanArchives(ScanType::Custom));
        std::vector<CorvaneScanner::ScanPath> paths;
        scanner.QueryScanPaths(ScanType::Custom, 0, 10, paths);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(StringHelper::ToNarrow(paths[0].Path), sampleFolder.string());
    }

    const CorvaneCommandLineTests::ConsoleRun info = RunCommandLine(installFolder, {"--definitions-info"});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.output.find("\tSignatures Count: 1\n"), std::string::npos) << info.output;

    const CorvaneCommandLineTests::ConsoleRun lastFullScan = RunCommandLine(installFolder, {"--last-full-scan-time"});
    EXPECT_EQ(lastFullScan.output, "Last Full Scan: N/A\n");
    EXPECT_EQ(lastFullScan.exitCode, 0);
}

// The files below `folder` that `nobody` can read and that hold `marker` (in UTF-8 or UTF-16), one per line, as
// `nobody` finds them walking the folder; "walk failed" when the walk could not be made.
std::string ReadableByNobody(const fs::path& folder, const std::string& marker) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return "walk failed";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    std::string wide;
    for (const char c : marker) wide += std::string{c, '\0'};
    int fds[2];
    if (::pipe(fds) != 0) return "walk failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        std::string found;
        boost::system::error_code error;
        for (fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && entry != end; entry.increment(error)) {
            const int file = ::open(entry->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (file < 0) continue;
            struct stat status {};
            std::string bytes;
            if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
                char buffer[65536];
                ssize_t got = 0;
                while ((got = ::read(file, buffer, sizeof buffer)) > 0)
                    bytes.append(buffer, static_cast<std::size_t>(got));
            }
            ::close(file);
            if (bytes.find(marker) != std::string::npos || bytes.find(wide) != std::string::npos)
                found += entry->path().string() + "\n";
        }
        const ssize_t written = ::write(fds[1], found.data(), found.size());
        ::_exit(error || written != static_cast<ssize_t>(found.size()) ? 1 : 0);
    }
    ::close(fds[1]);
    std::string found;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0) found.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "walk failed";
    return found;
}

mode_t ModeOf(const fs::path& file) {
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// What a scan of a folder only root may read and a sender root trusts leave in the data folder tell nobody else where
// the scan looked, what it found or whom root corresponds with: no file there that holds the folder's name or the
// sender's address can be read by another user, also not the write-ahead files, and a history and a safe list an
// earlier version left readable by everyone are the service's own again after the start.
TEST(ScanFromTheConsole, AScanOfARootOnlyFolderAndASafeSenderLeaveNothingOthersCanReadOfThem) {
    if (::geteuid() != 0 || !::getpwnam("nobody")) GTEST_SKIP() << "needs root and a user nobody";
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installFolder = InstallWithDefinitions(folder.Path() / "install");
    // E-mail protection runs with the anti-spam engine's rules in place; its POP3 listener on a loopback port of its
    // own.
    std::ofstream(
        (folder.Path() / "install" / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1" / "antispam.rules")
            .string())
        << "body 10 cheap watches\n";
    CorvaneDefinitionsUpdater::DefinitionsLocations::SaveDefsUpdaterDefsLocation(
        CorvaneDefinitionsUpdater::ComponentType::AntiSpam, CorvaneCommon::DefinitionsLocationType::loc1);
    const CorvaneTestSupport::ScopedEnvironment pop3("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
    const std::string sender = "friend-3f9a61c2";
    const std::string marker = "root-only-5be1c07d";
    const fs::path rootOnly = fs::canonical(folder.Path()) / marker;
    fs::create_directory(rootOnly);
    ::chmod(rootOnly.c_str(), 0700);
    const fs::path sampleFolder = rootOnly / "samples";
    CorvaneDemoClient::WriteSamples(sampleFolder);

    // The scan history as an earlier version left it: readable by every user, with a row naming the folder.
    const fs::path data = fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11";
    const fs::path history = data / "History" / "Scanner.db";
    fs::create_directories(history.parent_path());
    {
        sqlitepp::session old(history.string());
        old.exec("create table earlier(path text); insert into earlier values('" + rootOnly.string() + "')");
    }
    ASSERT_EQ(::chmod(history.c_str(), 0644), 0);
    // So is the safe list, with one sender.
    const fs::path safeList = data / "Options" / "EmailProtection.db";
    fs::create_directories(safeList.parent_path());
    {
        sqlitepp::session old(safeList.string());
        old.exec("CREATE TABLE white_list(id INTEGER PRIMARY KEY, email TEXT NOT NULL, description TEXT)");
        sqlitepp::statement insert(old);
        insert << "INSERT INTO white_list (email, description) VALUES(:email, '')",
            sqlitepp::use(StringHelper::ToWide(sender + "@old.example"));
        insert.exec();
    }
    ASSERT_EQ(::chmod(safeList.c_str(), 0644), 0);
    // Every folder above the data folder's files open to other users, so that only the files' own modes decide.
    for (fs::path level = data; level.has_parent_path() && level != fs::path(std::getenv("CORVANE_TEST_RUN_ROOT"));
         level = level.parent_path())
        ::chmod(level.c_str(), 0755);

    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    const std::uint64_t before = CorvaneDemoClient::LastReportId();
    const CorvaneCommandLineTests::ConsoleRun scan = RunCommandLine(installFolder, {"--custom", sampleFolder.string()});
    EXPECT_EQ(scan.exitCode, 0) << scan.errors;
    const auto report = CorvaneDemoClient::WaitForReport(before, std::chrono::seconds(90));
    ASSERT_TRUE(report) << "no scan report";
    EXPECT_FALSE(report->infectedObjects.empty());

    // Root trusts one more sender, through the service as the desktop does.
    {
        namespace Kernel = CorvaneServiceKernel;
        const RCF::RcfInitDeinit framework;
        Kernel::RcfClient<Kernel::IRpcEmailProtection> email(
            RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcEmailProtection>()));
        ASSERT_TRUE(IdentifiedOnceServed(email));
        ASSERT_TRUE(email.Initialized());
        Kernel::WhiteListElement element;
        element.Email = StringHelper::ToWide(sender + "@new.example");
        element.Description = L"root's friend";
        email.AddToWhiteList(element);
        ASSERT_TRUE(WaitUntil([&] { return email.WhiteListElementsCount() == 2u; }));
    }

    for (const fs::path& store : {history, safeList}) {
        EXPECT_EQ(ModeOf(store), 0600u) << store;
        for (const char* suffix : {"-wal", "-shm"})
            if (fs::exists(store.string() + suffix)) {
                EXPECT_EQ(ModeOf(store.string() + suffix), 0600u) << store << suffix;
            }
    }
    // The walk's own check: a file left readable on purpose is found.
    const fs::path control = data / "Options" / "readable-control";
    CorvaneTestSupport::WriteFile(control, marker);
    ASSERT_EQ(::chmod(control.c_str(), 0644), 0);
    EXPECT_EQ(ReadableByNobody(data, marker), control.string() + "\n");
    fs::remove(control);
    EXPECT_EQ(ReadableByNobody(data, sender), "");
}

// What nobody is shown, one line each, of the scanning test client run as nobody.
std::vector<std::string> NobodyReads(const std::vector<std::string>& command) {
    std::vector<std::string> words = {ScanningClient};
    words.insert(words.end(), command.begin(), command.end());
    return LinesOfProgramAsNobody(words);
}

// nobody's quick scan of a quick list an administrator made to name root's private folder: the scan reads as the
// service and finds root's threats, and no read or export nobody makes of its report names a file of root's, while
// each counts them as not shown. Those threats wait for an administrator: they hold none of nobody's next scans, and
// root is shown them. The control is root's own reading of the same report.
TEST(ScanFromTheConsole, AnotherUsersQuickScanOfRootsFolderNamesNothingOfRootsAndCountsWhatItHides) {
    if (!NobodyMayRun(ScanningClient)) GTEST_SKIP() << "needs root and a user nobody who can run the test client";
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installFolder = InstallWithDefinitions(folder.Path() / "install");
    const fs::path base = fs::canonical(folder.Path());
    // nobody passes through the test's folder into a folder of its own, for the export; root's stays closed.
    ASSERT_EQ(::chmod(base.c_str(), 0711), 0);
    const std::string marker = "root-quick-7d2e90b4";
    const fs::path rootOnly = base / marker;
    for (const char* name : {"one.com", "two.com", "three.com"}) CorvaneDemoClient::WriteEicar(rootOnly / name);
    ::chmod(rootOnly.c_str(), 0700);
    const fs::path nobodys = base / "nb";
    fs::create_directories(nobodys);
    const struct passwd* account = ::getpwnam("nobody");
    ASSERT_TRUE(account && ::chown(nobodys.c_str(), account->pw_uid, account->pw_gid) == 0);

    // The start-up entries a folder of the test's, holding none; the running programs are the machine's.
    fs::create_directories(base / "startup");
    const CorvaneTestSupport::ScopedEnvironment startup("CORVANE_STARTUP_ROOT", (base / "startup").string());
    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    namespace Kernel = CorvaneServiceKernel;
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcScanner> scanner(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>()));
    ASSERT_TRUE(IdentifiedOnceServed(scanner));
    scanner.ClearScanPaths(CorvaneCommon::ScanType::Quick);
    scanner.AddScanPaths(CorvaneCommon::ScanType::Quick, {StringHelper::ToWide(rootOnly.string())});

    const std::string quick = std::to_string(static_cast<int>(CorvaneCommon::ScanType::Quick));
    const auto state = [] { return NobodyReads({"scan", "CurrentState"}); };
    const auto lastReport = [] { return NobodyReads({"scan", "LastReportId"}); };
    const std::vector<std::string> before = lastReport();
    ASSERT_EQ(RunProgramAsNobody({ScanningClient, "scan", "Start", quick}), 0);
    ASSERT_TRUE(WaitUntil([&] { return lastReport() != before && state() == std::vector<std::string>{"0"}; }))
        << "nobody's state " << state().front() << ": root's threats hold nobody's scans";
    const std::string report = lastReport().front();

    const std::uint64_t id = std::stoull(report);
    Kernel::RcfClient<Kernel::IRpcScannerHistory> history(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerHistory>()));
    ASSERT_TRUE(IdentifiedOnceServed(history));
    std::vector<Kernel::ScannerHistoryInfectedObject> rootsView;
    history.QueryTotalInfectedObjects(id, 0, 1000, rootsView);
    EXPECT_EQ(std::count_if(rootsView.begin(), rootsView.end(),
                            [&](const Kernel::ScannerHistoryInfectedObject& object) {
                                return StringHelper::ToNarrow(object.ObjectPath).find(marker) != std::string::npos;
                            }),
              3)
        << "root is shown the three threats";
    EXPECT_EQ(scanner.CurrentState(), CorvaneScanner::State::ThreatsPending) << "they wait for an administrator";

    const std::vector<std::string> detections = NobodyReads({"reading", "scan-report", report});
    // What nobody is shown of the machine's running programs (those not judged whole) is counted as it is listed.
    ASSERT_FALSE(detections.empty());
    EXPECT_EQ(detections.back(), "count " + std::to_string(detections.size() - 1));
    // Three threats not shown; what of the machine's running programs nobody may not read and the scan could not
    // judge whole is the machine's to say; no path asked for is hidden.
    const std::vector<std::string> record = NobodyReads({"reading", "scan-record", report});
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[0].rfind("not-shown 3 ", 0), 0u) << record[0];
    EXPECT_EQ(record[0].substr(record[0].size() - 2), " 0") << record[0];
    // What became of them is counted too: the three wait.
    EXPECT_NE(record[1].find(" not-shown 3 0 0 0 0 0"), std::string::npos) << record[1];
    // The scan was nobody's own, and says so; it did not fail.
    EXPECT_EQ(record[2], "started-by " + std::to_string(account->pw_uid));
    EXPECT_EQ(record[3], "count 1");
    const fs::path exported = nobodys / "export.xml";
    ASSERT_EQ(RunProgramAsNobody({ScanningClient, "export", report, exported.string()}), 0);
    const std::string bytes = CorvaneTestSupport::ReadFile(exported);
    EXPECT_NE(bytes.find("NotShown=\"3\""), std::string::npos) << bytes;
    for (const std::string& line : detections) EXPECT_EQ(line.find(marker), std::string::npos) << line;
    EXPECT_EQ(bytes.find(marker), std::string::npos) << bytes;

    // nobody's next quick scan starts: the one before it holds nothing nobody could deal with.
    ASSERT_EQ(RunProgramAsNobody({ScanningClient, "scan", "Start", quick}), 0);
    EXPECT_TRUE(WaitUntil([&] { return lastReport().front() != report && state() == std::vector<std::string>{"0"}; }));
}

// A hundred programs of `nobody` that stop reading the scanner's callbacks, their connections filled by nobody's
// own changes, hold neither root's scan from the command line nor its report. The service waits without limit for a
// program that reads nothing (no send time-out), so only the bound of a program's queue could end a send that
// waited for one; the scan is done while every stuck program is still there, none dropped.
TEST(ScanFromTheConsole, AnotherUsersStuckProgramsHoldNeitherTheScanNorItsReport) {
    // A clone in a folder closed to other users (a fresh temporary folder is 0700) leaves nobody unable to start it.
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run the test client";
    const CorvaneTestSupport::ScopedEnvironment sendTimeout("CORVANE_CALLBACK_SEND_TIMEOUT_MS", "0");
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installFolder = InstallWithDefinitions(folder.Path() / "install");
    const fs::path sampleFolder = fs::canonical(folder.Path()) / "samples";
    const CorvaneDemoClient::Samples samples = CorvaneDemoClient::WriteSamples(sampleFolder);
    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));

    CorvaneDemoClient::ScanArchivesInCustomScans(true);

    NobodyProgram stalled(TestClient, {"stall", "100", "scanner"});
    ASSERT_TRUE(stalled.received.WaitFor("stalled"));
    {
        NobodyProgram flood(TestClient, {"flood-paths", "400"});
        ASSERT_TRUE(flood.received.WaitFor("flooded"));
    }

    const std::uint64_t before = CorvaneDemoClient::LastReportId();
    const CorvaneCommandLineTests::ConsoleRun scan = RunCommandLine(installFolder, {"--custom", sampleFolder.string()});
    EXPECT_EQ(scan.exitCode, 0) << scan.output << scan.errors;
    const auto report = CorvaneDemoClient::WaitForReport(before, std::chrono::seconds(90));
    ASSERT_TRUE(report) << "no scan report";
    EXPECT_EQ(report->infectedObjects.size(), samples.planted.size());
    const pid_t servicePid = ProcessOf(fs::canonical(installFolder / "CorvaneService"));
    ASSERT_GT(servicePid, 0);
    const std::vector<LogEntry> log = ReadProgramLog("CorvaneService", servicePid);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const LogEntry& entry) {
                                return entry.message.find(L"dropped the callback connection") != std::wstring::npos;
                            }),
              0);
}

// A service that has no definitions runs without its scanner module. The service still takes the requests, so
// the command line delivers them, writes nothing and succeeds, and no scan starts.
// An asked path under an exclusion is told at the start from the service's own word, with the test file in it,
// while the other path scans on; the report lists it as not scanned and holds no detection of it.
TEST(ScanFromTheConsole, APathUnderAnExclusionIsToldAtTheStartAndTheOtherPathScans) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installFolder = InstallWithDefinitions(folder.Path() / "install");
    const fs::path top = fs::canonical(folder.Path());
    const fs::path excluded = top / "excluded";
    const fs::path below = excluded / "deeper";
    const fs::path scanned = top / "scanned";
    CorvaneDemoClient::WriteEicar(below / "eicar.com");
    CorvaneDemoClient::WriteEicar(scanned / "eicar.com");

    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    {
        const RCF::RcfInitDeinit framework;
        CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcIgnoreList> ignoreList(
            RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<CorvaneServiceKernel::IRpcIgnoreList>()));
        ignoreList.AddExcludePaths({StringHelper::ToWide(excluded.string())});
    }
    const std::uint64_t before = CorvaneDemoClient::LastReportId();

    const CorvaneCommandLineTests::ConsoleRun scan =
        RunCommandLine(installFolder, {"--custom", below.string() + ";" + scanned.string()});
    EXPECT_EQ(scan.output, "Not scanned: " + below.string() + ": excluded from scanning: nothing in it was scanned\n");
    EXPECT_EQ(scan.errors, "");
    EXPECT_EQ(scan.exitCode, 0);

    const auto report = CorvaneDemoClient::WaitForReport(before, std::chrono::seconds(90));
    ASSERT_TRUE(report) << "no scan report";
    ASSERT_EQ(report->infectedObjects.size(), 1u);
    EXPECT_EQ(StringHelper::ToNarrow(report->infectedObjects[0].ObjectPath), (scanned / "eicar.com").string());
    EXPECT_EQ(report->report.PathsNotScanned, (std::vector<CorvaneServiceKernel::ScannerHistoryPathNotScanned>{
                                                  {StringHelper::ToWide(below.string()), L"Excluded"}}));
}

// Without definitions the service runs no scanner: a scan is refused with that reason, and nothing starts.
TEST(ScanFromTheConsole, WithoutDefinitionsAScanIsRefusedWithTheReasonAndStartsNothing) {
    const CorvaneTestSupport::TemporaryFolder folder;
    // A data folder of its own, so no location row of another test leads the service to definitions.
    const CorvaneTestSupport::ScopedEnvironment appData("CORVANE_COMMON_APPDATA", (folder.Path() / "appdata").string());
    const CorvaneTestSupport::ScopedEnvironment sockets("CORVANE_RPC_DIR", (folder.Path() / "rpc").string());
    const fs::path installRoot = folder.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    const fs::path installFolder = installRoot / InstallFolderName;

    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    std::optional<bool> initialized;
    ASSERT_TRUE(WaitUntil([&] {
        try {
            const RCF::RcfInitDeinit framework;
            initialized =
                CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner>(
                    RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<CorvaneServiceKernel::IRpcScanner>()))
                    .Initialized();
            return true;
        } catch (const RCF::Exception&) {
            return false;
        }
    })) << "the service did not serve its scanner interface";
    ASSERT_EQ(initialized, false);

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--quick"}, {"--custom", (folder.Path() / "nothing here").string()}}) {
        const CorvaneCommandLineTests::ConsoleRun scan = RunCommandLine(installFolder, arguments);
        EXPECT_EQ(scan.output, "The scan was not started: the scanner is not running\n");
        EXPECT_EQ(scan.errors, "");
        EXPECT_EQ(scan.exitCode, 4);
    }
    EXPECT_EQ(CorvaneDemoClient::LastReportId(), 0u);

    const CorvaneCommandLineTests::ConsoleRun info = RunCommandLine(installFolder, {"--definitions-info"});
    EXPECT_EQ(info.output, "Definitions Info:\n\tSignatures Count: N/A\n\tRelease Date: N/A\n\tVersion: N/A\n");
    EXPECT_EQ(info.exitCode, 0);
}

}  // namespace
