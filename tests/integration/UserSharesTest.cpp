// What users can make the real service keep, and where the users' programs write, against the real root service on a
// data folder of 300 MiB (a memory file system in a mount namespace of the test's own, where its reserve is 30 MiB),
// as nobody and as a second user with no privileges (daemon, uid 1), each case with root's control after it:
//  - after nobody ran the desktop (crashed at the end, for the crash handler's report), the tray and the command line,
//    and daemon the command line, neither of them can create or grow anything below the data folder; what an earlier
//    version let nobody leave in the data folder's Logs is gone, and the programs' logs are in their users' folders;
//  - nobody quarantines its own 2 MiB zips until it is refused, for its part of the disk, not the disk's; daemon's
//    scan then runs and its test file is quarantined, and root's scan and detection are recorded;
//  - nobody's scans of 500 test files at paths of 3,865 bytes, each round cleaned by deletion, run whole round after
//    round (the fifth round once ended early, and every one after it at its first find);
//  - nobody's console scan of 2,000 of its own zips (the engine paced to a minute of it alone, measured), while daemon
//    asks for a one-file scan 2 s in and again 10 s after each of its scans ended: nobody's run stands paused for each
//    of daemon's and goes on, scans all 2,000 and the console exits 0; each of daemon's scans runs within the turn (it
//    once ended nobody's at 30 s, "gave way", with 1,370 files scanned and the console's exit 0), in 3 of 3 rounds.
#include "BrowserRoad.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneTestSupport/ArchiveSamples.h"
#include "CorvaneTestSupport/RunRoot.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "InstalledService.h"
#include "OwnScan.h"
#include "PacedEngine.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "PlatformProcesses/Processes.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace IntegrationTests;
namespace fs = boost::filesystem;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneServiceKernel::ScannerHistoryReport;
using namespace std::chrono_literals;

constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t DataFolderBytes = 300 * MiB;

struct User {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
};

std::optional<User> UserNamed(const char* name) {
    const struct passwd* entry = ::getpwnam(name);
    if (!entry) return std::nullopt;
    return User{entry->pw_uid, entry->pw_gid, name};
}

std::uint64_t Available(const fs::path& folder) {
    struct statvfs space {};
    return ::statvfs(folder.c_str(), &space) == 0 ? static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize : 0;
}

// A folder of the user's own in the watched file system.
fs::path FolderOf(const fs::path& watched, const User& user) {
    const fs::path folder = watched / ("user-" + user.name);
    fs::create_directories(folder);
    EXPECT_EQ(::chown(folder.c_str(), user.uid, user.gid), 0);
    return folder;
}

void WriteOwned(const fs::path& file, const std::string& content, const User& user) {
    CorvaneTestSupport::WriteFile(file, content);
    EXPECT_EQ(::chown(file.c_str(), user.uid, user.gid), 0) << file;
}

// Runs the program (its path first) as the user, with the user's state folder of the run; its exit code, -1 when it
// could not run or did not end within `bound` (then it is killed).
int RunAs(const User& user, const std::vector<std::string>& words, std::chrono::seconds bound = 60s) {
    Platform::Processes::StartRequest request;
    request.program = words.front();
    request.arguments = words;
    request.environment = UsersEnvironment(user.uid, user.gid);
    request.detachStandardStreams = true;
    Platform::Processes::Credentials credentials;
    credentials.uid = user.uid;
    credentials.gid = user.gid;
    credentials.groups = {user.gid};
    request.user = credentials;
    Platform::Processes::Child child;
    if (!Platform::Processes::Start(request, child)) return -1;
    int code = -1;
    if (child.WaitFor(bound, code)) return code;
    ::kill(child.Pid(), SIGKILL);
    child.Wait(code);
    return -1;
}

// Waits until no scan runs, as root's program reads the scanner: a user's scan the command line started runs on after
// the program ended, and the next user's start would be refused while it does.
bool NoScanRuns() {
    namespace Kernel = CorvaneServiceKernel;
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcScanner> scanner(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>()));
    scanner.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return CorvaneTestSupport::PollUntil([&] { return !CorvaneScanner::State::Running(scanner.CurrentState()); }, 60s);
}

// The service on its data folder of 300 MiB, inside the mount namespace of InPrivateMount.
class ServiceOnItsDisk {
  public:
    explicit ServiceOnItsDisk(const fs::path& watched)
        : watched_(watched), data_(watched / "appdata" / "Tallomir" / "Corvane 11") {
        fs::create_directories(data_);
        const std::string options = "size=" + std::to_string(DataFolderBytes) + ",mode=0755";
        EXPECT_EQ(::mount("corvane-data", data_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()), 0);
        service_.emplace(watched, "not used", true);
        // The users' test files stay where they are written: what is asked here is what the scans and their cleans do.
        ::setenv("CORVANE_ON_ACCESS_MOUNTS", "", 1);
    }

    bool Start() { return service_->Start(false); }

    const fs::path& Data() const { return data_; }
    fs::path InstallFolder() const { return service_->InstallFolder(); }
    const std::string& Eicar() const { return service_->Eicar(); }

    // Root's control: root's test file is found by root's scan, recorded, and quarantined; the reserve is free.
    void RootsControl() {
        EXPECT_GE(Available(data_), CorvaneCommon::DataFolderReserve(DataFolderBytes)) << "the reserve is free";
        const User root{0, 0, "root"};
        const fs::path folder = FolderOf(watched_, root);
        WriteOwned(folder / "roots-eicar.com", Eicar(), root);
        const OwnScanOutcome roots = ScanAndCleanAs(0, 0, folder);
        EXPECT_EQ(roots.step, OwnScanOutcome::Done) << roots.why;
        EXPECT_EQ(roots.found, 1u) << "root's detection is recorded";
        EXPECT_EQ(roots.quarantined, 1u) << roots.why;
    }

  private:
    fs::path watched_;
    fs::path data_;
    std::optional<WatchedService> service_;
};

// The entries below `root`, folders first, without following a link; as root sees them.
void Entries(const fs::path& root, std::vector<fs::path>& folders, std::vector<fs::path>& files) {
    folders.push_back(root);
    for (fs::recursive_directory_iterator entry(root), end; entry != end; ++entry) {
        const fs::file_status status = entry->symlink_status();
        if (fs::is_directory(status))
            folders.push_back(entry->path());
        else if (fs::is_regular_file(status))
            files.push_back(entry->path());
    }
}

// In a child as the user: every folder tried for a new file and a new folder, every file for a write at its end. The
// entries the user could create or grow (and what it made is removed again), one a line; "(not run)" when the child
// could not take the user.
std::string WritableBy(const User& user, const std::vector<fs::path>& folders, const std::vector<fs::path>& files) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return "(not run)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::setgroups(1, &user.gid) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(126);
        std::string found;
        const std::string probe = "probe-" + std::to_string(::getpid());
        for (const fs::path& folder : folders) {
            const int made =
                ::open((folder / probe).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (made >= 0) {
                ::close(made);
                ::unlink((folder / probe).c_str());
                found += "created in " + folder.string() + "\n";
            }
            if (::mkdir((folder / (probe + "-folder")).c_str(), 0700) == 0) {
                ::rmdir((folder / (probe + "-folder")).c_str());
                found += "a folder made in " + folder.string() + "\n";
            }
        }
        for (const fs::path& file : files) {
            const int opened = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (opened >= 0) {
                ::close(opened);
                found += "grown: " + file.string() + "\n";
            }
        }
        if (::write(channel[1], found.data(), found.size()) != static_cast<ssize_t>(found.size())) ::_exit(1);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string found;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        found.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? found : "(not run)";
}

// The files of a user's own program logs folder (its state folder of the run) whose names hold `part`.
std::vector<std::string> UsersFiles(const User& user, const char* folder, const std::string& part) {
    std::vector<std::string> names;
    const fs::path logs =
        fs::path(CorvaneTestSupport::StateHomeFor(user.uid, user.gid)) / "Tallomir" / "Corvane 11" / folder;
    boost::system::error_code error;
    for (fs::directory_iterator entry(logs, error), end; !error && entry != end; entry.increment(error))
        if (entry->path().filename().string().find(part) != std::string::npos)
            names.push_back(entry->path().filename().string());
    return names;
}

// Runs `body` with nobody, daemon and the service on its disk, inside a mount namespace of its own (InPrivateMount),
// ended after `alarm`; skipped where the machine has not the users or cannot run nobody's programs.
void WithTheUsers(const std::function<void(const fs::path& watched, const User& nobody, const User& daemon,
                                           ServiceOnItsDisk& service)>& body,
                  std::chrono::seconds alarm) {
    if (::geteuid() != 0) GTEST_SKIP() << "the service and the programs of other users need root";
    if (!UserNamed("nobody") || !UserNamed("daemon")) GTEST_SKIP() << "no users nobody and daemon here";
    if (!NobodyMayRun(fs::path(CORVANE_INSTALL_ROOT) / InstallFolderName / "CorvaneCommandLine"))
        GTEST_SKIP() << "nobody cannot run the install tree's programs here";
    InPrivateMount(
        [&](const fs::path& watched) {
            ServiceOnItsDisk service(watched);
            body(watched, *UserNamed("nobody"), *UserNamed("daemon"), service);
        },
        false, alarm);
}

TEST(UserShares, NothingBelowTheDataFolderIsAUsersToWriteOnceEveryProgramOfTheUsersRan) {
    WithTheUsers(
        [](const fs::path& watched, const User& nobody, const User& daemon, ServiceOnItsDisk& service) {
            // What an earlier version let nobody keep in the data folder: a log folder open to every user, and a log of
            // nobody's in it (the disk was full 0.1 s later).
            const fs::path logs = service.Data() / "Logs";
            fs::create_directories(logs / "nobody");
            ASSERT_EQ(::chmod(logs.c_str(), 01777), 0);
            WriteOwned(logs / "CorvaneDesktop-nobody.log", std::string(MiB, 'x'), nobody);
            ASSERT_EQ(::chown((logs / "nobody").c_str(), nobody.uid, nobody.gid), 0);
            ASSERT_TRUE(service.Start());
            struct stat status {};
            ASSERT_EQ(::stat(logs.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0755u);
            EXPECT_EQ(status.st_uid, 0u);
            EXPECT_FALSE(fs::exists(logs / "CorvaneDesktop-nobody.log"));
            EXPECT_FALSE(fs::exists(logs / "nobody"));

            // Every program of the users': the command line's scan as nobody and as daemon, the file managers' scan,
            // the tray as nobody (it ends with the session bus it does not find), the desktop as nobody until it
            // crashes.
            const fs::path install = service.InstallFolder();
            CopySkin(install);
            for (const User& user : {nobody, daemon}) {
                const fs::path folder = FolderOf(watched, user);
                WriteOwned(folder / "eicar.com", service.Eicar(), user);
                EXPECT_EQ(RunAs(user, {(install / "CorvaneCommandLine").string(), "--custom", folder.string()}), 0)
                    << user.name;
                EXPECT_TRUE(NoScanRuns());
            }
            // The file managers' scan (it keeps no log), whatever its scan finds.
            RunAs(nobody, {(install / "CorvaneShellExtension").string(), "--scan", FolderOf(watched, nobody).string()});
            EXPECT_TRUE(NoScanRuns());
            RunAs(nobody, {(install / "CorvaneTray").string()}, 30s);
            const fs::path runtime = watched / "nobody-runtime";
            fs::create_directories(runtime);
            ASSERT_EQ(::chown(runtime.c_str(), nobody.uid, nobody.gid), 0);
            ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
            Platform::Processes::Child desktop =
                StartAsNobody(install / "CorvaneDesktop", {"XDG_RUNTIME_DIR=" + runtime.string()});
            // Its own log, not one of a desktop another program of nobody's started: once it is there, the desktop's
            // crash filter is in place.
            const std::string own = "PID" + std::to_string(desktop.Pid()) + "_CorvaneDesktop.log";
            EXPECT_TRUE(CorvaneTestSupport::PollUntil([&] { return !UsersFiles(nobody, "Logs", own).empty(); }, 60s));
            ::kill(desktop.Pid(), SIGSEGV);
            int code = 0;
            EXPECT_TRUE(desktop.WaitFor(60s, code));
            EXPECT_EQ(code, 128 + SIGSEGV);

            // Each wrote in its user's own folder.
            for (const char* program : {"_CorvaneCommandLine.log", "_CorvaneTray.log", "_CorvaneDesktop.log"})
                EXPECT_FALSE(UsersFiles(nobody, "Logs", program).empty()) << program;
            EXPECT_FALSE(UsersFiles(daemon, "Logs", "_CorvaneCommandLine.log").empty());
            EXPECT_EQ(UsersFiles(nobody, "CrashDumps", "_Corvane11Desktop.txt").size(), 1u);

            // What the users' programs started of their own (a desktop the file managers' scan opens, a tray a
            // desktop starts) ends with the test.
            for (const char* program : {"CorvaneDesktop", "CorvaneTray"})
                for (pid_t left; (left = ProcessOf(fs::canonical(install / program))) > 0;) {
                    ::kill(left, SIGKILL);
                    CorvaneTestSupport::PollUntil(
                        [&] { return ::kill(left, 0) != 0 || ProcessOf(fs::canonical(install / program)) != left; },
                        10s);
                }

            std::vector<fs::path> folders, files;
            Entries(service.Data(), folders, files);
            std::cerr << "walked " << folders.size() << " folders and " << files.size() << " files\n";
            EXPECT_GT(folders.size(), 5u);
            EXPECT_GT(files.size(), 5u);
            for (const User& user : {nobody, daemon})
                EXPECT_EQ(WritableBy(user, folders, files), "") << "what " << user.name << " could write";
            service.RootsControl();
        },
        280s);
}

// One round of nobody's: eight 2 MiB zips, each holding the test file beside bytes that do not compress.
void WriteZips(const fs::path& folder, int round, const User& user, const std::string& eicar) {
    static std::mt19937_64 random(0x5EED);
    std::string filler(2 * MiB - 4096, '\0');
    for (int i = 0; i < 8; ++i) {
        for (char& byte : filler) byte = static_cast<char>(random());
        WriteOwned(folder / ("r" + std::to_string(round) + "-" + std::to_string(i) + ".zip"),
                   CorvaneTestSupport::ZipArchive({{"filler.bin", filler}, {"eicar.com", eicar}}), user);
    }
}

TEST(UserShares, OneUsersQuarantineLeavesTheOthersTheirScansAndQuarantines) {
    WithTheUsers(
        [](const fs::path& watched, const User& nobody, const User& daemon, ServiceOnItsDisk& service) {
            ASSERT_TRUE(service.Start());
            const std::uint64_t share =
                CorvaneCommon::UserBytesOf(CorvaneCommon::UserStore::Quarantine, DataFolderBytes);
            const fs::path zips = FolderOf(watched, nobody);
            std::uint64_t taken = 0;
            OwnScanOutcome round;
            for (int rounds = 0; rounds < 40; ++rounds) {
                WriteZips(zips, rounds, nobody, service.Eicar());
                round = ScanAndCleanAs(nobody.uid, nobody.gid, zips);
                ASSERT_EQ(round.step, OwnScanOutcome::Done) << round.why;
                taken += round.quarantined;
                if (round.failed != 0) break;
            }
            std::cerr << "nobody's quarantine took " << taken << " zips; then: " << round.why << "\n";
            EXPECT_NE(round.why.find("QuarantineFull"), std::string::npos) << "refused for nobody's own part";
            EXPECT_EQ(round.why.find("DataDiskFull"), std::string::npos) << "never for the disk's reserve";
            EXPECT_GT(taken, 8u);
            EXPECT_LE(taken * 2 * MiB, share + 2 * MiB);
            EXPECT_GT(Available(service.Data()), CorvaneCommon::DataFolderReserve(DataFolderBytes) + 100 * MiB);

            // The second user: its custom scan runs, and its test file goes into the quarantine.
            const fs::path own = FolderOf(watched, daemon);
            WriteOwned(own / "daemon-eicar.com", service.Eicar(), daemon);
            const OwnScanOutcome daemons = ScanAndCleanAs(daemon.uid, daemon.gid, own);
            EXPECT_EQ(daemons.step, OwnScanOutcome::Done) << daemons.why;
            EXPECT_EQ(daemons.end, ScannerHistoryReport::Whole);
            EXPECT_EQ(daemons.found, 1u);
            EXPECT_EQ(daemons.quarantined, 1u) << daemons.why;
            service.RootsControl();
        },
        280s);
}

// A folder of `count` files holding the test file, each at a path of `length` bytes: folders of 200 bytes down to
// where the name fits.
std::vector<fs::path> LongPaths(const fs::path& base, std::size_t count, std::size_t length, const User& user) {
    fs::path folder = base;
    while (folder.string().size() + 1 + 200 + 1 + 64 < length) {
        folder /= std::string(200, 'd');
        fs::create_directory(folder);
        EXPECT_EQ(::chown(folder.c_str(), user.uid, user.gid), 0);
    }
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = "f" + std::to_string(i) + "-";
        name += std::string(length - folder.string().size() - 1 - name.size() - 4, 'p') + ".com";
        files.push_back(folder / name);
    }
    return files;
}

TEST(UserShares, AUsersScansOfLongPathsCleanedByDeletionRunWholeRoundAfterRound) {
    WithTheUsers(
        [](const fs::path& watched, const User& nobody, const User&, ServiceOnItsDisk& service) {
            ASSERT_TRUE(service.Start());
            const fs::path base = FolderOf(watched, nobody);
            const std::vector<fs::path> files = LongPaths(base, 500, 3865, nobody);
            ASSERT_EQ(files.front().string().size(), 3865u);
            for (int round = 1; round <= 10; ++round) {
                for (const fs::path& file : files) WriteOwned(file, service.Eicar(), nobody);
                const OwnScanOutcome scan = ScanAndCleanAs(nobody.uid, nobody.gid, base, ScanAction::Delete);
                ASSERT_EQ(scan.step, OwnScanOutcome::Done) << "round " << round << ": " << scan.why;
                std::ostringstream lines;
                for (const std::string& line : scan.notScanned) lines << line << "; ";
                EXPECT_EQ(scan.end, ScannerHistoryReport::Whole) << "round " << round << ": " << lines.str();
                EXPECT_EQ(scan.found, files.size()) << "round " << round;
                EXPECT_EQ(scan.deleted, files.size()) << "round " << round << ": " << scan.why;
            }
            service.RootsControl();
        },
        580s);
}

// What a scan of the user's own made, as that user's program reads it: the caller's newest report.
struct OwnReport {
    bool read = false;
    std::uint64_t id = 0;
    std::int32_t end = ScannerHistoryReport::Whole;
    std::uint64_t files = 0;
    std::string lines;
    // Whether the start waited its turn behind another user's run.
    bool waited = false;
    // From the start asked to the report's end, when this is the scan the call started.
    std::chrono::milliseconds took{0};
};

// In a child as `user`: with `openArchives`, first has the user's custom scans open archives; with `folder`, sets the
// user's custom list to it, starts the scan and waits up to `bound` for the scan's own report to end (the scanner's
// state is no help: another user's run, paused for this one, goes on right after it); without, reads the user's
// newest report. Its fields cross the pipe on a line, the report's lines on the next.
OwnReport OwnReportAs(const User& user, const std::optional<fs::path>& folder, std::chrono::seconds bound = 120s,
                      bool openArchives = false) {
    namespace Kernel = CorvaneServiceKernel;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return OwnReport();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(static_cast<unsigned>(bound.count()) + 30);
        if (::setgroups(1, &user.gid) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(126);
        OwnReport report;
        try {
            ProgramClients clients;
            auto& scanner = clients.scanner;
            auto& history = clients.history;
            const auto pid = static_cast<std::uint32_t>(::getpid());
            if (openArchives) scanner.ScanArchives(CorvaneCommon::ScanType::Custom, true);
            std::uint64_t last = 0;
            const bool hadReport = history.LastReportId(last);
            const auto asked = std::chrono::steady_clock::now();
            Kernel::ScannerHistoryReport read;
            const auto ended = [&] {
                std::uint64_t newest = 0;
                if (!history.LastReportId(newest) || (folder && hadReport && newest == last)) return false;
                history.QueryReport(newest, read);
                return read.Id == newest && !read.EndTime.empty();
            };
            if (folder) {
                scanner.ClearScanPaths(CorvaneCommon::ScanType::Custom);
                scanner.AddScanPaths(CorvaneCommon::ScanType::Custom, {folder->wstring()});
                try {
                    scanner.StartScanner(CorvaneCommon::ScanType::Custom, pid);
                } catch (const RCF::RemoteException& waits) {
                    // Another user's run holds the scanner: the start was taken and runs by itself in its turn.
                    if (waits.getSubSystemError() != Kernel::ScanWaitsItsTurnError) throw;
                    report.waited = true;
                }
            }
            if (CorvaneTestSupport::PollUntil(ended, folder ? bound : 5s)) {
                report.read = true;
                report.id = read.Id;
                report.end = read.End;
                report.files = read.FilesScanned;
                for (const Kernel::ScannerHistoryPathNotScanned& line : read.PathsNotScanned)
                    report.lines += StringHelper::ToNarrow(line.Reason) + " " + std::to_string(line.Count) + "; ";
                report.took =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
            }
        } catch (const std::exception& failure) {
            report.lines = failure.what();
        }
        std::ostringstream text;
        text << report.read << " " << report.id << " " << report.end << " " << report.files << " "
             << report.took.count() << " " << report.waited << "\n"
             << report.lines;
        const std::string written = text.str();
        const ssize_t put = ::write(channel[1], written.data(), written.size());
        ::_exit(put == static_cast<ssize_t>(written.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    OwnReport report;
    if (child < 0) {
        ::close(channel[0]);
        return report;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::istringstream in(text);
    long long took = 0;
    in >> report.read >> report.id >> report.end >> report.files >> took >> report.waited;
    report.took = std::chrono::milliseconds(took);
    in.ignore(1);
    std::getline(in, report.lines);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report.read = false;
    return report;
}

// The scanner's turn (the scanner module's ScanTurns::Turn).
constexpr std::chrono::seconds ScanTurn = 30s;

// nobody's 2,000 small zips, a member each.
constexpr int TurnFiles = 2000;

void WriteTurnFiles(const fs::path& folder, const User& user) {
    for (int file = 0; file < TurnFiles; ++file)
        WriteOwned(folder / ("z" + std::to_string(file) + ".zip"),
                   CorvaneTestSupport::ZipArchive({{"m.txt", "nobody's member " + std::to_string(file)}}), user);
}

// Paces the engine so that nobody's scan of its files alone outlasts a turn of 30 s (at least 35 s; a minute is
// aimed at) on any machine: the time a file takes is slept, which a loaded machine does not shorten, and the
// scanning threads (one a processor) share the files. The pace is still measured on a scan alone, which no one waits
// behind, and set again from what it took. The time the last scan alone took.
std::chrono::milliseconds PaceForAMinute(const fs::path& folder, const PacedEngine& engine, const User& user) {
    constexpr std::int64_t Wanted = 60000;
    const std::int64_t threads = std::max(1u, std::thread::hardware_concurrency());
    std::int64_t perFile = Wanted * threads / TurnFiles + 1;
    std::chrono::milliseconds took{0};
    for (int tried = 0; tried < 3; ++tried) {
        engine.Set(static_cast<long>(perFile));
        const OwnReport alone = OwnReportAs(user, folder, 400s);
        if (!alone.read) return took;
        took = alone.took;
        std::cerr << "nobody's scan alone of " << TurnFiles << " files at " << perFile << " ms each took "
                  << took.count() << " ms\n";
        if (took >= 35s) break;
        perFile = perFile * Wanted / std::max<std::int64_t>(took.count(), 500) + 1;
    }
    return took;
}

TEST(UserShares, AUsersLongScanStandsPausedForAnothersTurnAndGoesOnWholeRoundAfterRound) {
    WithTheUsers(
        [](const fs::path& watched, const User& nobody, const User& daemon, ServiceOnItsDisk& service) {
            // In this child alone: the pace's settings go with it.
            const PacedEngine engine(CORVANE_INSTALL_ROOT, watched / "engine-pace");
            PacedEngine::Into(watched / "install");
            ASSERT_TRUE(service.Start());
            const fs::path files = FolderOf(watched, nobody) / "zips";
            fs::create_directories(files);
            ASSERT_EQ(::chown(files.c_str(), nobody.uid, nobody.gid), 0);
            OwnReportAs(nobody, std::nullopt, 5s, true);
            WriteTurnFiles(files, nobody);
            ASSERT_GT(PaceForAMinute(files, engine, nobody), 35s) << "nobody's scan alone lasts past a turn";
            const fs::path own = FolderOf(watched, daemon);
            WriteOwned(own / "one.txt", "daemon's one file", daemon);
            const std::string console = (service.InstallFolder() / "CorvaneCommandLine").string();
            for (int round = 1; round <= 3; ++round) {
                std::atomic<bool> running{true};
                const auto began = std::chrono::steady_clock::now();
                std::future<int> nobodys = std::async(std::launch::async, [&] {
                    const int code = RunAs(nobody, {console, "--custom", files.string()}, 400s);
                    running = false;
                    return code;
                });
                std::this_thread::sleep_for(2s);
                std::vector<OwnReport> daemons;
                int duringNobodys = 0;
                while (running) {
                    const OwnReport scan = OwnReportAs(daemon, own);
                    if (scan.read && scan.waited && running) ++duringNobodys;
                    daemons.push_back(scan);
                    for (int waited = 0; waited < 100 && running; ++waited) std::this_thread::sleep_for(100ms);
                }
                const int code = nobodys.get();
                const auto took =
                    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began);
                const OwnReport whole = OwnReportAs(nobody, std::nullopt);
                std::cerr << "round " << round << ": nobody's console exited " << code << " after " << took.count()
                          << " s; report " << whole.id << ", end " << whole.end << ", " << whole.files
                          << " files scanned; daemon scanned " << daemons.size() << " times, " << duringNobodys
                          << " during nobody's scan\n";
                ASSERT_GT(took, ScanTurn) << "nobody's scan is long enough to meet a turn's end";
                EXPECT_EQ(code, 0) << "round " << round;
                ASSERT_TRUE(whole.read) << "round " << round;
                EXPECT_EQ(whole.end, ScannerHistoryReport::Whole) << "round " << round << ": " << whole.lines;
                EXPECT_EQ(whole.files, static_cast<std::uint64_t>(TurnFiles)) << "round " << round;
                EXPECT_GE(duringNobodys, 1) << "round " << round << ": daemon's scan ran while nobody's stood";
                for (const OwnReport& scan : daemons) {
                    ASSERT_TRUE(scan.read) << "round " << round << ": " << scan.lines;
                    EXPECT_EQ(scan.end, ScannerHistoryReport::Whole) << "round " << round;
                    EXPECT_EQ(scan.files, 1u) << "round " << round;
                    // Asked while nobody's run holds the scanner, daemon's waits at most the rest of nobody's turn.
                    EXPECT_LT(scan.took, 45s) << "round " << round;
                }
                EXPECT_TRUE(NoScanRuns());
            }
            service.RootsControl();
        },
        850s);
}

}  // namespace
