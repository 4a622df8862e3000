// This build's service against another build's (the tree before a change), side by side in one run: each side's real
// service runs from a copy of its own install tree on a run folder of its own (its data, socket and runtime folders),
// with the definitions that detect the EICAR test file, and the two take turns in every round, the order turning
// each round:
//
//   scan   a custom scan of one generated tree, started as a program starts it (the side's own CorvaneCommandLine
//          --custom <tree>), timed from the program's start to the service's ScanDone for the scan's report;
//   calls  cheap remote calls through the kernel's interface servers, from 1 and 8 client threads, each thread on a
//          connection of its own identified as the desktop identifies one: IRpcScanner::CurrentState (no argument),
//          IRpcScanner::ScanArchives(Custom) (a bounded scan type, the caller's own set read), IRpcScanner::Identify
//          (a process id and a program path of 200 characters, bounded by its bytes) and
//          IRpcScannerHistory::ReportsCount (no argument, read from the history's store).
//
//     bench_service_versions <other build's install root> [rounds, default 7] [small files, default 20000]
//                            [seconds of calls of each side, method and thread count in a round, default 2]
//
// A round's calls of one method and thread count come in slices of a quarter of a second, the sides taking turns
// slice by slice; each slice opens its connections anew. Given this build's own install root, both sides run this
// build: the ratios such a run shows are the bench's own spread on the machine as loaded.
//
// The tree: that many small files of 1-16 KiB below 40 folders, one in a thousand of them the EICAR test file, and 40
// files of 1-4 MiB; read once before the first round so that every scan reads it from the page cache. A round holds
// three scans of each side, in pairs taken back to back; each scan's report is deleted after it, so that no scan is
// refused for the threats of the last one and every scan starts from the same history. Prints each measurement with
// the load average beside it, then the medians, their ratio this build / the other (scan time, calls per second) and
// the median of the paired ratios (a pair of scans; the calls of one round), whose sides met the same load.
//
// Needs root (the service runs as root). Each side is a process of its own, forked before any thread starts, which
// holds its run folder's settings (CORVANE_COMMON_APPDATA, CORVANE_RPC_DIR, ...) and starts its service with the
// service's helper, as the integration tests do; its children and its service inherit the processors the bench may
// use, so `taskset` pins them all. CORVANE_KEEP_BENCH_TREE keeps the generated tree; CORVANE_BENCH_CALLS (method
// names, comma-separated) measures the calls of only those methods.

#include "BenchSupport/LoadAverage.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneTestSupport/RunRoot.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using namespace CorvaneServiceKernel;
using Clock = std::chrono::steady_clock;

using BenchSupport::LoadAverage;

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// ---- The tree ----------------------------------------------------------------------------------------------------

struct Tree {
    fs::path root;
    std::size_t files = 0;
    std::size_t planted = 0;
    std::uint64_t bytes = 0;
};

Tree Generate(const fs::path& root, std::size_t smallFiles) {
    Tree tree;
    tree.root = root;
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const auto write = [&](const fs::path& path, std::size_t size) {
        std::string content(size, '\0');
        for (char& c : content) c = static_cast<char>(next());
        fs::create_directories(path.parent_path());
        std::ofstream out(path.string(), std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out) throw std::runtime_error("cannot write " + path.string());
        tree.bytes += size;
        ++tree.files;
    };
    const auto folder = [&root](std::size_t i) { return root / ("f" + std::to_string(i % 40)); };
    for (std::size_t i = 0; i < smallFiles; ++i) {
        const fs::path file = folder(i) / ("small" + std::to_string(i) + ".dat");
        if (i % 1000 == 500) {
            CorvaneDemoClient::WriteEicar(file);
            tree.bytes += fs::file_size(file);
            ++tree.files;
            ++tree.planted;
        } else {
            write(file, 1024 + next() % (15 * 1024));
        }
    }
    for (std::size_t i = 0; i < 40; ++i)
        write(folder(i) / ("large" + std::to_string(i) + ".bin"), (1u << 20) + next() % (3u << 20));
    // Read once, so that every scan of every side reads it from the page cache.
    std::vector<char> buffer(1 << 20);
    for (fs::recursive_directory_iterator entry(root), end; entry != end; ++entry) {
        if (!fs::is_regular_file(entry->symlink_status())) continue;
        const int fd = ::open(entry->path().c_str(), O_RDONLY | O_CLOEXEC);
        while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        if (fd >= 0) ::close(fd);
    }
    return tree;
}

// ---- One side: a service of one build, and what is measured against it -------------------------------------------

template <class Interface>
RcfClient<Interface> Client() {
    return RcfClient<Interface>(RCF::Win32NamedPipeEndpoint(PipeName<Interface>()), std::string());
}

// The ends of the scans, as the service tells them on a callback connection of the scanner interface (as the
// desktop and the command line hear them): the report and when it came.
class ScanEnds {
  public:
    ScanEnds() : server_(RCF::Win32NamedPipeEndpoint()) {
        servant_.on<IRpcScannerSignal::Method::ScanDone>([this](std::uint64_t id) { Ended(id, true); });
        servant_.on<IRpcScannerSignal::Method::ScanStopped>([this](std::uint64_t id) { Ended(id, false); });
        servant_.on<IRpcScannerSignal::Method::ScanFailed>(
            [this](std::uint64_t, const std::wstring&) { Ended(0, false); });
        server_.bind<IRpcScannerSignal>(servant_);
        server_.start();
    }
    ~ScanEnds() { server_.stop(); }

    // Hands a connection of the scanner interface over to the service as this process's callback connection, and
    // waits until the service has recorded it (it answers before it records).
    bool Attach(const std::wstring& program) {
        RcfClient<IRpcScanner> scanner = Client<IRpcScanner>();
        scanner.Identify(static_cast<std::uint32_t>(::getpid()), program);
        RCF::createCallbackConnection(scanner, server_);
        return IntegrationTests::WaitForCallbackRecorded(IntegrationTests::PeerPid(SocketPath()), ::getpid(),
                                                         "IRpcScannerSignal");
    }

    void Reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_.reset();
    }

    struct End {
        std::uint64_t report = 0;
        bool done = false;
        Clock::time_point at;
    };
    std::optional<End> Wait(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, limit, [this] { return ended_.has_value(); });
        return ended_;
    }

    static std::string SocketPath() { return RCF::Win32NamedPipeEndpoint(PipeName<IRpcScanner>()).getSocketPath(); }

  private:
    void Ended(std::uint64_t report, bool done) {
        const Clock::time_point at = Clock::now();
        std::lock_guard<std::mutex> lock(mutex_);
        if (!ended_) ended_ = End{report, done, at};
        changed_.notify_all();
    }

    RCF::ScriptedServant<IRpcScannerSignal> servant_;
    RCF::RcfServer server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<End> ended_;
};

const std::wstring ProgramPath = L"/opt/corvane/CorvaneDesktop";

class Side {
  public:
    Side(const fs::path& installFolder, const Tree& tree) : installFolder_(installFolder), tree_(tree) {}

    // "<seconds> <detections>", or "failed <why>".
    std::string Scan(ScanEnds& ends) {
        ends.Reset();
        const Clock::time_point start = Clock::now();
        const int exitCode = ServiceProgramsTestSupport::RunProgram(installFolder_ / "CorvaneCommandLine",
                                                                    {"--custom", tree_.root.string()});
        if (exitCode != 0) return "failed: CorvaneCommandLine --custom ended with " + std::to_string(exitCode);
        const std::optional<ScanEnds::End> end = ends.Wait(std::chrono::seconds(600));
        if (!end) return "failed: no end of the scan within 10 minutes";
        if (!end->done) return "failed: the scan was stopped or failed";
        const double seconds = std::chrono::duration<double>(end->at - start).count();
        RcfClient<IRpcScannerHistory> history = Client<IRpcScannerHistory>();
        history.Identify(static_cast<std::uint32_t>(::getpid()), ProgramPath);
        // The report itself is not read: its record grew fields between the builds, and a reader refuses a
        // shorter one.
        const std::uint64_t detections = history.TotalInfectedObjectsCount(end->report);
        std::ostringstream answer;
        answer.precision(4);
        answer << std::fixed << seconds << ' ' << detections;
        return answer.str();
    }

    // Deletes every report (an administrator's change, behind the PIN lock, which runs it at once while no PIN is
    // set) and waits until the scanner is idle and the history empty: the threats of a report wait no more once it
    // is deleted.
    std::string ClearHistory() {
        RcfClient<IRpcScannerHistory> history = Client<IRpcScannerHistory>();
        RcfClient<IRpcScanner> scanner = Client<IRpcScanner>();
        history.Identify(static_cast<std::uint32_t>(::getpid()), ProgramPath);
        scanner.Identify(static_cast<std::uint32_t>(::getpid()), ProgramPath);
        history.DeleteAllReports();
        const bool cleared = ServiceProgramsTestSupport::WaitUntil(
            [&] { return history.ReportsCount() == 0 && scanner.CurrentState() == CorvaneScanner::State::Idle; });
        return cleared ? "cleared" : "failed: the reports are still there, or the scanner is not idle";
    }

    // "<calls> <seconds>": the calls made in that many seconds by that many threads, each on a fresh connection
    // warmed up first; or "failed <why>".
    std::string Calls(const std::string& method, int threads, double seconds) {
        const std::function<std::function<void()>()> make = Maker(method);
        if (!make) return "failed: no method " + method;
        std::atomic<bool> go{false}, stop{false}, failed{false};
        std::atomic<int> ready{0};
        std::vector<std::uint64_t> counts(static_cast<std::size_t>(threads), 0);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                try {
                    const std::function<void()> call = make();
                    for (int i = 0; i < 500; ++i) call();
                    ++ready;
                    while (!go) std::this_thread::yield();
                    std::uint64_t count = 0;
                    while (!stop) {
                        call();
                        ++count;
                    }
                    counts[static_cast<std::size_t>(t)] = count;
                } catch (const RCF::Exception& failure) {
                    std::cerr << method << ": " << failure.getErrorString() << std::endl;
                    failed = true;
                    ++ready;
                }
            });
        }
        while (ready < threads) std::this_thread::yield();
        const Clock::time_point start = Clock::now();
        go = true;
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        stop = true;
        for (std::thread& worker : workers) worker.join();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (failed) return "failed: a call failed";
        std::uint64_t total = 0;
        for (const std::uint64_t count : counts) total += count;
        std::ostringstream answer;
        answer << total << ' ' << std::fixed << elapsed;
        return answer.str();
    }

  private:
    // What makes one thread's call of the method: a connection of its own, identified first.
    static std::function<std::function<void()>()> Maker(const std::string& method) {
        const auto identified = [](auto client) {
            client->Identify(static_cast<std::uint32_t>(::getpid()), ProgramPath);
            return client;
        };
        if (method == "CurrentState")
            return [identified] {
                auto client = identified(std::make_shared<RcfClient<IRpcScanner>>(Client<IRpcScanner>()));
                return std::function<void()>([client] { client->CurrentState(); });
            };
        if (method == "ScanArchives")
            return [identified] {
                auto client = identified(std::make_shared<RcfClient<IRpcScanner>>(Client<IRpcScanner>()));
                return std::function<void()>([client] { client->ScanArchives(CorvaneCommon::ScanType::Custom); });
            };
        if (method == "Identify")
            return [identified] {
                auto client = identified(std::make_shared<RcfClient<IRpcScanner>>(Client<IRpcScanner>()));
                const std::wstring path = L"/opt/corvane/" + std::wstring(175, L'p') + L"/CorvaneDesktop";
                return std::function<void()>(
                    [client, path] { client->Identify(static_cast<std::uint32_t>(::getpid()), path); });
            };
        if (method == "ReportsCount")
            return [identified] {
                auto client = identified(std::make_shared<RcfClient<IRpcScannerHistory>>(Client<IRpcScannerHistory>()));
                return std::function<void()>([client] { client->ReportsCount(); });
            };
        return {};
    }

    fs::path installFolder_;
    const Tree& tree_;
};

// The side's process: sets up its run folder and its service, says "ready <service pid>", then answers one line a
// command ("scan", "clear", "calls <method> <threads> <seconds>", "end") until "end" or the end of its input.
[[noreturn]] void RunSide(const fs::path& installRoot, const Tree& tree, int commands, int answers) {
    FILE* in = ::fdopen(commands, "r");
    FILE* out = ::fdopen(answers, "w");
    const auto say = [out](const std::string& line) {
        std::fprintf(out, "%s\n", line.c_str());
        std::fflush(out);
    };
    const std::string runRoot = CorvaneTestSupport::CreateRunRoot();
    ::setenv("CORVANE_NETFILTER", "off", 1);
    const fs::path install = fs::path(runRoot) / "install";
    int status = 0;
    {
        IntegrationTests::CopyInstallTree(installRoot, install);
        CorvaneDemoClient::WriteDefinitions(install / IntegrationTests::AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        CorvaneDemoClient::SwitchProtectionOff();
        const RCF::RcfInitDeinit framework;
        const fs::path installFolder = install / IntegrationTests::InstallFolderName;
        const IntegrationTests::RunningService service(installFolder);
        std::optional<ScanEnds> ends;
        if (!service.Started() || !CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60))) {
            say("failed: the service did not start");
            status = 1;
        } else if (ends.emplace(); !ends->Attach(ProgramPath)) {
            say("failed: no callback connection for the scan's end");
            status = 1;
        } else {
            say("ready " + std::to_string(IntegrationTests::PeerPid(ScanEnds::SocketPath())));
            Side side(installFolder, tree);
            char* line = nullptr;
            std::size_t size = 0;
            while (::getline(&line, &size, in) > 0) {
                std::istringstream words(line);
                std::string command;
                words >> command;
                try {
                    if (command == "scan") {
                        say(side.Scan(*ends));
                    } else if (command == "clear") {
                        say(side.ClearHistory());
                    } else if (command == "calls") {
                        std::string method;
                        int threads = 1;
                        double seconds = 2;
                        words >> method >> threads >> seconds;
                        say(side.Calls(method, threads, seconds));
                    } else {
                        break;
                    }
                } catch (const RCF::Exception& failure) {
                    say("failed: " + failure.getErrorString());
                }
            }
            std::free(line);
        }
        ends.reset();
    }
    boost::system::error_code ignored;
    if (!std::getenv("CORVANE_KEEP_TEST_FOLDERS")) fs::remove_all(runRoot, ignored);
    say("ended");
    std::fclose(out);
    std::fclose(in);
    ::_exit(status);
}

// The bench's end of a side's process.
struct SideProcess {
    std::string name;
    pid_t pid = -1;
    FILE* commands = nullptr;
    FILE* answers = nullptr;

    std::string Ask(const std::string& command) {
        std::fprintf(commands, "%s\n", command.c_str());
        std::fflush(commands);
        return Answer();
    }
    std::string Answer() {
        char* line = nullptr;
        std::size_t size = 0;
        const ssize_t length = ::getline(&line, &size, answers);
        std::string answer = length > 0 ? std::string(line, static_cast<std::size_t>(length)) : "failed: side ended";
        std::free(line);
        if (!answer.empty() && answer.back() == '\n') answer.pop_back();
        return answer;
    }
};

SideProcess StartSide(const std::string& name, const fs::path& installRoot, const Tree& tree) {
    int toSide[2], fromSide[2];
    if (::pipe2(toSide, O_CLOEXEC) != 0 || ::pipe2(fromSide, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    SideProcess side;
    side.name = name;
    side.pid = ::fork();
    if (side.pid == 0) {
        // Only its own two ends: a side that held the other side's would keep that one's input open.
        if (::dup2(toSide[0], 3) < 0 || ::dup2(fromSide[1], 4) < 0) ::_exit(126);
        ::syscall(SYS_close_range, 5u, ~0u, 0u);
        RunSide(installRoot, tree, 3, 4);
    }
    ::close(toSide[0]);
    ::close(fromSide[1]);
    side.commands = ::fdopen(toSide[1], "w");
    side.answers = ::fdopen(fromSide[0], "r");
    return side;
}

bool Failed(const std::string& answer) { return answer.rfind("failed", 0) == 0; }

// How long one side measures calls before the other takes its turn.
constexpr double SliceSeconds = 0.25;
// A single scan's time spreads by a tenth and more on a loaded machine.
constexpr int ScansPerRound = 3;

}  // namespace

int main(int argc, char** argv) {
    if (::geteuid() != 0) {
        std::cout << "bench_service_versions needs root (the service runs as root): skipped\n";
        return 0;
    }
    if (argc < 2) {
        std::cerr << "usage: bench_service_versions <other build's install root> [rounds] [small files] "
                     "[seconds per call measurement]\n";
        return 2;
    }
    const fs::path otherRoot = fs::absolute(argv[1]);
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 7;
    const std::size_t smallFiles = argc > 3 ? std::stoul(argv[3]) : 20000;
    const double callSeconds = argc > 4 ? std::stod(argv[4]) : 2.0;
    if (!fs::is_regular_file(otherRoot / IntegrationTests::InstallFolderName / "CorvaneService")) {
        std::cerr << otherRoot << " holds no install tree (no " << IntegrationTests::InstallFolderName.string()
                  << "/CorvaneService)\n";
        return 2;
    }

    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-service-versions-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    // The report names files by their real folders.
    const fs::path benchFolder = fs::canonical(folder);
    const Tree tree = Generate(benchFolder / "tree", smallFiles);
    std::printf("tree: %zu files (%zu the test file), %.1f MB; %d rounds; calls %.1f s each\n", tree.files,
                tree.planted, static_cast<double>(tree.bytes) / 1e6, rounds, callSeconds);
    std::printf("this build: %s\nthe other: %s\n", CORVANE_INSTALL_ROOT, otherRoot.c_str());
    std::fflush(stdout);

    // Both forked before any thread of this process starts.
    std::vector<SideProcess> sides;
    sides.push_back(StartSide("this build", CORVANE_INSTALL_ROOT, tree));
    sides.push_back(StartSide("the other", otherRoot, tree));
    int status = 0;
    for (SideProcess& side : sides) {
        const std::string ready = side.Answer();
        std::printf("%s: %s\n", side.name.c_str(), ready.c_str());
        if (Failed(ready)) status = 1;
    }

    std::vector<std::string> methods = {"CurrentState", "ScanArchives", "Identify", "ReportsCount"};
    // CORVANE_BENCH_CALLS (method names, comma-separated) measures only those, to profile one of them.
    if (const char* only = std::getenv("CORVANE_BENCH_CALLS"); only && *only) {
        const std::string named = std::string(",") + only + ",";
        methods.erase(std::remove_if(methods.begin(), methods.end(),
                                     [&](const std::string& method) {
                                         return named.find("," + method + ",") == std::string::npos;
                                     }),
                      methods.end());
    }
    const std::vector<int> threadCounts = {1, 8};
    // [side] scan seconds; [side][method, threads] calls per second.
    std::vector<std::vector<double>> scans(sides.size());
    std::vector<std::map<std::pair<std::string, int>, std::vector<double>>> rates(sides.size());
    std::vector<double> scanPairs;  // this build's time / the other's, of the scans taken back to back
    std::string sameFindings;
    const auto fail = [&](const SideProcess& side, const std::string& what, const std::string& answer) {
        std::printf("%s, %s: %s\n", side.name.c_str(), what.c_str(), answer.c_str());
        status = 1;
    };

    // Round 0 warms each side up (the scanner's first scan, the first connections) and is not counted.
    for (int round = 0; round <= rounds && status == 0; ++round) {
        std::vector<std::size_t> order = {0, 1};
        if (round % 2) std::swap(order[0], order[1]);
        std::printf("\nround %d%s\n", round, round == 0 ? " (warm-up, not counted)" : "");
        // Three scans of each side a round, in pairs taken back to back, the order turning each pair. Every scan is
        // followed by the clearing of its side's history, outside the time.
        for (int pair = 0; pair < (round == 0 ? 1 : ScansPerRound) && status == 0; ++pair) {
            std::vector<double> taken(sides.size(), 0);
            for (std::size_t turn = 0; turn < order.size() && status == 0; ++turn) {
                const std::size_t s = order[(turn + static_cast<std::size_t>(pair)) % order.size()];
                const std::string load = LoadAverage();
                const std::string answer = sides[s].Ask("scan");
                if (Failed(answer)) {
                    fail(sides[s], "scan", answer);
                    break;
                }
                std::istringstream words(answer);
                std::uint64_t detections = 0;
                words >> taken[s] >> detections;
                std::printf("  %-11s scan %7.3f s, %3llu detections   (load %s)\n", sides[s].name.c_str(), taken[s],
                            static_cast<unsigned long long>(detections), load.c_str());
                if (detections != tree.planted) sameFindings = "a scan's detections were not the planted files";
                const std::string cleared = sides[s].Ask("clear");
                if (Failed(cleared)) fail(sides[s], "clearing the history", cleared);
            }
            if (round > 0 && status == 0) {
                for (std::size_t s = 0; s < sides.size(); ++s) scans[s].push_back(taken[s]);
                scanPairs.push_back(taken[0] / taken[1]);
            }
        }
        // Each side's share of a round comes in slices that take turns (the order turning each slice), so that a
        // change of the machine's load falls on both; each slice opens its connections anew, as the service's
        // threads for them land on other processors each time.
        const int slices = round == 0 ? 2 : std::max(1, static_cast<int>(callSeconds / SliceSeconds + 0.5));
        for (const std::string& method : methods)
            for (const int threads : threadCounts) {
                const std::string load = LoadAverage();
                std::vector<std::uint64_t> calls(sides.size(), 0);
                std::vector<double> seconds(sides.size(), 0);
                for (int slice = 0; slice < slices && status == 0; ++slice)
                    for (std::size_t turn = 0; turn < order.size() && status == 0; ++turn) {
                        const std::size_t s = order[(turn + static_cast<std::size_t>(slice)) % order.size()];
                        const std::string answer = sides[s].Ask("calls " + method + " " + std::to_string(threads) +
                                                                " " + std::to_string(SliceSeconds));
                        if (Failed(answer)) {
                            fail(sides[s], method, answer);
                            break;
                        }
                        std::istringstream words(answer);
                        std::uint64_t made = 0;
                        double took = 0;
                        words >> made >> took;
                        calls[s] += made;
                        seconds[s] += took;
                    }
                if (status != 0) break;
                std::printf("  %-13s %d thread%s  this build %8.0f calls/s, the other %8.0f   (load %s)\n",
                            method.c_str(), threads, threads == 1 ? " " : "s", calls[0] / seconds[0],
                            calls[1] / seconds[1], load.c_str());
                if (round > 0)
                    for (std::size_t s = 0; s < sides.size(); ++s)
                        rates[s][{method, threads}].push_back(calls[s] / seconds[s]);
            }
        std::fflush(stdout);
    }

    if (status == 0) {
        // The ratio of the medians, and the median of the paired ratios, which the goal is read from: the sides of
        // a pair met the same load, so it is the steadier where the load moved between rounds (a run of one build
        // on both sides gave 0.92-1.04 for the first on this machine, 0.98-1.04 for the second).
        const auto roundRatio = [](const std::vector<double>& mine, const std::vector<double>& theirs) {
            std::vector<double> ratios;
            for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) ratios.push_back(mine[i] / theirs[i]);
            return Median(ratios);
        };
        std::printf("\nmedians of %d rounds             this build     the other   this / other         paired\n",
                    rounds);
        const double scanThis = Median(scans[0]), scanOther = Median(scans[1]);
        const double scanRounds = Median(scanPairs);
        std::printf(
            "custom scan (s)                   %10.3f    %10.3f   %6.3f         %6.3f  (goal at most 1.05: %s)\n",
            scanThis, scanOther, scanThis / scanOther, scanRounds, scanRounds <= 1.05 ? "met" : "NOT met");
        for (const std::string& method : methods)
            for (const int threads : threadCounts) {
                const std::vector<double>& mine = rates[0][{method, threads}];
                const std::vector<double>& theirs = rates[1][{method, threads}];
                const double ratio = Median(mine) / Median(theirs), paired = roundRatio(mine, theirs);
                std::printf(
                    "%-13s %d thread%s (calls/s)    %10.0f    %10.0f   %6.3f         %6.3f  (goal at least 0.95: %s)\n",
                    method.c_str(), threads, threads == 1 ? " " : "s", Median(mine), Median(theirs), ratio, paired,
                    paired >= 0.95 ? "met" : "NOT met");
            }
        if (!sameFindings.empty()) {
            std::printf("%s\n", sameFindings.c_str());
            status = 1;
        }
    }

    for (SideProcess& side : sides) {
        std::fprintf(side.commands, "end\n");
        std::fclose(side.commands);
        side.Answer();
        std::fclose(side.answers);
        int ended = 0;
        ::waitpid(side.pid, &ended, 0);
    }
    boost::system::error_code ignored;
    if (!std::getenv("CORVANE_KEEP_BENCH_TREE")) fs::remove_all(benchFolder, ignored);
    return status;
}
