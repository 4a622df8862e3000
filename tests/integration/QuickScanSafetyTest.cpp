// What the real service's quick scan does with what a user who is no administrator (`nobody`) puts in its way,
// through the service run by its helper from a copy of the install tree, with start-up entries below a root of the
// test's own (CORVANE_STARTUP_ROOT, whose user database names nobody's home there) and a process table of its own
// (CORVANE_PROC_ROOT):
//  - what nobody's profile sources, nobody's autostart entry, user unit and crontab run, when it is a FIFO or a
//    device, is never opened by root's quick scan, which ends and lists each as not scanned;
//  - what nobody's own entry names in root's private folder changes nothing nobody's report counts;
//  - nobody's program mapped, in a namespace of nobody's own, at the path of root's file with its inode number changes
//    nothing nobody's report counts or root's names;
//  - nobody's process mapping thousands of files leaves root's quick scan short, the data folder as it was and the
//    report small;
//  - nobody's process mapping a thousand zips of 6,000 members each, as code, keeps neither the machine's autostart
//    entry's program nor what /etc/profile sources out of root's quick scan: the machine's own come first, and
//    nobody's files have their share of the scan's time; so do a system account's (daemon's), whose process is no
//    more the machine's than nobody's is, and the scan runs to its end.
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneTestSupport/ArchiveSamples.h"
#include "CorvaneTestSupport/BlockedWriter.h"
#include "CorvaneTestSupport/ProcessTable.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace IntegrationTests;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneCommon::ScanType;
using ServiceProgramsTestSupport::WaitUntil;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const std::string TestClient = SCANNING_TEST_CLIENT;
const std::string Quick = std::to_string(static_cast<int>(ScanType::Quick));

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    CorvaneTestSupport::WriteFile(path, text);
}

// The objects below `top` (itself too) given to nobody, as a user's own home is.
void GiveToNobody(const fs::path& top, const struct passwd& nobody) {
    ASSERT_EQ(::lchown(top.c_str(), nobody.pw_uid, nobody.pw_gid), 0) << top;
    for (fs::recursive_directory_iterator entry(top), end; entry != end; ++entry)
        ASSERT_EQ(::lchown(entry->path().c_str(), nobody.pw_uid, nobody.pw_gid), 0) << entry->path();
}

// What the scanning test client run as nobody wrote, one line each.
std::vector<std::string> NobodyReads(const std::vector<std::string>& command) {
    std::vector<std::string> words = {TestClient};
    words.insert(words.end(), command.begin(), command.end());
    return LinesOfProgramAsNobody(words);
}

// The bytes of the files below the data folder: its stores and its logs. A store's write-ahead log is left out: the
// database reuses it from its start at every checkpoint (at a thousand pages), so its size says how much one
// stretch between checkpoints wrote, not what the folder keeps.
std::uint64_t DataFolderBytes() {
    std::uint64_t bytes = 0;
    boost::system::error_code error;
    for (fs::recursive_directory_iterator entry(std::getenv("CORVANE_COMMON_APPDATA"), error), end;
         !error && entry != end; entry.increment(error)) {
        boost::system::error_code ignored;
        const std::string name = entry->path().filename().string();
        const bool writeAheadLog = name.size() > 4 && (name.compare(name.size() - 4, 4, "-wal") == 0 ||
                                                       name.compare(name.size() - 4, 4, "-shm") == 0);
        if (!writeAheadLog && fs::is_regular_file(entry->symlink_status(ignored)))
            bytes += fs::file_size(entry->path(), ignored);
    }
    return bytes;
}

class QuickScanSafety : public ::testing::Test {
  protected:
    void SetUp() override {
        nobody_ = ::getpwnam("nobody");
        if (!nobody_ || !NobodyMayRun(TestClient))
            GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
        CopyInstallTree(InstallRoot, installRoot_);
        CorvaneDemoClient::WriteDefinitions(installRoot_ / AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        Write(startup_ / "etc" / "passwd", "nb:x:" + std::to_string(nobody_->pw_uid) + ":" +
                                               std::to_string(nobody_->pw_gid) + "::/home/nb:/bin/sh\n");
        fs::create_directories(home_);
        fs::create_directories(base_ / "quick");
    }

    // Starts the service and makes root's quick list the test's empty folder: what the scans read is what the test
    // planted, and the programs of the process table.
    void StartService() {
        service_ = std::make_unique<RunningService>(installRoot_ / InstallFolderName);
        ASSERT_TRUE(service_->Started());
        ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
        ASSERT_TRUE(IdentifiedOnceServed(scanner_));
        ASSERT_TRUE(IdentifiedOnceServed(history_));
        scanner_.ClearScanPaths(ScanType::Quick);
        scanner_.AddScanPaths(ScanType::Quick, {StringHelper::ToWide((base_ / "quick").string())});
    }

    // Root's quick scan, waited for: its report as root reads it, and how long it took.
    std::pair<Kernel::ScannerHistoryReport, std::chrono::steady_clock::duration> RootsQuickScan() {
        const std::size_t before = Reports().size();
        const auto start = std::chrono::steady_clock::now();
        scanner_.StartScanner(ScanType::Quick, static_cast<std::uint32_t>(::getpid()));
        EXPECT_TRUE(WaitUntil([&] { return Reports().size() > before; }, std::chrono::minutes(6)));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(WaitUntil([&] { return scanner_.CurrentState() != CorvaneScanner::State::Scanning; }));
        const std::vector<Kernel::ScannerHistoryReport> reports = Reports();
        return {reports.empty() ? Kernel::ScannerHistoryReport() : reports.back(), took};
    }

    // nobody's quick scan, waited for: the counts nobody's report gives it ("counts <files scanned> <threats not
    // shown> ...", the scanning test client's "reading scan-counts").
    std::string NobodysQuickScanCounts() {
        const std::vector<std::string> before = NobodyReads({"scan", "LastReportId"});
        EXPECT_EQ(RunProgramAsNobody({TestClient, "scan", "Start", Quick}), 0);
        EXPECT_TRUE(WaitUntil(
            [&] {
                return NobodyReads({"scan", "LastReportId"}) != before &&
                       NobodyReads({"scan", "CurrentState"}) == std::vector<std::string>{"0"};
            },
            std::chrono::minutes(2)));
        const std::vector<std::string> report = NobodyReads({"scan", "LastReportId"});
        const std::vector<std::string> counts = NobodyReads({"reading", "scan-counts", report.at(0)});
        return counts.empty() ? std::string() : counts.front();
    }

    std::vector<Kernel::ScannerHistoryReport> Reports() {
        std::vector<Kernel::ScannerHistoryReport> reports;
        history_.QueryReports(0, 1000, reports);
        return reports;
    }

    void MappingAThousandLargeZips(const char* user);

    const struct passwd* nobody_ = nullptr;
    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path base_ = fs::canonical(folder_.Path());
    const fs::path installRoot_ = base_ / "install";
    const fs::path startup_ = base_ / "startup";
    const fs::path home_ = startup_ / "home" / "nb";
    const CorvaneTestSupport::ScopedEnvironment entries_{"CORVANE_STARTUP_ROOT", startup_.string()};
    const RCF::RcfInitDeinit framework_;
    Kernel::RcfClient<Kernel::IRpcScanner> scanner_{
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>())};
    Kernel::RcfClient<Kernel::IRpcScannerHistory> history_{
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerHistory>())};
    std::unique_ptr<RunningService> service_;
};

// nobody's profile sources a FIFO of nobody's, nobody's autostart entry and user unit run a FIFO and the zero device,
// nobody's crontab runs a FIFO: root's quick scan ends, each FIFO's writer, blocked in its open, stays blocked, and
// each is listed in root's report as no file, not opened. The controls: nobody's program beside them is scanned, and
// the test's own open of each FIFO releases its writer.
TEST_F(QuickScanSafety, NobodysEntriesNamingFifosAndADeviceNeverHaveThemOpened) {
    const fs::path pipes = home_ / "pipes";
    fs::create_directories(pipes);
    for (const char* name : {"sourced", "autostart", "unit", "cron"})
        ASSERT_EQ(::mkfifo((pipes / name).c_str(), 0600), 0);
    const fs::path tool = home_ / "bin" / "tool";
    Write(tool, "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    Write(home_ / ".profile", ". ~/pipes/sourced\n");
    Write(home_ / ".config" / "autostart" / "pipe.desktop",
          "[Desktop Entry]\nExec=" + (pipes / "autostart").string() + "\nTryExec=" + tool.string() + "\n");
    Write(home_ / ".config" / "systemd" / "user" / "zero.service",
          "[Service]\nExecStartPre=" + (pipes / "unit").string() + "\nExecStart=/dev/zero\n");
    GiveToNobody(home_, *nobody_);
    const fs::path crontab = startup_ / "var" / "spool" / "cron" / "crontabs" / "nb";
    Write(crontab, "* * * * * " + (pipes / "cron").string() + "\n");
    ASSERT_EQ(::chown(crontab.c_str(), nobody_->pw_uid, nobody_->pw_gid), 0);
    std::vector<std::unique_ptr<CorvaneTestSupport::BlockedWriter>> writers;
    for (const char* name : {"sourced", "autostart", "unit", "cron"})
        writers.push_back(std::make_unique<CorvaneTestSupport::BlockedWriter>(pipes / name));

    StartService();
    const auto [report, took] = RootsQuickScan();
    ASSERT_NE(report.Id, 0u);
    EXPECT_LT(took, std::chrono::minutes(1));
    // Nothing more happens within a while: a FIFO the scan opened for reading would have released its writer by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const auto& writer : writers) EXPECT_FALSE(writer->Released()) << "the quick scan opened a FIFO";

    std::set<std::pair<std::string, std::wstring>> notScanned;
    for (const Kernel::ScannerHistoryPathNotScanned& path : report.PathsNotScanned)
        notScanned.emplace(StringHelper::ToNarrow(path.Path), path.Reason);
    const std::set<std::pair<std::string, std::wstring>> expected = {{(pipes / "sourced").string(), L"NotAFile"},
                                                                     {(pipes / "autostart").string(), L"NotAFile"},
                                                                     {(pipes / "unit").string(), L"NotAFile"},
                                                                     {(pipes / "cron").string(), L"NotAFile"},
                                                                     {"/dev/zero", L"NotAFile"}};
    EXPECT_EQ(notScanned, expected);
    // The four entries, nobody's program, and the programs of the process table (the test's own).
    EXPECT_GT(report.FilesScanned, 5u);
    EXPECT_EQ(report.End, Kernel::ScannerHistoryReport::Whole);

    for (const char* name : {"sourced", "autostart", "unit", "cron"})
        ::close(::open((pipes / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    EXPECT_TRUE(WaitUntil([&] {
        return std::all_of(writers.begin(), writers.end(), [](const auto& writer) { return writer->Released(); });
    })) << "the control: a reader's open releases every writer";
}

// nobody's autostart entry names a file in root's private folder: an infected one, a clean one, a name that is not
// there. nobody's quick scan reads nothing there on the entry's behalf, and nobody's report counts the same for the
// three (files scanned, threats not shown, objects not readable, paths not shown, lines, detections). The control:
// the machine's own entry naming root's infected file is read as the service, and nobody's report counts the threat
// it is not shown.
TEST_F(QuickScanSafety, NobodysCountsAreTheSameWhateverNobodysEntryNamesInRootsFolder) {
    const fs::path closed = base_ / "roots";
    CorvaneDemoClient::WriteEicar(closed / "threat");
    Write(closed / "clean", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);
    const fs::path entry = home_ / ".config" / "autostart" / "mine.desktop";
    Write(entry, "[Desktop Entry]\n");
    GiveToNobody(home_, *nobody_);
    StartService();

    std::vector<std::string> seen;
    for (const char* name : {"threat", "clean", "missing"}) {
        CorvaneTestSupport::WriteFile(entry, "[Desktop Entry]\nExec=" + (closed / name).string() + "\n");
        seen.push_back(NobodysQuickScanCounts());
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].rfind("counts ", 0), 0u) << seen[0];
    EXPECT_EQ(seen[0], seen[1]) << "root's infected file against root's clean file";
    EXPECT_EQ(seen[0], seen[2]) << "root's infected file against a name that is not there";

    Write(startup_ / "etc" / "xdg" / "autostart" / "machine.desktop",
          "[Desktop Entry]\nExec=" + (closed / "threat").string() + "\n");
    const std::string control = NobodysQuickScanCounts();
    std::istringstream fields(control);
    std::string word;
    std::uint64_t files = 0, notShown = 0;
    fields >> word >> files >> notShown;
    EXPECT_EQ(notShown, 1u) << "the control: the machine's entry is read as the service: " << control;
}

// nobody, in a user and mount namespace of its own, mounts a memory file system over root's private folder and runs a
// program that maps a file it made at the path of root's 0600 file with that file's inode number (its device is
// another): nobody's quick scan counts the same whether root's file there is the test file, a clean file or missing,
// and root's own quick scan, for which nobody's file is clean, names no file there. Root's folder lies on a small file
// system that only the service's mount namespace sees, whose inode numbers are small enough for nobody's file system
// to reach by making files.
TEST_F(QuickScanSafety, NobodysFileMappedAtRootsPathWithItsInodeNumberChangesNothingRootsFileWouldTell) {
    const CorvaneTestSupport::SmallFileSystem small(base_ / "small", 16 << 20);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    const CorvaneTestSupport::ProcessTable table(base_ / "processes");
    const CorvaneTestSupport::ScopedEnvironment processes("CORVANE_PROC_ROOT", table.Folder().string());
    small.Run([&](const fs::path& root) {
        const fs::path closed = root / "roots";
        fs::create_directories(closed);
        ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);
        const fs::path program = closed / "program";
        StartService();
        std::vector<std::string> seen;
        for (const char* content : {"threat", "clean", "missing"}) {
            SCOPED_TRACE(content);
            boost::system::error_code ignored;
            fs::remove(program, ignored);
            if (std::string(content) == "threat")
                CorvaneDemoClient::WriteEicar(program);
            else if (std::string(content) == "clean")
                Write(program, "#!/bin/sh\nexit 0\n");
            struct stat status {};
            const bool there = ::stat(program.c_str(), &status) == 0;
            if (there) {
                ASSERT_EQ(::chmod(program.c_str(), 0600), 0);
            }
            // Where there is no file, a number nobody's file system reaches as well.
            const std::uint64_t inode = there ? status.st_ino : 10;
            NobodyProgram mapper(TestClient.c_str(), {"map-over", closed.string(), "program", std::to_string(inode)});
            if (!mapper.received.WaitFor("mapped")) GTEST_SKIP() << "nobody cannot make a namespace of its own here";
            table.Add(mapper.Pid());
            seen.push_back(NobodysQuickScanCounts());
            if (there) {
                const auto [report, took] = RootsQuickScan();
                ASSERT_NE(report.Id, 0u);
                std::vector<Kernel::ScannerHistoryInfectedObject> rows;
                history_.QueryTotalInfectedObjects(report.Id, 0, 100000, rows);
                for (const Kernel::ScannerHistoryInfectedObject& row : rows)
                    EXPECT_NE(StringHelper::ToNarrow(row.ObjectPath), program.string()) << "root's quick scan names it";
                for (const Kernel::ScannerHistoryPathNotScanned& path : report.PathsNotScanned)
                    EXPECT_NE(StringHelper::ToNarrow(path.Path), program.string()) << "root's quick scan names it";
            }
            fs::remove(table.Folder() / std::to_string(mapper.Pid()));
        }
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].rfind("counts ", 0), 0u) << seen[0];
        EXPECT_EQ(seen[0], seen[1]) << "root's infected file against root's clean file";
        EXPECT_EQ(seen[0], seen[2]) << "root's infected file against a name that is not there";
    });
}

// nobody's process maps 2,000 and then 10,000 sparse files of 40 MiB as data: root's quick scan takes at most
// max(60 s, 3 times) its time without them, leaves the data folder within 2 MB of before and writes a report whose
// rows one reply holds; nobody's process mapping 2,000 of them as code (the libraries it runs) is held to nobody's
// share of the scan, the rest told in one line. The control is root's quick scan with no process of nobody's.
TEST_F(QuickScanSafety, NobodysProcessMappingThousandsOfFilesLeavesRootsQuickScanShort) {
    // Sparse: no byte of them is written. Those mapped as code lie on the test's own folder, since a memory file
    // system may be mounted so that nothing on it runs.
    const CorvaneTestSupport::TemporaryFolder memory(CorvaneTestSupport::TemporaryFolder::Place::Memory);
    const fs::path code = base_ / "code";
    fs::create_directories(code);
    for (const auto& [folder, count] : {std::make_pair(memory.Path(), 10000), std::make_pair(code, 2000)}) {
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        for (int index = 0; index < count; ++index) {
            const fs::path file = folder / std::to_string(index);
            const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(descriptor, 0) << file;
            ASSERT_EQ(::ftruncate(descriptor, 40 << 20), 0);
            ::close(descriptor);
        }
    }
    const CorvaneTestSupport::ProcessTable table(base_ / "processes");
    table.Add(::getpid());
    const CorvaneTestSupport::ScopedEnvironment processes("CORVANE_PROC_ROOT", table.Folder().string());
    StartService();

    const auto [baseline, baselineTook] = RootsQuickScan();
    ASSERT_NE(baseline.Id, 0u);
    const auto bound = std::max<std::chrono::steady_clock::duration>(std::chrono::seconds(60), 3 * baselineTook);
    struct Case {
        int files;
        const char* protection;
    };
    for (const Case& sample : {Case{2000, "r"}, Case{10000, "r"}, Case{2000, "x"}}) {
        const std::string what = std::to_string(sample.files) + " files mapped " + sample.protection;
        const fs::path& folder = std::string(sample.protection) == "x" ? code : memory.Path();
        NobodyProgram mapper(TestClient.c_str(),
                             {"map", folder.string(), std::to_string(sample.files), sample.protection});
        ASSERT_TRUE(mapper.received.WaitFor("mapped")) << what;
        table.Add(mapper.Pid());
        const std::uint64_t bytesBefore = DataFolderBytes();
        const auto [report, took] = RootsQuickScan();
        ASSERT_NE(report.Id, 0u) << what;
        RecordProperty("seconds " + what, std::to_string(std::chrono::duration<double>(took).count()));
        EXPECT_LE(took, bound) << what << ": " << std::chrono::duration<double>(took).count() << " s against "
                               << std::chrono::duration<double>(baselineTook).count() << " s";
        const std::uint64_t bytesAfter = DataFolderBytes();
        EXPECT_LE(bytesAfter, bytesBefore + 2000000) << what;
        RecordProperty("data folder growth " + what, std::to_string(bytesAfter - std::min(bytesAfter, bytesBefore)));
        std::vector<Kernel::ScannerHistoryInfectedObject> rows;
        history_.QueryTotalInfectedObjects(report.Id, 0, 100000, rows);
        EXPECT_LE(rows.size(), 600u) << what;
        EXPECT_EQ(history_.TotalInfectedObjectsCount(report.Id), rows.size()) << what;
        // Mapped as code, they are nobody's libraries: nobody's share is taken, the rest counted in one line.
        const auto line = std::find_if(
            report.PathsNotScanned.begin(), report.PathsNotScanned.end(),
            [](const Kernel::ScannerHistoryPathNotScanned& path) { return path.Reason == L"PastTheBound"; });
        if (std::string(sample.protection) == "x") {
            ASSERT_NE(line, report.PathsNotScanned.end()) << what;
            EXPECT_EQ(StringHelper::ToNarrow(line->Path), std::to_string(nobody_->pw_uid));
            EXPECT_GE(line->Count, 1000u);
        } else {
            EXPECT_EQ(line, report.PathsNotScanned.end()) << what << ": data files are not listed at all";
        }
        fs::remove(table.Folder() / std::to_string(mapper.Pid()));
    }
}

// A user's process maps 1,000 zips of 6,000 members each as code (each zip its own, so the engine opens every one);
// the machine's own autostart entry runs a test-virus program and /etc/profile sources a test-virus file (below the
// test's start-up root). Root's quick scan finds both, runs to its end within its time bound, and tells the user's
// files left out in the user's one line. The control: the same scan finds both with no process of the user's. The user
// is nobody, or a system account (daemon, below the first id of the users who log in), which has a share of the
// scan's time of its own as any user has, not the machine's.
void QuickScanSafety::MappingAThousandLargeZips(const char* user) {
    const struct passwd* account = ::getpwnam(user);
    if (!account || !UserMayRun(user, TestClient))
        GTEST_SKIP() << "needs a user " << user << " who can run " << TestClient;
    const fs::path machine = base_ / "machine";
    CorvaneDemoClient::WriteEicar(machine / "autostarted");
    CorvaneDemoClient::WriteEicar(machine / "sourced");
    ASSERT_EQ(::chmod((machine / "autostarted").c_str(), 0755), 0);
    Write(startup_ / "etc" / "xdg" / "autostart" / "machine.desktop",
          "[Desktop Entry]\nExec=" + (machine / "autostarted").string() + "\n");
    Write(startup_ / "etc" / "profile", ". " + (machine / "sourced").string() + "\n");
    const fs::path zips = base_ / "zips";
    fs::create_directories(zips);
    ASSERT_EQ(::chmod(zips.c_str(), 0755), 0);
    std::vector<std::pair<std::string, std::string>> members;
    for (int member = 0; member < 6000; ++member) members.emplace_back("m" + std::to_string(member), "x");
    // One archive made once (making each took 65 ms, a minute of the test's own processor time for the thousand),
    // each file its own by the archive's comment, so that no two are the same content.
    const std::string archive = CorvaneTestSupport::ZipArchive(members);
    const std::size_t end = archive.size() - 22;
    ASSERT_EQ(archive.compare(end, 4, "PK\x05\x06"), 0) << "the archive ends with its central directory's end";
    ASSERT_EQ(archive.substr(end + 20), std::string(2, '\0')) << "and no comment";
    for (int zip = 0; zip < 1000; ++zip) {
        const std::string comment = "zip " + std::to_string(zip);
        std::string own = archive.substr(0, end + 20);
        own += static_cast<char>(comment.size() & 0xff);
        own += static_cast<char>(comment.size() >> 8);
        CorvaneTestSupport::WriteFile(zips / std::to_string(zip), own + comment);
    }
    const CorvaneTestSupport::ProcessTable table(base_ / "processes");
    table.Add(::getpid());
    const CorvaneTestSupport::ScopedEnvironment processes("CORVANE_PROC_ROOT", table.Folder().string());
    StartService();

    const auto detected = [&](const Kernel::ScannerHistoryReport& report) {
        std::vector<Kernel::ScannerHistoryInfectedObject> rows;
        history_.QueryTotalInfectedObjects(report.Id, 0, 100000, rows);
        std::set<std::string> paths;
        for (const auto& row : rows)
            if (row.ObjectStatus == CorvaneAntiMalwareEngine::ObjectStatus::Infected)
                paths.insert(StringHelper::ToNarrow(row.ObjectPath));
        return paths;
    };
    const std::set<std::string> machines = {(machine / "autostarted").string(), (machine / "sourced").string()};
    const auto [control, controlTook] = RootsQuickScan();
    ASSERT_NE(control.Id, 0u);
    EXPECT_EQ(detected(control), machines) << "the control";
    // Its threats wait to be cleaned, which would hold root's next scan: the report goes.
    history_.DeleteReports({control.Id});
    ASSERT_TRUE(WaitUntil([&] { return scanner_.CurrentState() == CorvaneScanner::State::Idle; }));

    NobodyProgram mapper(TestClient.c_str(), {"map", zips.string(), "1000", "x"}, user);
    ASSERT_TRUE(mapper.received.WaitFor("mapped"));
    table.Add(mapper.Pid());
    const auto [report, took] = RootsQuickScan();
    ASSERT_NE(report.Id, 0u);
    RecordProperty("seconds", std::to_string(std::chrono::duration<double>(took).count()));
    EXPECT_EQ(detected(report), machines) << "the machine's own entries are scanned whatever " << user << " maps";
    EXPECT_LE(took, std::chrono::seconds(60));
    EXPECT_EQ(report.End, Kernel::ScannerHistoryReport::Whole) << "the scan ran to its end, not to its time bound";
    const auto line =
        std::find_if(report.PathsNotScanned.begin(), report.PathsNotScanned.end(),
                     [](const Kernel::ScannerHistoryPathNotScanned& path) { return path.Reason == L"PastTheBound"; });
    ASSERT_NE(line, report.PathsNotScanned.end()) << user << "'s files left out are told";
    EXPECT_EQ(StringHelper::ToNarrow(line->Path), std::to_string(account->pw_uid));
    EXPECT_GT(line->Count, 0u);
    EXPECT_EQ(
        std::count_if(report.PathsNotScanned.begin(), report.PathsNotScanned.end(),
                      [](const Kernel::ScannerHistoryPathNotScanned& path) { return path.Reason == L"PastTheBound"; }),
        1)
        << "one line, " << user << "'s";
    EXPECT_TRUE(
        std::none_of(report.PathsNotScanned.begin(), report.PathsNotScanned.end(),
                     [](const Kernel::ScannerHistoryPathNotScanned& path) { return path.Reason == L"TimeBound"; }));
    fs::remove(table.Folder() / std::to_string(mapper.Pid()));
}

TEST_F(QuickScanSafety, NobodysProcessMappingAThousandLargeZipsLeavesTheMachinesEntriesInRootsQuickScan) {
    MappingAThousandLargeZips("nobody");
}

TEST_F(QuickScanSafety, ASystemAccountsProcessMappingAThousandLargeZipsHasAUsersShareOfRootsQuickScan) {
    MappingAThousandLargeZips("daemon");
}

}  // namespace
