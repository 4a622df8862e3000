// What one user can make the real service keep on its data folder, each case with root's control after it. The
// service runs from a copy of the install tree, its data folder on a small memory file system of its own and
// on-access scanning watching only a mount of the test's own, all in a mount namespace the test makes:
//  - nobody floods a watched folder with the test file under new names, each written and read (and removed some
//    thousands of files later), with detections moved to the quarantine;
//  - nobody scans and quarantines its own 2 MiB zips holding the test file, round after round, until nobody's part of
//    the disk is full;
// each leaves the data folder's reserve free (what the service keeps there for administrators' changes and every
// user's detections), and after it root's test file is still refused and recorded, and root's exclusion stored;
//  - on a data folder of 300 MiB, nobody fills its file system from a folder of nobody's beside the data folder:
//    root's scan runs and is recorded, root's on-access detection is recorded and root's change is stored (from the
//    room the service's stores hold in their own files); once even that room is gone, root's change is refused as
//    not stored, never answered as made;
//  - on a data folder of 300 MiB, six users one after the other quarantine their own 2 MiB zips until refused: the
//    users together stop at their total in the quarantine, the later users are refused with the users' total's
//    words, and root's scan, quarantine and detection still work.
//
// Why this size shows what a data folder of 300 MiB, a flood of two minutes and four minutes of zips would: the fault
// is growth no bound stops, and how long it takes to meet the reserve scales with the room above the reserve, which
// the test's own numbers print. Unbounded, nobody's detections filled a 300 MiB data folder in 48 s (some 6 MiB a
// second). The data folder here is 96 MiB, of which the reserve is 16 MiB (DataFolderReserve's floor), so the same
// growth meets the reserve in some 13 s: the flood's 45 s (FloodTime; some 350,000 files written, read and scanned
// in a run) are more than three times that, as two minutes were two and a half times 48 s for 300 MiB, and a run
// leaves about 72 MiB free, the user's bounds stopping the flood far from the reserve. The quarantine's rounds add
// 16 MiB each (eight 2 MiB zips of bytes no compression shrinks), so the 80 MiB above the reserve are met in the
// fifth round (a run: 32 zips taken, then the refusal with its reason), where 300 MiB would take some 17 rounds, the
// four minutes: the test runs until the service refuses, QuarantineTime only bounding a service that never does.
#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneTestSupport/ArchiveSamples.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "OwnScan.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace IntegrationTests;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneScanner::State;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
constexpr int Skipped = 77;
constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t DataFolderBytes = 96 * MiB;
// The data folder of the cases of what all users share, as the service's users meet it.
constexpr std::uint64_t SharedDataFolderBytes = 300 * MiB;
constexpr std::chrono::seconds FloodTime(45);
constexpr std::chrono::seconds QuarantineTime(150);
// How many of its latest files each of nobody's flooding threads keeps.
constexpr long Kept = 2000;

// The EICAR test file, put together at run time so that no file of the project is one.
std::string Eicar() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-") + "ANTIVIRUS-TEST-FILE!$H+H*";
}

// What the data folder's file system still gives an unprivileged writer, and what the service keeps of it.
std::uint64_t Available(const fs::path& folder) {
    struct statvfs space {};
    return ::statvfs(folder.c_str(), &space) == 0 ? static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize : 0;
}

// Runs `work` in a child process as nobody (no groups but its own); its exit code, 254 when the child could not take
// the user, 253 when it did not end within `bound` (then it is killed).
int AsNobody(const std::function<int()>& work, std::chrono::seconds bound) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return 254;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {gid};
        if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(254);
        ::_exit(work());
    }
    if (child < 0) return 254;
    int status = 0;
    if (!CorvaneTestSupport::PollUntil([&] { return ::waitpid(child, &status, WNOHANG) != 0; }, bound)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return 253;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 253;
}

// The running service as root's programs see it; root is an administrator.
struct RootsPrograms {
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcRealTimeProtectionHistory> history{
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcRealTimeProtectionHistory>())};
    Kernel::RcfClient<Kernel::IRpcIgnoreList> exclusions{
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcIgnoreList>())};

    RootsPrograms() {
        history.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
        exclusions.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    }
    // Whether the real-time history holds a record of the file.
    bool Recorded(const fs::path& file) {
        std::vector<CorvaneRealTimeProtectionHistory::Record> records;
        history.QueryRecords(0, 10000, records);
        for (const auto& record : records) {
            CorvaneRealTimeProtectionHistory::RTPInfectedObject object;
            if (record.Type == CorvaneRealTimeProtectionHistory::RecordType::RTPInfectedObject &&
                history.QueryObject(record.ObjectId, object) && object.ObjectPath == file.wstring())
                return true;
        }
        return false;
    }
};

// The service from a copy of the install tree on the watched mount, its data folder on a small file system of its
// own, real-time protection moving detections to the quarantine. Made in the child that entered the namespace.
class ServiceOnASmallDataFolder {
  public:
    ServiceOnASmallDataFolder(const fs::path& watched, const fs::path& data) : watched_(watched), data_(data) {
        ::setenv("CORVANE_COMMON_APPDATA", data.c_str(), 1);
        ::setenv("CORVANE_ON_ACCESS_MOUNTS", watched.c_str(), 1);
        CopyInstallTree(InstallRoot, watched / "install");
        CorvaneDemoClient::WriteDefinitions(watched / "install" / AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        const fs::path options = data / "Tallomir" / "Corvane 11" / "Options";
        fs::create_directories(options);
        sqlitepp::session settings((options / "RealTimeProtection.db").string());
        settings.exec("create table if not exists default_action(id integer primary key, action integer)");
        settings.exec("insert or replace into default_action(id, action) values(1, 7)");
    }

    // Starts the service and waits until it refuses the probe written before the start.
    bool Start() {
        const fs::path probe = watched_ / "probe.com";
        CorvaneTestSupport::WriteFile(probe, Eicar());
        service_.emplace(watched_ / "install" / InstallFolderName);
        return service_->Started() && CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)) &&
               CorvaneTestSupport::PollUntil([&] { return OpenError(probe) == EPERM; }, std::chrono::seconds(60));
    }

    // Root's control: root's test file written in the watched folder is refused (or already taken away at its
    // close) and recorded, and root's exclusion is stored. The number of the check that failed, 0 when all held.
    int RootsControl(std::uint64_t dataFolderBytes = DataFolderBytes) {
        if (fs::exists(data_) && Available(data_) < CorvaneCommon::DataFolderReserve(dataFolderBytes)) {
            std::cerr << "the reserve is not free: " << Available(data_) << " bytes left\n";
            return 60;
        }
        return RootsDetectionAndChange(60);
    }

    // Root's test file in the watched folder is refused (or taken away at its close) and recorded, and root's
    // exclusion is stored. The number of the check that failed (from `first`), 0 when all held.
    int RootsDetectionAndChange(int first) {
        if (const int failed = RootsDetection(first)) return failed;
        bool answered = false;
        if (const int failed = RootsChange(first + 4, answered, "roots")) return failed;
        return answered ? 0 : first + 4;
    }

    // Root's test file `name`-eicar.com in the watched folder is refused (or taken away at its close) and recorded,
    // and, with `gone`, taken away (the quarantine needs the room of its content, which a full disk has not).
    int RootsDetection(int first, const std::string& name = "roots", bool gone = true) {
        RootsPrograms programs;
        const fs::path roots = watched_ / (name + "-eicar.com");
        CorvaneTestSupport::WriteFile(roots, Eicar());
        const int opened = OpenError(roots);
        if (opened != EPERM && opened != ENOENT) return first + 1;
        if (!CorvaneTestSupport::PollUntil([&] { return programs.Recorded(roots); }, std::chrono::seconds(60)))
            return first + 2;
        if (gone && !CorvaneTestSupport::PollUntil([&] { return !fs::exists(roots); }, std::chrono::seconds(60)))
            return first + 3;
        return 0;
    }

    // Root's exclusion of `name`-excluded: answered as made (`answered`), and then stored, or refused with the full
    // disk's words. The number of the check that failed (from `first`), 0 when it held.
    int RootsChange(int first, bool& answered, const std::string& name) {
        RootsPrograms programs;
        const std::wstring excluded = (watched_ / (name + "-excluded")).wstring();
        fs::create_directories(watched_ / (name + "-excluded"));
        try {
            programs.exclusions.AddExcludePaths({excluded});
        } catch (const RCF::Exception& refused) {
            const std::string reason = refused.getErrorString();
            std::cerr << "root's exclusion was refused: " << reason << "\n";
            answered = false;
            return reason.find("the change could not be stored") != std::string::npos ? 0 : first + 1;
        }
        answered = true;
        if (!CorvaneTestSupport::PollUntil([&] { return programs.exclusions.IsExcludePathExists(excluded); },
                                           std::chrono::seconds(60)))
            return first + 2;
        return 0;
    }

    const fs::path& Data() const { return data_; }

  private:
    fs::path watched_;
    fs::path data_;
    std::optional<RunningService> service_;
};

// Runs `run` in a forked child that made a mount namespace of its own with the watched mount (1 GiB) and the small
// data folder, and reports its outcome: the number of the check that failed, or a skip where the machine cannot.
void InOwnMounts(int (*run)(const fs::path& watched, const fs::path& data, const fs::path& plain),
                 std::chrono::seconds alarm, std::uint64_t dataFolderBytes = DataFolderBytes) {
    if (::geteuid() != 0) GTEST_SKIP() << "the minifilter's permission events and nobody's programs need root";
    if (!::getpwnam("nobody")) GTEST_SKIP() << "no user nobody here";
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path root = fs::canonical(folder.Path());
    for (const char* name : {"watched", "data", "plain"}) fs::create_directories(root / name);
    ::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(static_cast<unsigned>(alarm.count()));
        const std::string dataSize = "size=" + std::to_string(dataFolderBytes) + ",mode=0755";
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", (root / "watched").c_str(), "tmpfs", 0, "size=1g,mode=0755") != 0 ||
            ::mount("tmpfs", (root / "data").c_str(), "tmpfs", 0, dataSize.c_str()) != 0)
            ::_exit(Skipped);
        int result = 1;
        try {
            result = run(root / "watched", root / "data", root / "plain");
        } catch (const std::exception& failure) {
            std::cerr << failure.what() << "\n";
            result = 2;
        }
        ::umount2((root / "watched").c_str(), MNT_DETACH);
        ::umount2((root / "data").c_str(), MNT_DETACH);
        ::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == Skipped) GTEST_SKIP() << "no private mount namespace or permission events here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed (see above)";
}

// nobody's flood: eight threads write the test file under new names in nobody's own watched folder and read each,
// for FloodTime. Every open of a written file is refused or finds it taken away.
int RunFlood(const fs::path& watched, const fs::path& data, const fs::path&) {
    ServiceOnASmallDataFolder service(watched, data);
    const fs::path flood = watched / "nobody";
    fs::create_directories(flood);
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::chown(flood.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return 3;
    if (!service.Start()) return 10;
    const std::string eicar = Eicar();
    const int flooded = AsNobody(
        [&] {
            std::atomic<long> written{0};
            std::atomic<long> opened{0};
            const auto until = std::chrono::steady_clock::now() + FloodTime;
            std::vector<std::thread> threads;
            for (int t = 0; t < 8; ++t)
                threads.emplace_back([&, t] {
                    for (long n = 0; std::chrono::steady_clock::now() < until; ++n) {
                        const fs::path file = flood / ("t" + std::to_string(t) + "-" + std::to_string(n) + ".com");
                        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                        if (descriptor < 0) continue;
                        const bool whole =
                            ::write(descriptor, eicar.data(), eicar.size()) == static_cast<ssize_t>(eicar.size());
                        ::close(descriptor);
                        if (!whole) continue;
                        ++written;
                        // Read as a user would: refused, or gone into the quarantine at its close.
                        const int error = OpenError(file);
                        if (error == 0) ++opened;
                        // The files left (those the quarantine does not take) are kept for a while, so each is still
                        // there when its detection is cleaned; only the watched mount's room ends them.
                        if (n >= Kept)
                            ::unlink(
                                (flood / ("t" + std::to_string(t) + "-" + std::to_string(n - Kept) + ".com")).c_str());
                    }
                });
            for (std::thread& thread : threads) thread.join();
            std::cerr << "nobody wrote the test file " << written << " times; " << opened << " opens went through\n";
            return opened == 0 && written > 1000 ? 0 : 1;
        },
        FloodTime + std::chrono::seconds(60));
    if (flooded != 0) return 20 + std::min(flooded, 9);
    std::cerr << "after the flood the data folder has " << Available(data) / MiB << " MiB left\n";
    return service.RootsControl();
}

// nobody's own quarantine: rounds of eight 2 MiB zips, each holding the test file beside incompressible bytes,
// written to nobody's folder (not watched), scanned and cleaned as nobody, until the service refuses to take more
// (nobody's part of the disk) or QuarantineTime is over.
int RunQuarantine(const fs::path& watched, const fs::path& data, const fs::path& plain) {
    ServiceOnASmallDataFolder service(watched, data);
    const fs::path zips = plain / "zips";
    const struct passwd* nobody = ::getpwnam("nobody");
    fs::create_directories(zips);
    if (::chown(zips.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return 3;
    if (!service.Start()) return 10;
    std::mt19937_64 random(0x5EED);
    std::string filler(2 * MiB - 4096, '\0');
    int rounds = 0;
    int taken = 0;
    std::string why;
    const auto until = std::chrono::steady_clock::now() + QuarantineTime;
    while (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 8; ++i) {
            for (char& byte : filler) byte = static_cast<char>(random());
            const fs::path zip = zips / ("r" + std::to_string(rounds) + "-" + std::to_string(i) + ".zip");
            CorvaneTestSupport::WriteFile(
                zip, CorvaneTestSupport::ZipArchive({{"filler.bin", filler}, {"eicar.com", Eicar()}}));
            if (::chown(zip.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return 4;
        }
        ++rounds;
        const OwnScanOutcome round = ScanAndCleanAs(nobody->pw_uid, nobody->pw_gid, zips);
        why = round.why;
        taken += static_cast<int>(round.quarantined);
        if (round.step == OwnScanOutcome::Done && round.failed == 0) continue;
        if (round.step == OwnScanOutcome::Done || round.step == OwnScanOutcome::Refused) break;
        return 20 + round.step;
    }
    std::cerr << "nobody's quarantine took " << taken << " zips in " << rounds << " rounds; then: " << why << "\n";
    if (std::chrono::steady_clock::now() >= until) return 30;  // the service never refused: nobody's part stayed open
    // The clean that met nobody's part of the disk says so in the detections it could not move.
    if (why.find("QuarantineFull") == std::string::npos) return 31;
    if (taken < 2) return 32;
    return service.RootsControl();
}

// Fills `folder` (nobody's) as nobody until nothing more fits; the bytes written, or nothing when nobody could not.
std::optional<std::uint64_t> FillAsNobody(const fs::path& folder) {
    std::uint64_t written = 0;
    const int filled = AsNobody(
        [&] {
            const int file = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (file < 0) return 1;
            const std::string block(MiB, 'n');
            for (std::size_t size = block.size(); size >= 512; size /= 2)
                while (::write(file, block.data(), size) == static_cast<ssize_t>(size)) {
                }
            ::close(file);
            return 0;
        },
        std::chrono::seconds(120));
    if (filled != 0) return std::nullopt;
    boost::system::error_code error;
    written = fs::file_size(folder / "filler", error);
    return error ? std::nullopt : std::optional<std::uint64_t>(written);
}

// nobody fills the data folder's file system from a folder of nobody's beside it (the data folder under /var/lib on
// one file system with /var/tmp and /home): root's scan of its test file runs and is recorded, root's on-access
// detection is recorded and root's exclusion stored, from the room the service's stores hold. Once that room is gone
// too, root's exclusion is refused as not stored.
int RunFilledFromBeside(const fs::path& watched, const fs::path& data, const fs::path& plain) {
    ServiceOnASmallDataFolder service(watched, data);
    const fs::path beside = data / "shared";
    fs::create_directories(beside);
    if (::chmod(beside.c_str(), 01777) != 0) return 3;
    const fs::path roots = plain / "roots";
    fs::create_directories(roots);
    CorvaneTestSupport::WriteFile(roots / "eicar.com", Eicar());
    if (!service.Start()) return 10;
    const std::optional<std::uint64_t> filled = FillAsNobody(beside);
    if (!filled) return 11;
    std::cerr << "nobody wrote " << *filled / MiB << " MiB beside the data folder; " << Available(data)
              << " bytes are left\n";
    if (Available(data) > MiB) return 12;

    const OwnScanOutcome scan = ScanAndCleanAs(0, 0, roots);
    std::cerr << "root's scan: step " << scan.step << ", report " << scan.report << ", " << scan.found << " found; "
              << scan.why << "\n";
    if (scan.step == OwnScanOutcome::Refused) return 20;
    if (scan.report == 0 || scan.found != 1) return 21;
    if (scan.end != Kernel::ScannerHistoryReport::Whole) return 22;
    // Its detection and its change are recorded from the stores' own room; the file stays refused where it is, since
    // the quarantine has no room for its content.
    if (const int failed = service.RootsDetection(30, "roots", false)) return failed;
    bool stored = false;
    if (const int failed = service.RootsChange(34, stored, "roots")) return failed;
    if (!stored) return 34;

    // Even the stores' own room gone: root's change is refused as not stored, or answered as made and then stored;
    // never answered as made and lost.
    CorvaneTestSupport::SmallFileSystem::FillWholly(beside / "more", data);
    bool answered = false;
    if (const int failed = service.RootsChange(40, answered, "again")) return failed;
    std::cerr << "with no room left root's change was " << (answered ? "stored" : "refused") << "\n";
    return 0;
}

// Six users one after the other quarantine their own 2 MiB zips, round after round, until the service refuses: each
// keeps no more than a user's share, all together no more than the users' total of the quarantine, the first users
// are refused for their own share and the later ones for the users' total, each in its own words. Root's scan and
// quarantine, its on-access detection and its change still work.
int RunUsersTogether(const fs::path& watched, const fs::path& data, const fs::path& plain) {
    struct Account {
        uid_t uid;
        gid_t gid;
        std::string name;
    };
    std::vector<Account> users;
    for (const char* name : {"nobody", "daemon", "bin", "sys", "games", "man"}) {
        // Copied: getpwnam's answer is overwritten by the next call.
        const struct passwd* user = ::getpwnam(name);
        if (!user) return Skipped;
        users.push_back({user->pw_uid, user->pw_gid, name});
    }
    ServiceOnASmallDataFolder service(watched, data);
    if (!service.Start()) return 10;
    std::mt19937_64 random(0x5EED);
    std::string filler(2 * MiB - 4096, '\0');
    const std::uint64_t share = CorvaneCommon::UserBytesOf(CorvaneCommon::UserStore::Quarantine, SharedDataFolderBytes);
    const std::uint64_t total =
        CorvaneCommon::UsersBytesOf(CorvaneCommon::UserStore::Quarantine, SharedDataFolderBytes);
    std::uint64_t together = 0;
    std::vector<std::string> refusals;
    for (const Account& user : users) {
        const fs::path zips = plain / user.name;
        fs::create_directories(zips);
        if (::chown(zips.c_str(), user.uid, user.gid) != 0) return 3;
        std::uint64_t taken = 0;
        std::string why;
        for (int round = 0; round < 8; ++round) {
            for (int i = 0; i < 8; ++i) {
                for (char& byte : filler) byte = static_cast<char>(random());
                const fs::path zip = zips / ("r" + std::to_string(round) + "-" + std::to_string(i) + ".zip");
                CorvaneTestSupport::WriteFile(
                    zip, CorvaneTestSupport::ZipArchive({{"filler.bin", filler}, {"eicar.com", Eicar()}}));
                if (::chown(zip.c_str(), user.uid, user.gid) != 0) return 4;
            }
            const OwnScanOutcome outcome = ScanAndCleanAs(user.uid, user.gid, zips);
            if (outcome.step != OwnScanOutcome::Done) {
                std::cerr << user.name << "'s round: step " << outcome.step << ": " << outcome.why << "\n";
                return 20 + outcome.step;
            }
            taken += outcome.quarantined;
            why = outcome.why;
            if (outcome.failed != 0) break;
        }
        std::cerr << user.name << "'s quarantine took " << taken << " zips; then: " << why << "\n";
        if (taken * 2 * MiB > share + 2 * MiB) return 30;
        together += taken * 2 * MiB;
        refusals.push_back(why);
    }
    std::cerr << "the users took " << together / MiB << " MiB together; their total is " << total / MiB << " MiB\n";
    if (together > total + 2 * MiB) return 31;
    if (together + 8 * MiB < total) return 32;
    // The first users meet their own share, the last two the users' total, each told in its own words.
    if (refusals.front().find("QuarantineFull") == std::string::npos ||
        refusals.front().find("UsersQuarantineFull") != std::string::npos)
        return 33;
    for (std::size_t later = refusals.size() - 2; later < refusals.size(); ++later)
        if (refusals[later].find("UsersQuarantineFull") == std::string::npos) return 34;

    // Root's scan, quarantine and detection, and its change.
    const fs::path roots = plain / "roots";
    fs::create_directories(roots);
    CorvaneTestSupport::WriteFile(roots / "eicar.com", Eicar());
    const OwnScanOutcome rootsScan = ScanAndCleanAs(0, 0, roots);
    if (rootsScan.step != OwnScanOutcome::Done || rootsScan.found != 1 || rootsScan.quarantined != 1) return 40;
    return service.RootsControl(SharedDataFolderBytes);
}

TEST(DataFolderShare, NobodysOnAccessFloodLeavesTheReserveAndRootsDetectionIsStillRecorded) {
    InOwnMounts(&RunFlood, FloodTime + std::chrono::seconds(230));
}

TEST(DataFolderShare, NobodysOwnQuarantineStopsAtItsPartOfTheDiskWithTheReasonAndRootsDetectionIsStillRecorded) {
    InOwnMounts(&RunQuarantine, QuarantineTime + std::chrono::seconds(200));
}

TEST(DataFolderShare, AFileSystemFilledBesideTheDataFolderLeavesRootsScanDetectionAndChangeRecorded) {
    InOwnMounts(&RunFilledFromBeside, std::chrono::seconds(400), SharedDataFolderBytes);
}

TEST(DataFolderShare, SixUsersQuarantiningOneAfterTheOtherStopAtTheUsersTotalWithItsWords) {
    InOwnMounts(&RunUsersTogether, std::chrono::seconds(700), SharedDataFolderBytes);
}

}  // namespace
