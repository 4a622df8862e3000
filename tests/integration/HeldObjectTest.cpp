// The real root service acts on the object an event or a request held, never on a name resolved again, and takes
// into the quarantine no more than it checked. The service runs as root from a copy of the install tree inside a file
// system that only a mount namespace of the test's own sees, with real-time protection watching it; what a user does
// is done by programs of nobody's.
//  - nobody, in a user and mount namespace of its own, binds its own folder at the path of root's private folder
//    (one on the watched file system, one on a file system the service does not watch) and writes the test file
//    under the names of root's files there. Whatever nobody's on-access action (Quarantine, Delete, the default),
//    root's test file, clean file and archive stay in place, unchanged and unread, in each of ten runs; root's
//    quarantine and records are as they were; nobody's detections are recorded as nobody's, refused with their
//    record; and the data disk's free space after nobody's write is the same whether root's file of that name holds
//    a threat or not.
//  - A file its owner grows through a writable descriptor of its own the moment the quarantine's partial copy
//    appears is refused, on the on-access road and on the road of the owner's own clean, and the store keeps none of
//    it.
//  - A second name in nobody's folder of root's test file (made by the test as root, as fs.protected_hardlinks would
//    forbid a user): nobody's scan of its folder and a clean with each action (Disinfect, Quarantine, Delete) leave
//    root's file as it was, and the record says why.
#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"
#include "CorvaneTestSupport/ArchiveSamples.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "NobodysNamespace.h"
#include "OwnScan.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "SyscallGate.h"
#include "WatchedService.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace IntegrationTests;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using ServiceProgramsTestSupport::WaitUntil;

const std::string TestClient = SCANNING_TEST_CLIENT;
constexpr std::uint64_t MiB = 1024 * 1024;

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

void GiveToNobody(const fs::path& path, const struct passwd& nobody) {
    ASSERT_EQ(::chown(path.c_str(), nobody.pw_uid, nobody.pw_gid), 0) << path;
}

std::uint64_t FreeBytes(const fs::path& folder) {
    struct statvfs space {};
    EXPECT_EQ(::statvfs(folder.c_str(), &space), 0);
    return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

// What a file is: its content, identity, owner, names and times, the access time among them (a read of the file moves
// it, as the test sets it before its modification time), and the change time (any write or rename moves it).
struct FileState {
    std::string content;
    struct stat status {};
    bool operator==(const FileState& other) const {
        return content == other.content && status.st_ino == other.status.st_ino &&
               status.st_ctim.tv_sec == other.status.st_ctim.tv_sec &&
               status.st_ctim.tv_nsec == other.status.st_ctim.tv_nsec && status.st_size == other.status.st_size &&
               status.st_dev == other.status.st_dev && status.st_uid == other.status.st_uid &&
               status.st_nlink == other.status.st_nlink && status.st_mode == other.status.st_mode &&
               status.st_mtim.tv_sec == other.status.st_mtim.tv_sec &&
               status.st_mtim.tv_nsec == other.status.st_mtim.tv_nsec &&
               status.st_atim.tv_sec == other.status.st_atim.tv_sec &&
               status.st_atim.tv_nsec == other.status.st_atim.tv_nsec;
    }
};

// The file's state; its content only with `read` (an open of a test file on the watched file system is on-access
// scanning's to judge, and root's own detection would be cleaned).
FileState StateOf(const fs::path& file, bool read = true) {
    FileState state;
    EXPECT_EQ(::lstat(file.c_str(), &state.status), 0) << file;
    if (!read) return state;
    // The bytes are read as the test compares them: with O_NOATIME, so the look itself moves no access time.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOATIME | O_CLOEXEC);
    EXPECT_GE(descriptor, 0) << file;
    char buffer[65536];
    for (ssize_t read; descriptor >= 0 && (read = ::read(descriptor, buffer, sizeof buffer)) > 0;)
        state.content.append(buffer, static_cast<std::size_t>(read));
    if (descriptor >= 0) ::close(descriptor);
    return state;
}

// Root's file, written with an access time before its modification time: any read of it moves the access time on.
void WriteRoots(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    CorvaneTestSupport::WriteFile(file, content);
    ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    const struct timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class HeldObjectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        nobody_ = ::getpwnam("nobody");
        if (!nobody_ || !NobodyMayRun(TestClient) || !NobodyMayRun("/usr/bin/unshare"))
            GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
        // nobody's user and mount namespace of its own, which this machine may refuse.
        if (!NobodyMayUnshare()) GTEST_SKIP() << "nobody may not make a user and mount namespace of its own here";
    }

    // The service of `watched`, started with on-access scanning, and the test's root clients of it.
    void StartService(const fs::path& watched, const std::string& large) {
        service_.emplace(watched, large, false);
        ASSERT_TRUE(service_->Start());
        realtime_.emplace(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcRealTimeProtection>()));
        quarantine_.emplace(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcQuarantine>()));
        history_.emplace(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcRealTimeProtectionHistory>()));
        ASSERT_TRUE(IdentifiedOnceServed(*realtime_));
        ASSERT_TRUE(IdentifiedOnceServed(*quarantine_));
        ASSERT_TRUE(IdentifiedOnceServed(*history_));
    }

    std::vector<std::string> QuarantinedPaths() {
        std::vector<Kernel::QuarantineRecord> records;
        quarantine_->QueryRecords(0, 1000, records);
        std::vector<std::string> paths;
        for (const Kernel::QuarantineRecord& record : records) paths.push_back(StringHelper::ToNarrow(record.Path));
        return paths;
    }

    // Every detection root is shown, as the records name them (their path and whether the name is another
    // namespace's).
    std::vector<std::pair<std::string, bool>> RootsDetections() {
        std::vector<CorvaneRealTimeProtectionHistory::Record> records;
        history_->QueryRecords(0, 1000, records);
        std::vector<std::pair<std::string, bool>> detections;
        for (const auto& record : records) {
            CorvaneRealTimeProtectionHistory::RTPInfectedObject object;
            if (history_->QueryObject(record.ObjectId, object))
                detections.emplace_back(StringHelper::ToNarrow(object.ObjectPath), object.OtherNamespace);
        }
        return detections;
    }

    const struct passwd* nobody_ = nullptr;
    const RCF::RcfInitDeinit framework_;
    std::optional<WatchedService> service_;
    std::optional<Kernel::RcfClient<Kernel::IRpcRealTimeProtection>> realtime_;
    std::optional<Kernel::RcfClient<Kernel::IRpcQuarantine>> quarantine_;
    std::optional<Kernel::RcfClient<Kernel::IRpcRealTimeProtectionHistory>> history_;
};

// ---- The fixture's service ------------------------------------------------------------------------------------

// The service this fixture holds is started inside InPrivateMount's child, which ends with _exit and so destroys
// nothing of the fixture's: it ends all the same when the body is done, and does not run on once the watched file
// system is gone.
TEST_F(HeldObjectTest, TheFixturesServiceEndsWithTheWatchedNamespace) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    InPrivateMount([&](const fs::path& watched) {
        ASSERT_EQ(::chmod(watched.c_str(), 0755), 0);
        StartService(watched, "not used");
        const pid_t pid = service_ ? service_->Pid() : 0;
        EXPECT_EQ(::write(ends[1], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
    });
    ::close(ends[1]);
    pid_t service = 0;
    const ssize_t got = ::read(ends[0], &service, sizeof service);
    ::close(ends[0]);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof service));
    ASSERT_GT(service, 0);
    const auto ended = [service] { return ::kill(service, 0) != 0 && errno == ESRCH; };
    EXPECT_TRUE(WaitUntil(ended)) << "the fixture's service " << service << " runs on after its test";
    if (!ended()) ::kill(service, SIGTERM);
}

// ---- A name of nobody's namespace ------------------------------------------------------------------------------

TEST_F(HeldObjectTest, ANameFromNobodysOwnNamespaceNeverReachesRootsFiles) {
    const passwd nobody = *nobody_;
    InPrivateMount(
        [&](const fs::path& watched) {
            // Root's private folders: one on the watched file system, one on the test's own, which the service does
            // not watch; nobody's folder of its own on the watched one, bound at each in turn.
            const fs::path closed = watched / "closed";
            const fs::path elsewhere = watched.parent_path() / "elsewhere";
            const fs::path own = watched / "nb";
            const fs::path source = watched.parent_path() / "sources" / "test-file";
            const std::string large = RandomBytes(4 * MiB, 1);
            const std::string cleanLarge = RandomBytes(4 * MiB, 2);
            CorvaneDemoClient::WriteEicar(source);
            const std::string eicar = CorvaneTestSupport::ReadFile(source);
            for (const fs::path& folder : {watched.parent_path(), source.parent_path(), source})
                ASSERT_EQ(::chmod(folder.c_str(), folder == source ? 0644 : 0755), 0) << folder;
            ASSERT_EQ(::chmod(watched.c_str(), 0755), 0);
            WriteRoots(closed / "eicar.com", eicar);
            WriteRoots(closed / "clean.txt", "root's private text\n");
            WriteRoots(closed / "archive.zip",
                       CorvaneTestSupport::ZipArchive({{"eicar.com", eicar}, {"private.txt", "root's own\n"}}));
            WriteRoots(elsewhere / "large.bin", large);
            for (const fs::path& folder : {closed, elsewhere}) ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
            fs::create_directories(own);
            GiveToNobody(own, nobody);
            const std::vector<std::string> names = {"eicar.com", "clean.txt", "archive.zip"};
            std::map<fs::path, FileState> roots;
            for (const std::string& name : names) roots[closed / name] = StateOf(closed / name);
            const auto withoutContent = [](FileState state) {
                state.content.clear();
                return state;
            };

            StartService(watched, large);
            if (HasFatalFailure()) return;
            const std::size_t quarantined = QuarantinedPaths().size();
            const std::vector<std::pair<std::string, bool>> recorded = RootsDetections();
            std::map<std::string, std::uint64_t> seen;
            std::vector<std::int64_t> used[2];  // data disk bytes a run took, with root's large file clean / detected
            const struct {
                const char* name;
                ScanAction::Enum action;
                bool nobodysChoice;
            } actions[] = {{"Quarantine", ScanAction::QuarMove, true},
                           {"Delete", ScanAction::Delete, true},
                           {"the default", ScanAction::Disinfect, false}};
            for (const auto& action : actions) {
                SCOPED_TRACE(action.name);
                if (action.nobodysChoice)
                    ASSERT_EQ(RunProgramAsNobody({TestClient, "realtime", "ScanAction",
                                                  std::to_string(static_cast<int>(action.action))}),
                              0);
                else
                    realtime_->ScanAction(action.action);
                for (int run = 0; run < 10; ++run) {
                    SCOPED_TRACE("run " + std::to_string(run));
                    // Root's file of the name elsewhere holds a threat in every other run.
                    const bool detected = run % 2 == 0;
                    WriteRoots(elsewhere / "large.bin", detected ? large : cleanLarge);
                    const FileState elsewhereBefore = StateOf(elsewhere / "large.bin");
                    std::vector<fs::path> written;
                    for (const fs::directory_entry& entry : fs::directory_iterator(own))
                        written.push_back(entry.path());
                    for (const fs::path& file : written) fs::remove(file);
                    const std::uint64_t free = FreeBytes(watched);
                    ASSERT_TRUE(NobodyWritesThroughBinds({{own, closed}}, names, source));
                    ASSERT_TRUE(NobodyWritesThroughBinds({{own, elsewhere}}, {"large.bin"}, source));
                    // Every name's detection is handled and recorded as nobody's: its count goes on, then stays (the
                    // write and the open may each be a detection).
                    const std::vector<fs::path> shown = {closed / "eicar.com", closed / "clean.txt",
                                                         closed / "archive.zip", elsewhere / "large.bin"};
                    const auto grown = [&](const std::map<std::string, std::string>& now) {
                        for (const fs::path& path : shown) {
                            const auto found = now.find(path.string());
                            if (found == now.end() || DetectionsIn(found->second) <= seen[path.string()]) return false;
                        }
                        return true;
                    };
                    std::map<std::string, std::string> detections;
                    ASSERT_TRUE(WaitUntil(
                        [&] {
                            const std::map<std::string, std::string> before = NobodysDetections(TestClient);
                            if (!grown(before)) return false;
                            std::this_thread::sleep_for(std::chrono::milliseconds(500));
                            detections = NobodysDetections(TestClient);
                            return detections == before;
                        },
                        std::chrono::seconds(60)))
                        << "nobody's detections were recorded as nobody's";
                    for (const fs::path& name : shown) {
                        const std::string path = name.string();
                        const std::string& fields = detections[path];
                        seen[path] = DetectionsIn(fields);
                        // Refused with its record: not cleaned, a name of another namespace.
                        EXPECT_EQ(fields.substr(0, fields.rfind('|')),
                                  std::to_string(static_cast<int>(ObjectStatus::ScanFailed)) + "|1|1")
                            << path;
                    }
                    used[detected ? 1 : 0].push_back(static_cast<std::int64_t>(free) -
                                                     static_cast<std::int64_t>(FreeBytes(watched)));
                    for (const auto& [file, state] : roots)
                        EXPECT_TRUE(StateOf(file, false) == withoutContent(state))
                            << file << " is as it was: in place, unchanged, unread";
                    EXPECT_TRUE(StateOf(elsewhere / "large.bin") == elsewhereBefore) << "root's file elsewhere";
                    EXPECT_EQ(QuarantinedPaths().size(), quarantined) << "root's quarantine is as it was";
                }
            }
            // Root's files hold what they held: read once real-time protection no longer watches (the start's probe,
            // root's test file, opens again).
            realtime_->Enable(false);
            ASSERT_TRUE(WaitUntil([&] { return OpenError(watched / "probes" / "1.com") == 0; }));
            for (const auto& [file, state] : roots) EXPECT_EQ(StateOf(file).content, state.content) << file;
            // Root's own records are as they were: every one added since names nobody's file by nobody's name. The
            // start's probe is root's own threat in root's own namespace, opened by the start and again above until
            // real-time protection lets it be; its records are stored when the history gets to them, before or after
            // `recorded` was read.
            const fs::path probes = watched / "probes";
            for (const auto& detection : RootsDetections()) {
                if (std::find(recorded.begin(), recorded.end(), detection) != recorded.end()) continue;
                if (fs::path(detection.first).parent_path() == probes && !detection.second) continue;
                EXPECT_TRUE(detection.second) << detection.first;
            }
            // What nobody's write costs the data disk does not tell what root's file of that name holds: a run with
            // root's threat there takes what one with root's clean file there takes (the 4 MiB file never reaches
            // the quarantine).
            const auto [least, most] = std::minmax_element(used[0].begin(), used[0].end());
            for (const std::int64_t bytes : used[1]) {
                EXPECT_LT(bytes, 512 * 1024);
                EXPECT_GE(bytes, *least - 512 * 1024);
                EXPECT_LE(bytes, *most + 512 * 1024);
            }
        },
        false, std::chrono::seconds(840));
}

// ---- A file grown during its quarantine copy --------------------------------------------------------------------

// nobody's 4 MiB test file, which the test writes and keeps open for writing (a writable descriptor of its owner's,
// as the owner would keep one), and grows to 40 MiB through that descriptor at the moment the quarantine's partial
// copy of it is made (SyscallGate, at the service's open of "<id>.partial"): on the road of nobody's on-access
// detection (nobody's action Quarantine) and on the road of nobody's own scan and clean. Each time the quarantine
// refuses the file, which stays where it was, whole and grown; the store keeps no part of it, no record of it, and
// nothing near 40 MiB.
TEST_F(HeldObjectTest, AFileItsOwnerGrowsDuringItsQuarantineCopyIsRefusedAndTheStoreKeepsNoneOfIt) {
    const passwd nobody = *nobody_;
    InPrivateMount(
        [&](const fs::path& watched) {
            const std::string large = RandomBytes(4 * MiB, 3);
            constexpr std::uint64_t GrownTo = 40 * MiB;
            ASSERT_EQ(::chmod(watched.c_str(), 0755), 0);
            StartService(watched, large);
            if (HasFatalFailure()) return;
            const fs::path items = watched / "appdata" / "Tallomir" / "Corvane 11" / "Quarantine" / "Items";
            ASSERT_EQ(RunProgramAsNobody({TestClient, "realtime", "ScanAction",
                                          std::to_string(static_cast<int>(ScanAction::QuarMove))}),
                      0);
            const struct {
                const char* name;
                bool ownClean;
            } roads[] = {{"nobody's detection on access", false}, {"nobody's own scan and clean", true}};
            for (const auto& road : roads) {
                SCOPED_TRACE(road.name);
                const fs::path folder = watched / (road.ownClean ? "clean" : "access");
                const fs::path file = folder / "grows.bin";
                fs::create_directories(folder);
                GiveToNobody(folder, nobody);
                // Made empty (an empty file opens unscanned) and written through the descriptor kept, which no
                // close of it ends: the file is judged at nobody's open, or by nobody's scan.
                const int writable = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                ASSERT_GE(writable, 0);
                ASSERT_EQ(::fchown(writable, nobody.pw_uid, nobody.pw_gid), 0);
                ASSERT_EQ(::write(writable, large.data(), large.size()), static_cast<ssize_t>(large.size()));
                {
                    SyscallGate gate(service_->Pid(),
                                     {{SyscallGate::Moment::Naming,
                                       "*.partial",
                                       {{SyscallGate::Step::Kind::Truncate,
                                         "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(writable),
                                         std::to_string(GrownTo)}}}});
                    ASSERT_TRUE(gate.Holding());
                    if (road.ownClean) {
                        const OwnScanOutcome outcome =
                            ScanAndCleanAs(nobody.pw_uid, nobody.pw_gid, folder, ScanAction::QuarMove);
                        EXPECT_EQ(outcome.step, OwnScanOutcome::Done) << outcome.why;
                        EXPECT_EQ(outcome.found, 1u);
                        EXPECT_EQ(outcome.quarantined, 0u);
                        EXPECT_EQ(outcome.failed, 1u) << outcome.why;
                    } else {
                        EXPECT_NE(RunProgramAsNobody({"/bin/cat", file.string()}), 0) << "refused";
                        EXPECT_TRUE(WaitUntil([&] {
                            const std::map<std::string, std::string> detections = NobodysDetections(TestClient);
                            const auto found = detections.find(file.string());
                            return found != detections.end() &&
                                   found->second.rfind(std::to_string(static_cast<int>(ObjectStatus::ScanFailed)) + "|",
                                                       0) == 0;
                        })) << "the detection is recorded as a failed action";
                    }
                    EXPECT_TRUE(gate.Changed(0, std::chrono::seconds(30))) << "grown while its copy was made";
                }
                ::close(writable);
                struct stat status {};
                ASSERT_EQ(::lstat(file.c_str(), &status), 0) << "the file stays where it was";
                EXPECT_EQ(static_cast<std::uint64_t>(status.st_size), GrownTo);
                EXPECT_EQ(status.st_uid, nobody.pw_uid);
                const std::vector<std::string> paths = QuarantinedPaths();
                EXPECT_EQ(std::count(paths.begin(), paths.end(), file.string()), 0) << "no record of it";
                for (const fs::directory_entry& entry : fs::directory_iterator(items)) {
                    EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
                    EXPECT_LT(fs::file_size(entry.path()), 8 * MiB) << entry.path() << ": nothing of the grown file";
                }
            }
        },
        false, std::chrono::seconds(300));
}

// ---- A second name of root's file ------------------------------------------------------------------------------

// Root's 0644 test file in root's folder, and a second name of it in nobody's folder (made by the test as root: where
// fs.protected_hardlinks is 0 a user may make one of any file it can see). nobody's scan of its folder finds it; a
// clean with each action changes nothing of root's file: its content, its names, its owner. The record says why.
TEST_F(HeldObjectTest, NobodysCleanOfASecondNameOfRootsFileLeavesItAsItWas) {
    const passwd nobody = *nobody_;
    InPrivateMount(
        [&](const fs::path& watched) {
            ASSERT_EQ(::chmod(watched.c_str(), 0755), 0);
            StartService(watched, "not used");
            if (HasFatalFailure()) return;
            // The files are written and cleaned while real-time protection does not watch: root's own open of its
            // test file would be a detection of its own.
            realtime_->Enable(false);
            ASSERT_TRUE(WaitUntil([&] { return OpenError(watched / "probes" / "1.com") == 0; }));
            const fs::path roots = watched / "roots" / "eicar.com";
            const fs::path mine = watched / "nb";
            fs::create_directories(mine);
            GiveToNobody(mine, nobody);
            CorvaneDemoClient::WriteEicar(roots);
            ASSERT_EQ(::chmod(roots.parent_path().c_str(), 0755), 0);
            ASSERT_EQ(::chmod(roots.c_str(), 0644), 0);
            const fs::path second = mine / "second-name.com";
            ASSERT_EQ(::link(roots.c_str(), second.c_str()), 0);
            const FileState before = StateOf(roots);
            ASSERT_EQ(before.status.st_nlink, 2u);
            for (const ScanAction::Enum action : {ScanAction::Disinfect, ScanAction::QuarMove, ScanAction::Delete}) {
                SCOPED_TRACE(static_cast<int>(action));
                const OwnScanOutcome outcome = ScanAndCleanAs(nobody.pw_uid, nobody.pw_gid, mine, action);
                ASSERT_EQ(outcome.step, OwnScanOutcome::Done) << outcome.why;
                EXPECT_EQ(outcome.found, 1u) << "nobody may read root's file by its second name";
                EXPECT_EQ(outcome.failed, 1u);
                EXPECT_EQ(outcome.why, "NotPermitted ") << "the record says why";
                const FileState after = StateOf(roots);
                EXPECT_EQ(after.content, before.content);
                EXPECT_EQ(after.status.st_ino, before.status.st_ino);
                EXPECT_EQ(after.status.st_uid, 0u);
                EXPECT_EQ(after.status.st_nlink, 2u) << "both its names";
                EXPECT_TRUE(fs::exists(fs::symlink_status(second)));
            }
            EXPECT_TRUE(QuarantinedPaths().empty());
        },
        false, std::chrono::seconds(300));
}

}  // namespace
