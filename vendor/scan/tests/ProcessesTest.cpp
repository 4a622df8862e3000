// libclamav runs in the engine's own processes: a host program that compiles the definitions and the scanning
// workers it forks. A worker that ends or hangs costs only the object it held, told as the engine's failure; a
// host that ends is started again while scans meanwhile are not judged (never clean, never "could not be read"),
// the engine's state telling why until it runs again; the processes go with the engine and with the process that
// started them; many threads get exactly what one thread gets, and a reload while they scan keeps every verdict
// whole.

#include "CorvaneTestSupport/Wait.h"
#include "ScanEngineTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace ScanEngineTests {
namespace {

constexpr std::uint32_t Warning = 3000;
constexpr std::uint32_t Error = 4000;

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    char state = '?';
    std::string name;
};

std::vector<ProcessEntry> LiveProcesses() {
    std::vector<ProcessEntry> processes;
    DIR* proc = ::opendir("/proc");
    if (!proc) return processes;
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) continue;
        ProcessEntry process;
        process.pid = pid;
        process.name = line.substr(open + 1, close - open - 1);
        process.state = line[close + 2];
        process.parent = static_cast<pid_t>(std::atoi(line.c_str() + close + 4));
        if (process.state != 'Z') processes.push_back(process);
    }
    ::closedir(proc);
    return processes;
}

// The engine hosts a process started, and their workers.
struct EngineTree {
    std::vector<pid_t> hosts;
    std::vector<pid_t> workers;
    std::vector<pid_t> All() const {
        std::vector<pid_t> all = hosts;
        all.insert(all.end(), workers.begin(), workers.end());
        return all;
    }
};

EngineTree EngineProcessesOf(pid_t starter) {
    const std::vector<ProcessEntry> processes = LiveProcesses();
    EngineTree tree;
    for (const ProcessEntry& process : processes)
        if (process.parent == starter && process.name == "scanhost") tree.hosts.push_back(process.pid);
    for (const ProcessEntry& process : processes)
        if (process.name == "scanworker" &&
            std::find(tree.hosts.begin(), tree.hosts.end(), process.parent) != tree.hosts.end())
            tree.workers.push_back(process.pid);
    return tree;
}

// No such process any more, or one that has ended and waits to be reaped.
bool Gone(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool AllGoneWithin(const std::vector<pid_t>& pids, std::chrono::milliseconds patience) {
    return CorvaneTestSupport::PollUntil([&] { return std::all_of(pids.begin(), pids.end(), Gone); }, patience);
}

// Sets an environment variable for the engine starts of one test.
class ScopedSetting {
  public:
    ScopedSetting(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
    ~ScopedSetting() { ::unsetenv(name_); }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

  private:
    const char* name_;
};

using ScanEngineProcessesTest = ScanEngineTest;

struct LossCase {
    const char* name;
    int signal;
    const char* answerBound;  // CORVANE_ENGINE_WORKER_TIMEOUT_MS, or null for the default
    const char* logged;
};

void PrintTo(const LossCase& sample, std::ostream* out) { *out << sample.name; }

class ScanEngineWorkerLossTest : public ScanEngineTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(ScanEngineWorkerLossTest, CostsOnlyTheObjectItHeld) {
    const LossCase& sample = GetParam();
    std::optional<ScopedSetting> bound;
    if (sample.answerBound) {
        bound.emplace("CORVANE_ENGINE_WORKER_TIMEOUT_MS", sample.answerBound);
        ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_));
    }
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    const boost::filesystem::path archive =
        Write("mixed.zip", ZipArchive({{"first.txt", "the first member of the archive\n"}, {"eicar.com", Eicar()}}));
    const boost::filesystem::path clean = Write("clean.txt", "a perfectly ordinary text file\n");
    // The worker is held up in the middle of the archive: the first member is reported, the threat is not yet
    // found.
    std::vector<pid_t> hit;
    recorder_.answer = [&, first = true](const Record&) mutable {
        if (first) {
            first = false;
            hit = EngineProcessesOf(::getpid()).workers;
            for (const pid_t worker : hit) ::kill(worker, sample.signal);
        }
        return THREAT_SCANNER_ACTION_NONE;
    };

    const ScanResult lost = Scan(archive);

    recorder_.answer = nullptr;
    ASSERT_EQ(1u, hit.size()) << "one scan on one thread uses one worker";
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, lost.result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, lost.status);
    ASSERT_FALSE(recorder_.records.empty());
    EXPECT_EQ(Text(archive), recorder_.records.back().objectPath);
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, recorder_.records.back().objectStatus);
    // The engine failed on it, alone: the object could be read, and the engine goes on judging.
    const std::int32_t flags = recorder_.records.back().scanStatusFlags;
    EXPECT_NE(0, flags & THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED);
    EXPECT_EQ(0, flags & (THREAT_SCANNER_SCAN_FLAG_READ_FAILED | THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED));
    EXPECT_TRUE(log_.Holds(Error, sample.logged)) << log_.All();
    EXPECT_TRUE(log_.Holds(Warning, "not fully scanned: WorkerLost")) << log_.All();
    EXPECT_TRUE(AllGoneWithin(hit, std::chrono::seconds(5))) << "the lost worker was ended";

    const ScanResult again = Scan(archive);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, again.status) << "a new worker scans the next objects";
    EXPECT_EQ(EicarThreat, again.threatName);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, Scan(clean).status);
}

INSTANTIATE_TEST_SUITE_P(
    Workers, ScanEngineWorkerLossTest,
    ::testing::Values(LossCase{"Killed", SIGKILL, nullptr, "a scanning process ended in the middle of a scan"},
                      LossCase{"Hung", SIGSTOP, "300", "a scanning process stopped answering and was ended"}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// A worker killed in the middle of a batch costs exactly the files it held and had not answered: the file it
// answered before keeps its verdict, the one it was scanning and every one after it are told as not judged by the
// engine (never clean, never unreadable), one line names the lost worker, and the next batch gets a new worker that
// judges them all.
TEST_F(ScanEngineProcessesTest, AWorkerKilledInABatchCostsEachFileItHeldAsNotJudged) {
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    const std::vector<boost::filesystem::path> files = {
        Write("before.txt", "a perfectly ordinary text file\n"),
        Write("mixed.zip", ZipArchive({{"first.txt", "the first member of the archive\n"}, {"eicar.com", Eicar()}})),
        Write("after.txt", "another ordinary text file\n"),
        Write("eicar.com", Eicar()),
    };
    // Killed when the archive's first member is reported: the worker waits then to be told about the next one.
    std::vector<pid_t> hit;
    recorder_.answer = [&](const Record& record) {
        if (hit.empty() && !record.innerObject.empty()) {
            hit = EngineProcessesOf(::getpid()).workers;
            for (const pid_t worker : hit) ::kill(worker, SIGKILL);
        }
        return THREAT_SCANNER_ACTION_NONE;
    };

    const std::vector<ScanResult> lost = ScanTogether(files);

    recorder_.answer = nullptr;
    ASSERT_EQ(1u, hit.size()) << "one batch on one thread uses one worker";
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, lost[0].result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, lost[0].status) << "answered before the worker died";
    for (std::size_t i = 1; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename().string());
        EXPECT_EQ(THREAT_SCANNER_SUCCESS, lost[i].result);
        EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, lost[i].status);
        // Not judged for the engine's sake, alone: the file could be read, and the engine goes on judging.
        EXPECT_NE(0, lost[i].scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED);
        EXPECT_EQ(0, lost[i].scanStatusFlags &
                         (THREAT_SCANNER_SCAN_FLAG_READ_FAILED | THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED));
    }
    EXPECT_TRUE(log_.Holds(Error, "a scanning process ended in the middle of a scan")) << log_.All();
    EXPECT_TRUE(log_.Holds(Warning, "not fully scanned: WorkerLost. path=" + files.back().string())) << log_.All();
    EXPECT_TRUE(AllGoneWithin(hit, std::chrono::seconds(5))) << "the lost worker was ended";

    const std::vector<ScanResult> again = ScanTogether(files);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, again[0].status);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, again[1].status) << "a new worker scans the next batch";
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, again[2].status);
    EXPECT_EQ(EicarThreat, again[3].threatName);
}

// A stopped scan whose worker is held up in one object (a large member, a slow read: here a worker that no longer
// runs at all) gives up within the stop bound, not the answer bound: the caller's stop is answered in seconds.
TEST_F(ScanEngineProcessesTest, AStoppedScanOnASlowObjectEndsWithinTheStopBound) {
    ScopedSetting stopBound("CORVANE_ENGINE_STOP_BOUND_MS", "300");
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_));
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    const boost::filesystem::path archive =
        Write("mixed.zip", ZipArchive({{"first.txt", "the first member of the archive\n"}, {"eicar.com", Eicar()}}));
    std::vector<pid_t> held;
    std::thread stopper;
    std::chrono::steady_clock::time_point stoppedAt;
    recorder_.answer = [&, first = true](const Record&) mutable {
        if (first) {
            first = false;
            held = EngineProcessesOf(::getpid()).workers;
            for (const pid_t worker : held) ::kill(worker, SIGSTOP);
            // The stop comes from another thread, as the scanner's Stop does, while the object is under scan.
            stopper = std::thread([&] {
                stoppedAt = std::chrono::steady_clock::now();
                SetOption(THREAT_SCANNER_OPTION_STOP_SCAN, 1);
            });
            stopper.join();
        }
        return THREAT_SCANNER_ACTION_NONE;
    };

    const ScanResult stopped = Scan(archive);
    const auto took = std::chrono::steady_clock::now() - stoppedAt;

    recorder_.answer = nullptr;
    ASSERT_EQ(1u, held.size());
    EXPECT_EQ(THREAT_SCANNER_STOPPED, stopped.result) << "a stopped scan gives no verdict";
    EXPECT_LT(took, std::chrono::seconds(5)) << "the stop waited for the answer bound";
    EXPECT_TRUE(log_.Holds(Warning, "a scanning process went on after its scan was stopped and was ended"))
        << log_.All();
    EXPECT_TRUE(AllGoneWithin(held, std::chrono::seconds(5))) << "the held worker was ended";
    for (const pid_t worker : held) ::kill(worker, SIGCONT);

    const ScanResult again = Scan(archive);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, again.status) << "a new worker scans the next objects";
}

// The host killed in the middle of an object: the object is not judged, the engine's failure that stops it (not
// the object's), and the engine is told failed until the host the watcher starts at once runs; no scan has to
// come for that.
TEST_F(ScanEngineProcessesTest, AHostKilledUnderAScanIsStartedAgainAndItsObjectIsNotJudged) {
    StateRecorder states;
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().SetStateCallback(&StateRecorder::Callback, &states));
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    const boost::filesystem::path archive =
        Write("mixed.zip", ZipArchive({{"first.txt", "the first member of the archive\n"}, {"eicar.com", Eicar()}}));
    EngineTree before;
    recorder_.answer = [&, first = true](const Record&) mutable {
        if (first) {
            first = false;
            before = EngineProcessesOf(::getpid());
            ::kill(before.hosts.front(), SIGKILL);
            // Its workers die with it: the one holding this object too.
            AllGoneWithin(before.All(), std::chrono::seconds(5));
        }
        return THREAT_SCANNER_ACTION_NONE;
    };

    const ScanResult lost = Scan(archive);

    recorder_.answer = nullptr;
    ASSERT_EQ(1u, before.hosts.size());
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, lost.result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, lost.status);
    ASSERT_FALSE(recorder_.records.empty());
    const std::int32_t flags = recorder_.records.back().scanStatusFlags;
    EXPECT_EQ(THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED | THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED,
              flags & (THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED | THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED |
                       THREAT_SCANNER_SCAN_FLAG_READ_FAILED));

    // Started again without a scan asking for it, and told.
    ASSERT_TRUE(CorvaneTestSupport::PollUntil(
        [&] {
            const EngineTree now = EngineProcessesOf(::getpid());
            return now.hosts.size() == 1 && now.hosts.front() != before.hosts.front() && states.Last().running;
        },
        std::chrono::seconds(30)))
        << log_.All();
    const std::vector<StateRecorder::State> told = states.All();
    ASSERT_GE(told.size(), 3u);
    EXPECT_TRUE(told.front().running) << "the state at registration";
    EXPECT_FALSE(told[1].running);
    EXPECT_EQ("the scan engine's process ended", told[1].reason);
    EXPECT_TRUE(log_.Holds(Error, "the engine host ended; it is started again")) << log_.All();
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(eicar).status);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(archive).status);
}

// Two objects in flight when their host is killed, the first lost, then one judged by the next host, then the
// second lost: one host's failure, told in one line however its objects come back between the next host's answers.
TEST_F(ScanEngineProcessesTest, TheObjectsAKilledHostHadAreToldInOneLineThoughTheNextHostJudgesBetweenThem) {
    StateRecorder states;
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().SetStateCallback(&StateRecorder::Callback, &states));
    const boost::filesystem::path archive =
        Write("mixed.zip", ZipArchive({{"first.txt", "the first member of the archive\n"}, {"eicar.com", Eicar()}}));
    const boost::filesystem::path clean = Write("clean.txt", "a perfectly ordinary text file\n");
    Recorder second;
    CThreatScannerStruct* const other = NewInstance(second);
    Recorder judging;
    CThreatScannerStruct* const next = NewInstance(judging);
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1, other);
    // Each scan stands in its first member's callback, its worker waiting for the answer, until it is let go.
    std::atomic<int> standing{0};
    std::atomic<bool> firstGoes{false};
    std::atomic<bool> secondGoes{false};
    const auto standUntil = [&standing](std::atomic<bool>& goes) {
        return [&standing, &goes, first = true](const Record&) mutable {
            if (first) {
                first = false;
                ++standing;
                CorvaneTestSupport::PollUntil([&goes] { return goes.load(); }, std::chrono::seconds(60));
            }
            return THREAT_SCANNER_ACTION_NONE;
        };
    };
    recorder_.answer = standUntil(firstGoes);
    second.answer = standUntil(secondGoes);
    ScanResult firstLost;
    ScanResult secondLost;
    std::thread firstScan([&] { firstLost = Scan(archive); });
    std::thread secondScan([&] { secondLost = Scan(archive, other); });
    const bool bothStand = CorvaneTestSupport::PollUntil([&] { return standing.load() == 2; });
    const EngineTree before = EngineProcessesOf(::getpid());
    if (bothStand && before.hosts.size() == 1) {
        ::kill(before.hosts.front(), SIGKILL);
        AllGoneWithin(before.All(), std::chrono::seconds(5));
    }
    firstGoes = true;
    firstScan.join();
    const bool nextRuns = CorvaneTestSupport::PollUntil(
        [&] {
            const EngineTree now = EngineProcessesOf(::getpid());
            return now.hosts.size() == 1 && !before.hosts.empty() && now.hosts.front() != before.hosts.front() &&
                   states.Last().running;
        },
        std::chrono::seconds(30));
    const ScanResult judged = Scan(clean, next);
    secondGoes = true;
    secondScan.join();
    recorder_.answer = nullptr;
    second.answer = nullptr;

    ASSERT_TRUE(bothStand);
    ASSERT_EQ(1u, before.hosts.size());
    ASSERT_TRUE(nextRuns) << log_.All();
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, judged.status);
    for (const Recorder* lost : {&recorder_, &second}) {
        ASSERT_FALSE(lost->records.empty());
        EXPECT_EQ(THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED | THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED,
                  lost->records.back().scanStatusFlags &
                      (THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED | THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED |
                       THREAT_SCANNER_SCAN_FLAG_READ_FAILED));
    }
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, firstLost.status);
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, secondLost.status);
    const std::string all = log_.All();
    std::size_t lines = 0;
    for (std::size_t at = all.find("could not judge an object"); at != std::string::npos;
         at = all.find("could not judge an object", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines) << all;
}

// Definitions the host can no longer load: every start of a new host fails, every scan meanwhile is not judged
// (never clean, the test virus never "could not be read"), the state names why, and the log tells it once with
// the count of what it cost. Once the definitions are back, the next try runs the engine again.
TEST_F(ScanEngineProcessesTest, AHostThatCannotStartAgainLeavesEveryScanNotJudgedUntilItCan) {
    StateRecorder states;
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().SetStateCallback(&StateRecorder::Callback, &states));
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    const boost::filesystem::path clean = Write("clean.txt", "a perfectly ordinary text file\n");
    ASSERT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(eicar).status);
    const boost::filesystem::path aside = folder_.Path() / "definitions-aside";
    boost::filesystem::rename(firstDefinitions_, aside);
    boost::filesystem::create_directories(firstDefinitions_);
    const EngineTree before = EngineProcessesOf(::getpid());
    ASSERT_EQ(1u, before.hosts.size());
    ASSERT_EQ(0, ::kill(before.hosts.front(), SIGKILL));
    const std::string cannotStart = "the scan engine could not be started again: its definitions could not be loaded";
    ASSERT_TRUE(
        CorvaneTestSupport::PollUntil([&] { return states.Last().reason == cannotStart; }, std::chrono::seconds(30)))
        << log_.All();

    constexpr int Scans = 20;
    for (int i = 0; i < Scans; ++i) {
        recorder_.records.clear();
        const ScanResult scan = Scan(i % 2 ? clean : eicar);
        ASSERT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
        EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, scan.status) << "never clean, never a verdict";
        ASSERT_EQ(1u, recorder_.records.size());
        EXPECT_EQ(THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED | THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED,
                  recorder_.records.back().scanStatusFlags &
                      (THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED | THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED |
                       THREAT_SCANNER_SCAN_FLAG_READ_FAILED));
    }
    EXPECT_FALSE(states.Last().running);
    // One line for every object the stopped engine could not judge, not one or two each.
    const std::string all = log_.All();
    std::size_t lines = 0;
    for (std::size_t at = all.find("could not judge an object"); at != std::string::npos;
         at = all.find("could not judge an object", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines) << all;
    EXPECT_EQ(std::string::npos, all.find("not fully scanned")) << all;

    boost::filesystem::remove_all(firstDefinitions_);
    boost::filesystem::rename(aside, firstDefinitions_);
    ASSERT_TRUE(CorvaneTestSupport::PollUntil([&] { return states.Last().running; }, std::chrono::seconds(30)))
        << log_.All();
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(eicar).status);
    EXPECT_EQ(THREAT_SCANNER_STATUS_CLEAN, Scan(clean).status);
    EXPECT_TRUE(log_.Holds(2000, "objects it could not judge before: " + std::to_string(Scans))) << log_.All();
}

TEST_F(ScanEngineProcessesTest, ProcessesGoWithTheEngine) {
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    std::vector<std::thread> threads;
    std::vector<Recorder> recorders(3);
    std::vector<CThreatScannerStruct*> instances;
    for (Recorder& recorder : recorders) instances.push_back(NewInstance(recorder));
    for (CThreatScannerStruct* instance : instances)
        threads.emplace_back(
            [&, instance] { EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(eicar, instance).status); });
    for (std::thread& thread : threads) thread.join();
    const EngineTree running = EngineProcessesOf(::getpid());
    ASSERT_EQ(1u, running.hosts.size());
    ASSERT_FALSE(running.workers.empty());

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().Uninitialize());

    for (const pid_t pid : running.All()) EXPECT_TRUE(Gone(pid)) << pid << " outlived the engine";
}

struct EndCase {
    const char* name;
    bool killed;
};

void PrintTo(const EndCase& sample, std::ostream* out) { *out << sample.name; }

class ScanEngineStarterEndTest : public ScanEngineTest, public ::testing::WithParamInterface<EndCase> {};

// The process that started the engine (the service) ends without ending the engine.
TEST_P(ScanEngineStarterEndTest, ProcessesGoWithTheProcessThatStartedThem) {
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    int report[2];
    ASSERT_EQ(0, ::pipe(report));
    const pid_t starter = ::fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        ::close(report[0]);
        if (Start(firstDefinitions_) != THREAT_SCANNER_SUCCESS || Scan(eicar).status != THREAT_SCANNER_STATUS_INFECTED)
            ::_exit(2);
        const std::vector<pid_t> pids = EngineProcessesOf(::getpid()).All();
        (void)!::write(report[1], pids.data(), pids.size() * sizeof(pid_t));
        if (GetParam().killed) ::kill(::getpid(), SIGKILL);
        ::_exit(0);
    }
    ::close(report[1]);
    std::vector<pid_t> pids(16);
    const ssize_t got = ::read(report[0], pids.data(), pids.size() * sizeof(pid_t));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(starter, ::waitpid(starter, &status, 0));
    ASSERT_GT(got, 0) << "the starting process did not scan";
    pids.resize(static_cast<std::size_t>(got) / sizeof(pid_t));
    EXPECT_GE(pids.size(), 2u) << "a host and a worker";

    EXPECT_TRUE(AllGoneWithin(pids, std::chrono::seconds(10)));
}

INSTANTIATE_TEST_SUITE_P(Starter, ScanEngineStarterEndTest,
                         ::testing::Values(EndCase{"Exited", false}, EndCase{"Killed", true}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Every record of every sample, in order, is the same whichever thread scans it and however many scan at once
// (more threads than workers: scans wait for one).
TEST_F(ScanEngineProcessesTest, ManyThreadsGetExactlyWhatOneThreadGets) {
    const ScopedSetting workers("CORVANE_ENGINE_WORKERS", "3");
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_));
    const std::vector<boost::filesystem::path> samples = {
        Write("nested.zip", ZipArchive({{"inner.zip", ZipArchive({{"eicar.com", Eicar()}})}, {"note.txt", "note"}})),
        Write("message.eml", MailWithAttachment("note.com", Eicar())),
        Write("locked.zip", ZipArchive({{"eicar.com", Eicar()}}, "secret")),
        Write("marker.txt", FirstFolderMarker()),
        Write("clean.txt", "a perfectly ordinary text file\n"),
        Write("large.bin", std::string(9 << 20, 'x') + Eicar()),
    };
    const auto scanAll = [&](CThreatScannerStruct* instance, Recorder& recorder, std::size_t rotation) {
        std::vector<std::string> outcomes(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::size_t pick = (i + rotation) % samples.size();
            recorder.records.clear();
            const ScanResult scan = Scan(samples[pick], instance);
            outcomes[pick] = std::to_string(scan.result) + " " + std::to_string(scan.status) + " " +
                             ::testing::PrintToString(scan.threatName) + " " +
                             ::testing::PrintToString(recorder.records);
        }
        return outcomes;
    };
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    const std::vector<std::string> alone = scanAll(instance_, recorder_, 0);

    constexpr std::size_t Threads = 12;
    constexpr std::size_t Rounds = 3;
    std::vector<Recorder> recorders(Threads);
    std::vector<CThreatScannerStruct*> instances;
    for (Recorder& recorder : recorders) {
        instances.push_back(NewInstance(recorder));
        SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1, instances.back());
    }
    std::atomic<std::size_t> workersSeen{0};
    std::vector<std::vector<std::string>> outcomes(Threads * Rounds);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t round = 0; round < Rounds; ++round) {
                outcomes[t * Rounds + round] = scanAll(instances[t], recorders[t], t + round);
                const std::size_t seen = EngineProcessesOf(::getpid()).workers.size();
                for (std::size_t most = workersSeen.load();
                     seen > most && !workersSeen.compare_exchange_weak(most, seen);) {
                }
            }
        });
    for (std::thread& thread : threads) thread.join();

    for (const std::vector<std::string>& outcome : outcomes)
        for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(alone[i], outcome[i]) << samples[i];
    EXPECT_LE(workersSeen.load(), 3u);
}

// Threads scan without a pause while the definitions are reloaded: every scan answers on one set or the other,
// none fails, every scan that starts after the reload uses the new set, and the old set's processes go with its
// last scan.
TEST_F(ScanEngineProcessesTest, ReloadWhileThreadsScanKeepsEveryVerdictWhole) {
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    const boost::filesystem::path marker = Write("marker.txt", SecondFolderMarker());
    constexpr int Threads = 6;
    std::vector<Recorder> recorders(Threads);
    std::vector<CThreatScannerStruct*> instances;
    for (Recorder& recorder : recorders) instances.push_back(NewInstance(recorder));
    std::atomic<bool> reloaded{false};
    std::atomic<bool> done{false};
    std::atomic<int> scans{0}, broken{0}, oldAfterReload{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            while (!done.load()) {
                const bool after = reloaded.load();
                const ScanResult first = Scan(eicar, instances[t]);
                const ScanResult second = Scan(marker, instances[t]);
                ++scans;
                const bool answered =
                    first.result == THREAT_SCANNER_SUCCESS && second.result == THREAT_SCANNER_SUCCESS &&
                    (first.status == THREAT_SCANNER_STATUS_INFECTED || first.status == THREAT_SCANNER_STATUS_CLEAN) &&
                    (second.status == THREAT_SCANNER_STATUS_INFECTED || second.status == THREAT_SCANNER_STATUS_CLEAN);
                const bool newSet =
                    first.status == THREAT_SCANNER_STATUS_CLEAN && second.status == THREAT_SCANNER_STATUS_INFECTED;
                // Both clean: the first scan used the new set and the second the old one.
                const bool backwards =
                    first.status == THREAT_SCANNER_STATUS_CLEAN && second.status == THREAT_SCANNER_STATUS_CLEAN;
                if (!answered || backwards) ++broken;
                if (after && !newSet) ++oldAfterReload;
            }
        });
    CorvaneTestSupport::PollUntil([&] { return scans.load() >= Threads; });
    const int before = scans.load();
    const std::int32_t reload = Start(secondDefinitions_);
    reloaded = true;
    const int atReload = scans.load();
    std::size_t mostHosts = 0;
    // Hosts counted while the scans go on: each thread ends the scan it was in, and the threads together make at
    // least as many more, started after the reload.
    CorvaneTestSupport::PollUntil([&] {
        mostHosts = std::max(mostHosts, EngineProcessesOf(::getpid()).hosts.size());
        return scans.load() >= atReload + 2 * Threads;
    });
    done = true;
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(THREAT_SCANNER_SUCCESS, reload);
    EXPECT_GT(before, 0) << "scans ran before the reload";
    EXPECT_GT(scans.load(), before) << "and after it";
    EXPECT_EQ(0, broken.load());
    EXPECT_EQ(0, oldAfterReload.load()) << "a scan started after the reload used the old set";
    EXPECT_LE(mostHosts, 2u) << "at most two sets alive";
    EXPECT_EQ(1u, EngineProcessesOf(::getpid()).hosts.size()) << "the old set went with its last scan";
}

}  // namespace
}  // namespace ScanEngineTests
