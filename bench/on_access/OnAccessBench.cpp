// The cost of on-access scanning per open, against the same opens unwatched in the same run. Root only: it makes
// a private mount namespace with its own memory file system, and the library watches only that.
//
// The opens come from a process forked before the library starts (the library lets its own process's opens
// through); the parent drives it through a pipe, one phase at a time.
//
// Three parts: the minifilter library alone with an "allow" callback, (a)-(d); then the module's road, (e)-(g): the
// real engine and the real-time protection module loaded as the kernel loads them, with the engine folder (the
// scan engine, the minifilter library, the definitions) inside the watched file system, judging generated trees of
// small files of which some carry the test string; then (h), the same road recording every detection in the real
// history, with the history's bound for each owner and without it, round for round: detections per second.
//
//     bench_on_access [library | module | history]     (every part when none is named)

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneRealTimeProtection/IDirector.h"
#include "CorvaneRealTimeProtection/IParameters.h"
#include "CorvaneRealTimeProtectionHistory/IDirector.h"
#include "CorvaneRealTimeProtectionHistory/IParameters.h"
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "Logger/ILogger.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/Logger/LoggerImpl.h"
#include "ScannersPool.h"
#include "VendorSdk/Minifilter.h"
#include "modules/CorvaneRealTimeProtectionHistory/src/DirectorImpl.h"
#include "modules/CorvaneRealTimeProtectionHistory/src/ParametersImpl.h"

#include "CorvaneTestSupport/Wait.h"
#include "TimeHelper/Clock.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace Engine = CorvaneAntiMalwareEngine;

constexpr int Reopens = 20000;
constexpr int Threads = 8;
constexpr int Distinct = 2000;
constexpr int Rounds = 7;
// The module's road: rounds of (e) and (f), and as many of (g), each over a tree of its own.
constexpr int ModuleRounds = 5;
constexpr int TreeFiles = 2000;
// (h): rounds of each side, and the detections of a round, all files of one owner (root's), well past its bound.
constexpr int HistoryRounds = 5;
constexpr int HistoryFiles = 4000;
// (i): the files are a user's, whose lines count in that user's log budget.
constexpr uid_t LogOwner = 65534;

std::string root;

std::int32_t Allow(const GzScanRequest*, std::uint32_t, std::int32_t, void*) { return GZFLT_VERDICT_ALLOW; }

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opens the file, reads a byte and closes it: true when opened, false when the open was refused (EPERM); any other
// failure ends the process.
bool OpenReadClose(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 && errno == EPERM) return false;
    if (descriptor < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    char byte;
    if (::read(descriptor, &byte, 1) != 1) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(descriptor);
    return true;
}

// The same where nothing may be refused.
void OpenReadCloseAllowed(const std::string& path) {
    if (!OpenReadClose(path)) {
        std::fprintf(stderr, "%s: refused\n", path.c_str());
        std::exit(1);
    }
}

void WriteFile(const std::string& path, const std::string& content = "content of a small file\n") {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0 || ::write(descriptor, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(descriptor);
}

// ---- The generated trees of the module's road --------------------------------------------------------------------

// Put together at run time: nothing detectable is ever checked in.
std::string TestString() {
    const std::string head = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$";
    const std::string tail = "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
    return head + tail;
}

struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

// Files of 1-64 KiB, half text and half binary, in folders of 100; one file in 200 (0.5%) carries the test string.
struct Tree {
    std::vector<std::string> files;
    std::vector<char> planted;
    std::size_t plantedCount = 0;
    std::uint64_t bytes = 0;
};

Tree GenerateTree(const std::string& folder, std::uint64_t seed) {
    Tree tree;
    Random random{seed};
    const std::string planted = TestString();
    ::mkdir(folder.c_str(), 0755);
    for (int i = 0; i < TreeFiles; ++i) {
        const std::string subfolder = folder + "/" + std::to_string(i / 100);
        if (i % 100 == 0) ::mkdir(subfolder.c_str(), 0755);
        std::string content(1024 + random.Next() % (63 * 1024 + 1), '\0');
        const bool text = random.Next() % 2 == 0;
        for (char& c : content) {
            const std::uint64_t value = random.Next();
            c = text ? static_cast<char>(' ' + value % 95) : static_cast<char>(value);
        }
        const bool plant = i % 200 == 100;
        if (plant) content.replace(random.Next() % (content.size() - planted.size()), planted.size(), planted);
        const std::string path = subfolder + "/" + std::to_string(i) + (text ? ".txt" : ".dat");
        WriteFile(path, content);
        tree.files.push_back(path);
        tree.planted.push_back(plant ? 1 : 0);
        tree.plantedCount += plant ? 1 : 0;
        tree.bytes += content.size();
    }
    return tree;
}

std::vector<Tree> trees;

// ---- The opening process ------------------------------------------------------------------------------------------

// What a phase reports: seconds (opens per second for (b)), and the opens refused, of planted files and of others.
struct Outcome {
    double figure = 0;
    std::int32_t plantedRefused = 0;
    std::int32_t cleanRefused = 0;
};

// Opens the tree's files [begin, end), but for the planted ones when `cleanOnly`, counting the refusals.
void OpenTree(const Tree& tree, std::size_t begin, std::size_t end, bool cleanOnly, Outcome& outcome,
              std::mutex& lock) {
    for (std::size_t i = begin; i < end; ++i) {
        if (cleanOnly && tree.planted[i]) continue;
        if (OpenReadClose(tree.files[i])) continue;
        std::lock_guard<std::mutex> guard(lock);
        ++(tree.planted[i] ? outcome.plantedRefused : outcome.cleanRefused);
    }
}

// One phase in the opening process.
Outcome RunPhase(char phase, int round) {
    const auto start = std::chrono::steady_clock::now();
    Outcome outcome;
    std::mutex lock;
    switch (phase) {
        case 'a':
            for (int i = 0; i < Reopens; ++i) OpenReadCloseAllowed(root + "/one");
            break;
        case 'b': {
            std::vector<std::thread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([t] {
                    const std::string path = root + "/own" + std::to_string(t);
                    for (int i = 0; i < Reopens; ++i) OpenReadCloseAllowed(path);
                });
            for (std::thread& thread : threads) thread.join();
            outcome.figure = Threads * Reopens / Seconds(start);
            return outcome;
        }
        case 'c':
            for (int i = 0; i < Distinct; ++i)
                OpenReadCloseAllowed(root + "/first" + std::to_string(round) + "/" + std::to_string(i));
            break;
        case 'd':
            for (int i = 0; i < Distinct; ++i)
                WriteFile(root + "/written" + std::to_string(round) + "/" + std::to_string(i));
            break;
        case 'e':  // a first pass over a tree, one thread
        case 'f':  // a pass over the clean files, those a watched first pass opens
            OpenTree(trees[round], 0, trees[round].files.size(), phase == 'f', outcome, lock);
            break;
        case 'h':  // (h): a first open of each of a round's detected files, each refused
        case 'i':  // (i): the same over the user's files of a round of its own
            for (int i = 0; i < HistoryFiles; ++i)
                if (!OpenReadClose(root + (phase == 'h' ? "/history" : "/log") + std::to_string(round) + "/" +
                                   std::to_string(i) + ".com"))
                    ++outcome.plantedRefused;
            break;
        case 'g': {  // a first pass over a tree, each thread over its own share
            std::vector<std::thread> threads;
            const std::size_t files = trees[round].files.size();
            for (std::size_t t = 0; t < Threads; ++t)
                threads.emplace_back([&, t] {
                    OpenTree(trees[round], files * t / Threads, files * (t + 1) / Threads, false, outcome, lock);
                });
            for (std::thread& thread : threads) thread.join();
            break;
        }
    }
    outcome.figure = Seconds(start);
    return outcome;
}

// ---- The minifilter library alone ---------------------------------------------------------------------------------

struct Library {
    void* handle = nullptr;
    GzfltModuleCleanup_t cleanup = nullptr;
    _GZFLT_FUNCTIONS* table = nullptr;

    explicit Library(bool kernelCache) {
        ::setenv("CORVANE_ON_ACCESS_KERNEL_CACHE", kernelCache ? "1" : "0", 1);
        // Another build of the library (CORVANE_BENCH_LIBRARY) can be measured in its place, to set two side by side.
        const char* other = std::getenv("CORVANE_BENCH_LIBRARY");
        handle = ::dlopen(other && *other ? other : GZFLT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle) std::exit(3);
        auto init = reinterpret_cast<GzfltModuleInit_t>(::dlsym(handle, "module_init"));
        cleanup = reinterpret_cast<GzfltModuleCleanup_t>(::dlsym(handle, "module_cleanup"));
        if (!init || !cleanup || init(&table) != 0) std::exit(3);
        for (std::uint32_t feature : {GZFLT_FEATURE_FILES, GZFLT_FEATURE_ASYNC, GZFLT_FEATURE_SETOPT})
            if (table->InitFeature(feature) != 0 || table->StartFeature(feature) != 0) std::exit(3);
        if (table->SetCallback(GZFLT_CALLBACK_SCAN_OBJECT, reinterpret_cast<void*>(&Allow), nullptr) != 0 ||
            table->SetOption(GZFLT_OPTION_START_REQUEST_THREADS, 1) != 0 ||
            table->SetOption(GZFLT_OPTION_START_WORKER_THREADS, 1) != 0 ||
            table->SetOption(GZFLT_OPTION_SCAN_FILES, 1) != 0)
            std::exit(3);
    }
    ~Library() {
        cleanup();
        ::dlclose(handle);
    }
    void Watch(bool on) {
        if (table->SetOption(GZFLT_OPTION_SCAN_FILES, on ? 1 : 0) != 0) std::exit(3);
    }
};

struct Ratios {
    std::vector<double> unwatched, watched, ratios;
    void Add(double without, double with) {
        unwatched.push_back(without);
        watched.push_back(with);
        ratios.push_back(with / without);
    }
    static double Median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    double Low() const { return *std::min_element(ratios.begin(), ratios.end()); }
    double High() const { return *std::max_element(ratios.begin(), ratios.end()); }
};

// The floor of (d): a permission group that answers every open at once and does nothing else, the least any
// listener on open permission events costs a writer (one round trip per create).
class BareListener {
  public:
    BareListener() {
        group_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
        if (group_ < 0) std::exit(3);
        reader_ = std::thread([this] {
            while (!stop_) {
                pollfd poll{group_, POLLIN, 0};
                if (::poll(&poll, 1, 50) <= 0) continue;
                fanotify_event_metadata event{};
                if (::read(group_, &event, sizeof(event)) != sizeof(event) || event.fd < 0) continue;
                const fanotify_response response{event.fd, FAN_ALLOW};
                if (::write(group_, &response, sizeof(response)) != sizeof(response)) std::exit(3);
                ::close(event.fd);
            }
        });
    }
    ~BareListener() {
        stop_ = true;
        reader_.join();
        ::close(group_);
    }
    void Watch(bool on) {
        if (on == marked_) return;
        if (::fanotify_mark(group_, (on ? FAN_MARK_ADD : FAN_MARK_REMOVE) | FAN_MARK_FILESYSTEM, FAN_OPEN_PERM,
                            AT_FDCWD, root.c_str()) != 0)
            std::exit(3);
        marked_ = on;
    }

  private:
    int group_ = -1;
    bool marked_ = false;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

// ---- The module's road --------------------------------------------------------------------------------------------

// Warnings and errors of the engine, the module and the minifilter on standard error: a verdict that timed out or
// an open let through without a scan shows there. The on-access lines are below this level, as below the service's.
class WarningLogger : public Logger::ILogger {
  public:
    void Write(const std::wstring& component, const std::string& function, std::uint64_t, std::uint32_t level,
               const std::wstring& message) override {
        std::lock_guard<std::mutex> guard(lock_);
        std::fprintf(stderr, "%u %ls %s: %ls\n", level, component.c_str(), function.c_str(), message.c_str());
    }
    bool IsEnabled(std::uint32_t level) override { return level >= Logger::LevelWarning; }
    void CloseFile() override {}

  private:
    std::mutex lock_;
};

// The real engine and the real-time protection module, made as the kernel makes them (no ignore list, no
// history), and the engine's own scanners the module's pool makes, for the baseline.
class ModuleRoad {
  public:
    explicit ModuleRoad(boost::shared_ptr<Logger::ILogger> logger = boost::make_shared<WarningLogger>())
        : logger_(std::move(logger)) {
        Logger::LoggerHolder::Instance().Set(logger_);
        try {
            engineLibrary_ = boost::make_shared<DllHelper::Dll>(ANTIMALWARE_ENGINE_LIBRARY);
            engine_ = DllHelper::CreateModule<Engine::IParameters, Engine::IDirector>(
                engineLibrary_, [this](Engine::IParameters& p) {
                    p.Logger(logger_);
                    p.DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::loc1);
                });
            moduleLibrary_ = boost::make_shared<DllHelper::Dll>(REAL_TIME_PROTECTION_LIBRARY);
            director_ =
                DllHelper::CreateModule<CorvaneRealTimeProtection::IParameters, CorvaneRealTimeProtection::IDirector>(
                    moduleLibrary_, [this](CorvaneRealTimeProtection::IParameters& p) {
                        p.Logger(logger_);
                        p.AntiMalwareEngine(engine_);
                        parameters_ = &p;
                    });
            pool_ = std::make_unique<CorvaneRealTimeProtection::Detail::ScannersPool>(engine_, Threads);
        } catch (const std::exception& error) {
            // The exception's code lies in a library the members release: its text goes on in one of our own.
            throw std::runtime_error(error.what());
        }
    }
    ~ModuleRoad() {
        if (parameters_) parameters_->RealTimeProtectionHistory(nullptr);
        pool_.reset();
        director_->Stop();
        director_->Join();
        director_.reset();
        engine_.reset();
    }
    // Option 14 through the user's switch, as the service turns protection off and on.
    void Watch(bool on) { director_->Options()->Enable(on); }
    // The history the module records its detections in from now on (the module reads it at each record).
    void UseHistory(const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& history) {
        parameters_->RealTimeProtectionHistory(history);
    }

    // The engine's scan of the tree's files from memory from `threads` threads, each with its own pool scanner:
    // each over its own share at once, or (`inTurn`) one file at a time, file i by thread i mod `threads`, as the
    // minifilter's workers take the files of one opener in turn. Seconds, and the detections.
    std::pair<double, std::size_t> ScanFromMemory(const Tree& tree, std::size_t threads, bool inTurn = false) {
        std::vector<std::string> contents;
        for (const std::string& file : tree.files) {
            std::ifstream in(file, std::ios::binary);
            contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::atomic<std::size_t> detections{0};
        std::mutex turnLock;
        std::condition_variable turnTaken;
        std::size_t turn = 0;
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                const auto scanner = pool_->Get(static_cast<std::uint32_t>(t));
                const auto scan = [&](std::size_t i) {
                    Engine::ObjectStatus::Enum status = Engine::ObjectStatus::Clean;
                    Engine::ThreatType::Enum type = Engine::ThreatType::Virus;
                    std::wstring name;
                    if (!scanner->ScanBuffer(Engine::ObjectType::File, contents[i].data(),
                                             static_cast<std::uint32_t>(contents[i].size()), status, type, name, false))
                        std::exit(5);
                    if (status == Engine::ObjectStatus::Infected) ++detections;
                };
                if (!inTurn) {
                    for (std::size_t i = contents.size() * t / threads; i < contents.size() * (t + 1) / threads; ++i)
                        scan(i);
                    return;
                }
                for (std::size_t i = t; i < contents.size(); i += threads) {
                    {
                        std::unique_lock<std::mutex> lock(turnLock);
                        turnTaken.wait(lock, [&] { return turn == i; });
                    }
                    scan(i);
                    {
                        std::lock_guard<std::mutex> lock(turnLock);
                        ++turn;
                    }
                    turnTaken.notify_all();
                }
            });
        for (std::thread& worker : workers) worker.join();
        return {Seconds(start), detections.load()};
    }

  private:
    const boost::shared_ptr<Logger::ILogger> logger_;
    boost::shared_ptr<DllHelper::Dll> engineLibrary_;
    boost::intrusive_ptr<Engine::IDirector> engine_;
    boost::shared_ptr<DllHelper::Dll> moduleLibrary_;
    boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> director_;
    // The module's parameters, which its director holds as long as it lives.
    CorvaneRealTimeProtection::IParameters* parameters_ = nullptr;
    std::unique_ptr<CorvaneRealTimeProtection::Detail::ScannersPool> pool_;
};

// The engine folder inside the watched file system, where the engine finds it (the program's engine folder leads
// to "engine" in the working folder): the scan engine and the minifilter library (or CORVANE_BENCH_LIBRARY), and
// definitions that detect the test string.
void BuildEngineFolder() {
    namespace fs = boost::filesystem;
    const fs::path engine = fs::path(root) / "engine";
    for (const char* location : {"loc1", "loc2", "loc3"}) fs::create_directories(engine / "definitions" / location);
    fs::create_symlink(SCAN_ENGINE_LIBRARY, engine / "libscan.so");
    const char* other = std::getenv("CORVANE_BENCH_LIBRARY");
    fs::create_symlink(other && *other ? other : GZFLT_LIBRARY, engine / "libgzfltum.so");
    std::ostringstream hex;
    for (const unsigned char c : TestString()) hex << std::hex << std::setw(2) << std::setfill('0') << int(c);
    WriteFile((engine / "definitions" / "loc1" / "bench.ndb").string(),
              "Corvane.Bench.TestString:0:*:" + hex.str() + "\n");
}

// Makes the module's road in the memory file system's root, with the engine folder there when asked; false, with
// why, when the engine or the module did not start.
bool StartModuleRoad(std::optional<ModuleRoad>& road, bool buildEngineFolder,
                     boost::shared_ptr<Logger::ILogger> logger = boost::make_shared<WarningLogger>()) {
    if (::chdir(root.c_str()) != 0) return false;
    // The library part's last case switched the kernel cache off; the module runs as the service does.
    ::unsetenv("CORVANE_ON_ACCESS_KERNEL_CACHE");
    if (buildEngineFolder) BuildEngineFolder();
    try {
        road.emplace(std::move(logger));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_on_access: the engine or the module did not start: %s\n", error.what());
        return false;
    }
    return true;
}

// The detected files of every round of (h) and (i) in "<root><prefix><round>": the test string and a number each,
// given to `owner`.
bool WriteDetectedFiles(const std::string& prefix, uid_t owner) {
    for (int round = 0; round < 2 * HistoryRounds; ++round) {
        const std::string folder = root + prefix + std::to_string(round);
        ::mkdir(folder.c_str(), 0755);
        for (int i = 0; i < HistoryFiles; ++i) {
            const std::string file = folder + "/" + std::to_string(i) + ".com";
            WriteFile(file, TestString() + " " + std::to_string(i) + "\n");
            if (::chown(file.c_str(), owner, owner) != 0) {
                std::perror(file.c_str());
                return false;
            }
        }
    }
    return true;
}

// One round of (h) or (i): the module's road recording in `history` while the opener makes the first opens of the
// round's files, timed from the first open until the history announced every detection. Detections per second, 0
// when not all were recorded within five minutes; the refused opens are added to `refused`.
double RecordedRound(ModuleRoad& road, const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& history,
                     std::atomic<std::size_t>& announced, const std::function<Outcome()>& open, std::size_t& refused) {
    history->DeleteAllRecords();
    road.UseHistory(history);
    announced = 0;
    road.Watch(true);
    const auto start = std::chrono::steady_clock::now();
    const Outcome opened = open();
    const bool all =
        CorvaneTestSupport::PollUntil([&] { return announced.load() >= HistoryFiles; }, std::chrono::seconds(300));
    const double seconds = Seconds(start);
    road.Watch(false);
    road.UseHistory(nullptr);
    refused += static_cast<std::size_t>(opened.plantedRefused);
    return all ? HistoryFiles / seconds : 0;
}

// The median of the rounds' paired ratios (side over baseline, round by round) with their range.
std::string PairedRatioText(const std::vector<double>& side, const std::vector<double>& baseline) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < side.size() && i < baseline.size(); ++i) ratios.push_back(side[i] / baseline[i]);
    if (ratios.empty()) return "none";
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << Ratios::Median(ratios) << " ("
         << *std::min_element(ratios.begin(), ratios.end()) << "-" << *std::max_element(ratios.begin(), ratios.end())
         << ")";
    return text.str();
}

// Prints the median of a goal's ratios with their range over the rounds.
std::string RatioText(const Ratios& ratios) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << Ratios::Median(ratios.ratios) << " (" << ratios.Low() << "-"
         << ratios.High() << ")";
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string part = argc > 1 ? argv[1] : "";
    if (!part.empty() && part != "library" && part != "module" && part != "history" && part != "log") {
        std::fprintf(stderr, "usage: bench_on_access [library | module | history | log]\n");
        return 2;
    }
    const bool library = part.empty() || part == "library";
    const bool module = part.empty() || part == "module";
    const bool historyPart = part.empty() || part == "history";
    const bool logPart = part.empty() || part == "log";
    if (::geteuid() != 0) {
        std::printf(
            "bench_on_access: skipped, not root (fanotify permission events and a private mount namespace need "
            "root)\n");
        return 0;
    }
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::printf("bench_on_access: skipped, no private mount namespace here (%s)\n", std::strerror(errno));
        return 0;
    }
    char folder[] = "/tmp/corvane-bench-on-access-XXXXXX";
    if (!::mkdtemp(folder) || ::mount("tmpfs", folder, "tmpfs", 0, "size=2g") != 0) {
        std::perror("tmpfs");
        return 2;
    }
    root = folder;
    // A run that fails part-way leaves no folder behind either (the opener's own exit finds it still mounted).
    std::atexit([] {
        if (::chdir("/") != 0) std::perror("chdir");
        ::umount2(root.c_str(), MNT_DETACH);
        ::rmdir(root.c_str());
    });
    // Everything the service would keep (its data, its run-time folder, the engine's temporary files) lies in the
    // watched file system, as in a service whose data folder is watched.
    ::setenv("CORVANE_ON_ACCESS_MOUNTS", folder, 1);
    ::setenv("CORVANE_COMMON_APPDATA", (root + "/appdata").c_str(), 1);
    ::setenv("CORVANE_RPC_DIR", (root + "/run").c_str(), 1);
    ::setenv("CORVANE_ENGINE_TEMP", (root + "/engine-temp").c_str(), 1);
    ::mkdir((root + "/appdata").c_str(), 0755);
    WriteFile(root + "/one");
    for (int t = 0; t < Threads; ++t) WriteFile(root + "/own" + std::to_string(t));
    // Fresh folders for every round of (c) and (d): one set per side (unwatched, watched) and per listener.
    for (int round = 0; round < 6 * Rounds; ++round) {
        ::mkdir((root + "/first" + std::to_string(round)).c_str(), 0755);
        ::mkdir((root + "/written" + std::to_string(round)).c_str(), 0755);
        if (round < 2 * Rounds)
            for (int i = 0; i < Distinct; ++i)
                WriteFile(root + "/first" + std::to_string(round) + "/" + std::to_string(i));
    }
    // The detected files of every round of (h), root's, and of (i), a user's, written while nothing watches.
    if ((historyPart && !WriteDetectedFiles("/history", 0)) || (logPart && !WriteDetectedFiles("/log", LogOwner)))
        return 2;
    // A tree for every round of (e) and (f), and one for every round of (g).
    if (module)
        for (int tree = 0; tree < 2 * ModuleRounds; ++tree)
            trees.push_back(GenerateTree(root + "/tree" + std::to_string(tree), 0x9E3779B97F4A7C15ull + tree));
    // Verdicts of files changed less than two seconds before their scan are not cached.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    int commands[2], results[2];
    if (::pipe(commands) != 0 || ::pipe(results) != 0) return 2;
    const pid_t opener = ::fork();
    if (opener == 0) {
        ::close(commands[1]);
        ::close(results[0]);
        char command[2];
        while (::read(commands[0], command, 2) == 2) {
            const Outcome outcome = RunPhase(command[0], command[1]);
            if (::write(results[1], &outcome, sizeof(outcome)) != sizeof(outcome)) break;
        }
        ::_exit(0);
    }
    // An opener that fails ends the run instead of leaving it waiting.
    ::close(commands[0]);
    ::close(results[1]);
    auto run = [&](char phase, int round) {
        const char command[2] = {phase, static_cast<char>(round)};
        Outcome outcome;
        if (::write(commands[1], command, 2) != 2 || ::read(results[0], &outcome, sizeof(outcome)) != sizeof(outcome))
            std::exit(4);
        return outcome;
    };

    // Each goal alternates an unwatched and a watched round (option 14 off and on), so a change in the machine's
    // load falls on both sides alike; (c) and (d) take fresh folders every round.
    Ratios reopenKernel, parallel, first, written, reopenUser, floor;
    auto alternate = [&](auto& listener, Ratios& ratios, char phase, int folderBase) {
        for (int round = 0; round < Rounds; ++round) {
            listener.Watch(false);
            const double without = run(phase, folderBase + 2 * round).figure;
            listener.Watch(true);
            ratios.Add(without, run(phase, folderBase + 2 * round + 1).figure);
        }
    };
    if (library) {
        {
            Library library(true);
            alternate(library, reopenKernel, 'a', 0);
            alternate(library, parallel, 'b', 0);
            alternate(library, first, 'c', 0);
            alternate(library, written, 'd', 0);
        }
        {
            BareListener listener;
            alternate(listener, floor, 'd', 2 * Rounds);
        }
        {
            Library library(false);
            alternate(library, reopenUser, 'a', 0);
        }
    }

    // The module's road. Every round takes a tree of its own: unwatched, a pass over all its files and one over
    // its clean files; then the same two with the module watching, a first pass (e) and a second one (f) over the
    // files the first opened. The engine's own scan of the same files from memory is timed in the same round. (g)
    // first passes from eight threads, unwatched then watched, over a tree of each round's own.
    Ratios added, second, parallelFirst, engineInTurn;
    std::vector<double> firstUnwatched, firstWatched, engineOne, engineEight, unwatchedEight;
    std::size_t planted = 0, plantedRefused = 0, cleanRefused = 0, refusedAgain = 0, engineDetections = 0;
    if (module) {
        std::optional<ModuleRoad> road;
        if (!StartModuleRoad(road, true)) return 1;
        const auto count = [&](const Outcome& outcome, bool firstPass) {
            plantedRefused += static_cast<std::size_t>(outcome.plantedRefused);
            cleanRefused += static_cast<std::size_t>(outcome.cleanRefused);
            if (!firstPass) refusedAgain += static_cast<std::size_t>(outcome.plantedRefused + outcome.cleanRefused);
        };
        for (int round = 0; round < ModuleRounds; ++round) {
            const Tree& tree = trees[round];
            road->Watch(false);
            const auto [engine, detected] = road->ScanFromMemory(tree, 1);
            engineOne.push_back(engine);
            engineDetections += detected;
            engineInTurn.Add(engine, road->ScanFromMemory(tree, Threads, true).first);
            // Both unwatched passes first: once watched, the files carry the kernel cache's marks, which an
            // unwatched open then still meets.
            const Outcome without = run('e', round);
            const Outcome againWithout = run('f', round);
            road->Watch(true);
            const Outcome with = run('e', round);
            const Outcome again = run('f', round);
            planted += tree.plantedCount;
            count(without, false);
            count(with, true);
            count(again, false);
            count(againWithout, false);
            firstUnwatched.push_back(without.figure);
            firstWatched.push_back(with.figure);
            added.Add(engine, with.figure - without.figure);
            second.Add(againWithout.figure, again.figure);
        }
        for (int round = ModuleRounds; round < 2 * ModuleRounds; ++round) {
            const Tree& tree = trees[round];
            road->Watch(false);
            const auto [engine, detected] = road->ScanFromMemory(tree, Threads);
            engineEight.push_back(engine);
            engineDetections += detected;
            const Outcome without = run('g', round);
            unwatchedEight.push_back(without.figure);
            road->Watch(true);
            const Outcome with = run('g', round);
            planted += tree.plantedCount;
            count(without, false);
            count(with, true);
            // Throughput against the engine's: its time over the protected opens' time.
            parallelFirst.Add(with.figure, engine);
        }
    }
    // (h): the module's road with the real history, one round bounded and one not in turn, each over files of its
    // own. A round counts from its first open until the history announced every detection of it.
    std::vector<double> boundedRates, unboundedRates;
    std::size_t historyRefused = 0, historyAnnounced = 0;
    std::uint64_t boundedRecords = 0, unboundedRecords = 0;
    if (historyPart) {
        std::optional<ModuleRoad> road;
        if (!StartModuleRoad(road, !module)) return 1;
        namespace History = CorvaneRealTimeProtectionHistory;
        using HistoryDirector = History::Detail::DirectorImpl<History::IDirector>;
        const auto make = [](History::Detail::OwnerBounds bounds) -> boost::intrusive_ptr<History::IDirector> {
            return DllHelper::Create<HistoryDirector>(
                DllHelper::Create<History::Detail::ParametersImpl<History::IParameters>>(), TimeHelper::Clock::System(),
                bounds);
        };
        const boost::intrusive_ptr<History::IDirector> bounded = make(History::Detail::OwnerBounds());
        const boost::intrusive_ptr<History::IDirector> unbounded = make(History::Detail::OwnerBounds{0, 0});
        std::atomic<std::size_t> announced{0};
        const auto count = [&announced](const History::Record&) { ++announced; };
        const boost::signals2::scoped_connection countBounded = bounded->Signals()->RecordAdded(count);
        const boost::signals2::scoped_connection countUnbounded = unbounded->Signals()->RecordAdded(count);
        for (int round = 0; round < 2 * HistoryRounds; ++round) {
            // The sides take turns, the first side turning each pair.
            const bool withBound = (round % 2 == 0) == (round / 2 % 2 == 0);
            const boost::intrusive_ptr<History::IDirector>& history = withBound ? bounded : unbounded;
            const double rate = RecordedRound(
                *road, history, announced, [&] { return run('h', round); }, historyRefused);
            historyAnnounced += announced.load();
            if (rate == 0) {
                std::fprintf(stderr, "(h) round %d: %zu of %d detections recorded\n", round, announced.load(),
                             HistoryFiles);
                return 1;
            }
            (withBound ? boundedRates : unboundedRates).push_back(rate);
            (withBound ? boundedRecords : unboundedRecords) = history->TotalRecordsCount();
        }
    }

    // (i): the road of (h) with the history's bound, its lines in the real logger at the service's level, the
    // detected files a user's: with the log budget for the user's lines and without it, round for round.
    std::vector<double> budgetRates, unlimitedRates;
    std::size_t logRefused = 0;
    std::uintmax_t budgetBytes = 0, unlimitedBytes = 0;
    if (logPart) {
        ::mkdir((root + "/logs").c_str(), 0755);
        const boost::shared_ptr<Logger::ILogger> logger =
            Logger::LoggerImpl::Create(root + "/logs", L"CorvaneService", Logger::LevelInfo, 20 * 1024 * 1024);
        auto& service = static_cast<Logger::LoggerImpl&>(*logger);
        std::optional<ModuleRoad> road;
        if (!StartModuleRoad(road, !module && !historyPart, logger)) return 1;
        namespace History = CorvaneRealTimeProtectionHistory;
        const boost::intrusive_ptr<History::IDirector> history =
            DllHelper::Create<History::Detail::DirectorImpl<History::IDirector>>(
                DllHelper::Create<History::Detail::ParametersImpl<History::IParameters>>(), TimeHelper::Clock::System(),
                History::Detail::OwnerBounds());
        std::atomic<std::size_t> announced{0};
        const boost::signals2::scoped_connection counted =
            history->Signals()->RecordAdded([&announced](const History::Record&) { ++announced; });
        const auto logBytes = [&] {
            std::uintmax_t bytes = 0;
            for (const auto& entry : boost::filesystem::directory_iterator(root + "/logs"))
                bytes += boost::filesystem::file_size(entry.path());
            return bytes;
        };
        for (int round = 0; round < 2 * HistoryRounds; ++round) {
            const bool withBudget = (round % 2 == 0) == (round / 2 % 2 == 0);
            service.SetUserLineLimitsForTesting(
                withBudget ? std::optional<Logger::UserLineBudget::Limits>(Logger::UserLineBudget::DefaultLimits)
                           : std::nullopt);
            const std::uintmax_t before = logBytes();
            const double rate = RecordedRound(
                *road, history, announced, [&] { return run('i', round); }, logRefused);
            if (rate == 0) {
                std::fprintf(stderr, "(i) round %d: %zu of %d detections recorded\n", round, announced.load(),
                             HistoryFiles);
                return 1;
            }
            (withBudget ? budgetRates : unlimitedRates).push_back(rate);
            (withBudget ? budgetBytes : unlimitedBytes) += logBytes() - std::min(before, logBytes());
        }
        road.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    ::close(commands[1]);
    ::waitpid(opener, nullptr, 0);

    if (library) {
        std::printf("Medians of %d rounds, each ratio with its range over the rounds.\n", Rounds);
        std::printf("(a) one thread re-opening one file, %d opens: unprotected %.1f us/open\n", Reopens,
                    Ratios::Median(reopenKernel.unwatched) * 1e6 / Reopens);
        std::printf("    kernel cache %.1f us/open, ratio %s (goal <= 1.5)\n",
                    Ratios::Median(reopenKernel.watched) * 1e6 / Reopens, RatioText(reopenKernel).c_str());
        std::printf("    user-space cache alone %.1f us/open, ratio %s (goal <= 8)\n",
                    Ratios::Median(reopenUser.watched) * 1e6 / Reopens, RatioText(reopenUser).c_str());
        std::printf(
            "(b) %d threads re-opening their own files: unprotected %.0f opens/s, kernel cache %.0f opens/s, "
            "ratio %s (goal >= 0.5)\n",
            Threads, Ratios::Median(parallel.unwatched), Ratios::Median(parallel.watched), RatioText(parallel).c_str());
        std::printf("(c) first opens of %d files: unprotected %.1f ms, protected %.1f ms, ratio %s (goal <= 8)\n",
                    Distinct, Ratios::Median(first.unwatched) * 1e3, Ratios::Median(first.watched) * 1e3,
                    RatioText(first).c_str());
        std::printf("(d) writing %d small files: unprotected %.1f ms, protected %.1f ms, ratio %s (goal <= 1.3)\n",
                    Distinct, Ratios::Median(written.unwatched) * 1e3, Ratios::Median(written.watched) * 1e3,
                    RatioText(written).c_str());
        std::printf("    a bare listener answering each create at once: ratio %s\n", RatioText(floor).c_str());
    }
    if (module) {
        const double files = TreeFiles;
        std::printf(
            "The module's road, the real engine: medians of %d rounds, each over %d files of 1-64 KiB "
            "(%.1f MB), %zu of them carrying the test string.\n",
            ModuleRounds, TreeFiles, trees[0].bytes / 1e6, trees[0].plantedCount);
        std::printf(
            "(e) first opens, one thread: unprotected %.1f us/file, protected %.1f us/file, added %.1f "
            "us/file; the engine from memory %.1f us/file; added/engine %s (goal <= 1.3)\n",
            Ratios::Median(firstUnwatched) * 1e6 / files, Ratios::Median(firstWatched) * 1e6 / files,
            Ratios::Median(added.watched) * 1e6 / files, Ratios::Median(engineOne) * 1e6 / files,
            RatioText(added).c_str());
        std::printf(
            "    the engine from memory, %d threads scanning the files in turn as the minifilter's workers take "
            "them: %.1f us/file, %s times one thread\n",
            Threads, Ratios::Median(engineInTurn.watched) * 1e6 / files, RatioText(engineInTurn).c_str());
        std::printf(
            "(f) a second pass over the files the first one opened: unprotected %.2f ms, protected %.2f ms, "
            "ratio %s (goal <= 1.5)\n",
            Ratios::Median(second.unwatched) * 1e3, Ratios::Median(second.watched) * 1e3, RatioText(second).c_str());
        std::printf(
            "(g) first opens, %d threads over their own shares: unprotected %.0f files/s, protected %.0f files/s, "
            "the engine from memory with %d scanners %.0f files/s; protected/engine %s (goal >= 0.7)\n",
            Threads, files / Ratios::Median(unwatchedEight), files / Ratios::Median(parallelFirst.unwatched), Threads,
            files / Ratios::Median(engineEight), RatioText(parallelFirst).c_str());
        const bool once = plantedRefused == planted && cleanRefused == 0 && refusedAgain == 0;
        std::printf(
            "detections: %zu planted files in the first passes, %zu refused, %zu clean files refused, %zu "
            "refusals outside the first passes: %s; the engine from memory found %zu\n",
            planted, plantedRefused, cleanRefused, refusedAgain,
            once ? "each planted file refused exactly once" : "NOT each planted file refused exactly once",
            engineDetections);
        if (!once || engineDetections != planted) return 1;
    }
    if (historyPart) {
        std::printf(
            "(h) on-access detections recorded in the history, %d files of one owner a round, %d rounds each side: "
            "with the bound %.0f detections/s (%llu records), without it %.0f detections/s (%llu records); "
            "with/without %s (goal >= 0.9); %zu of %d opens refused, %zu detections recorded\n",
            HistoryFiles, HistoryRounds, Ratios::Median(boundedRates), static_cast<unsigned long long>(boundedRecords),
            Ratios::Median(unboundedRates), static_cast<unsigned long long>(unboundedRecords),
            PairedRatioText(boundedRates, unboundedRates).c_str(), historyRefused, 2 * HistoryRounds * HistoryFiles,
            historyAnnounced);
        if (historyRefused != static_cast<std::size_t>(2 * HistoryRounds * HistoryFiles)) return 1;
    }
    if (logPart) {
        std::printf(
            "(i) on-access detections of a user's files, their lines in the service's logger, %d files a round, %d "
            "rounds each side: with the log budget %.0f detections/s (%.1f kB of log a round), without it %.0f "
            "detections/s (%.1f kB a round); with/without %s (goal >= 0.9); %zu of %d opens refused\n",
            HistoryFiles, HistoryRounds, Ratios::Median(budgetRates), budgetBytes / 1e3 / HistoryRounds,
            Ratios::Median(unlimitedRates), unlimitedBytes / 1e3 / HistoryRounds,
            PairedRatioText(budgetRates, unlimitedRates).c_str(), logRefused, 2 * HistoryRounds * HistoryFiles);
        if (logRefused != static_cast<std::size_t>(2 * HistoryRounds * HistoryFiles)) return 1;
    }
    return 0;
}
