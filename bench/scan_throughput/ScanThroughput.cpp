// Measures how fast a scan goes and what it costs, over a tree generated at run time in a temporary folder:
// 20,000 small files (1-64 KiB), 200 large ones (1-4 MiB) and some zip archives, about 0.1% of the files carrying
// the EICAR test string (plain, and inside archives). Four ways through the same tree:
//
//   (a) a plain parallel read of every file, with the scanner's number of workers;
//   (b) the anti-malware engine called directly from that many threads over the same file list;
//   (c) a custom scan of the tree through the scanner module, as the service runs it;
//   (d) Debian's clamscan -r with the same signature database (installed when missing; skipped when that fails).
//
// Each runs in a child process of its own, so its peak memory is its own. It prints files/s, MB/s, peak memory and
// the detections of each, and the ratios (c)/(b) and (c)/(d). Then two cases of their own:
//
//   (e) a custom scan of tens of thousands of files of 0-4 KiB through the scanner module, with the engine's
//       temporary root (CORVANE_ENGINE_TEMP) on a disk file system and then on a memory one (/dev/shm): libclamav
//       makes and removes a folder there for every object, which on a disk costs more than a small file's scan;
//   (f) one nested-archive bomb (16 zips of 16 members of 1 GiB of zeros, the test file last) scanned by the
//       engine and by clamscan with the same database (skipped when clamscan is missing).
//
//     scan_throughput [small files, default 20000] [threads of (a) and (b), default the scanner's worker count]
//                     [tiny files of (e), default 30000]
//
// The test string is put together at run time; nothing detectable is ever checked in. CORVANE_KEEP_BENCH_TREE
// keeps the temporary folder.

#include "BenchSupport/LoadAverage.h"
#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneScanner/IDirector.h"
#include "CorvaneScanner/IParameters.h"
#include "CorvaneScannerHistory/IInfectedObject.h"
#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneScannerHistory/IParameters.h"
#include "CorvaneScannerHistory/IReports.h"
#include "CorvaneTestSupport/NestedArchive.h"
#include "CorvaneTestSupport/TestSamples.h"
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "FileSystemHelper/Folder.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using CorvaneTestSupport::Eicar;
using CorvaneTestSupport::Hex;

struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    std::size_t Between(std::size_t low, std::size_t high) { return low + Next() % (high - low + 1); }
};

// Half text, half binary, so the engine meets both kinds.
std::string Content(Random& random, std::size_t size) {
    std::string content(size, '\0');
    const bool text = random.Next() % 2 == 0;
    for (std::size_t i = 0; i < size; i += 8) {
        std::uint64_t value = random.Next();
        for (std::size_t j = 0; j < 8 && i + j < size; ++j, value >>= 8)
            content[i + j] = text ? static_cast<char>(' ' + (value & 0xFF) % 95) : static_cast<char>(value & 0xFF);
    }
    return content;
}

void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path.string(), std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& members) {
    fs::create_directories(path.parent_path());
    zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive) throw std::runtime_error("zipOpen failed");
    for (const auto& [name, content] : members) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION) != ZIP_OK ||
            zipWriteInFileInZip(archive, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK ||
            zipCloseFileInZip(archive) != ZIP_OK)
            throw std::runtime_error("zip member failed");
    }
    zipClose(archive, nullptr);
}

struct Tree {
    std::vector<std::string> files;
    std::uint64_t bytes = 0;
    std::size_t small = 0, large = 0, zips = 0, planted = 0;
};

Tree Generate(const fs::path& root, std::size_t smallFiles) {
    Tree tree;
    Random random{0x9E3779B97F4A7C15ull};
    const std::string eicar = Eicar();
    const auto folder = [&](std::size_t index) {
        return root / ("top" + std::to_string(index % 20)) / ("sub" + std::to_string(index / 20 % 10));
    };
    for (std::size_t i = 0; i < smallFiles; ++i) {
        std::string content = Content(random, random.Between(1024, 64 * 1024));
        if (i % 1000 == 500) {  // 0.1%
            content.replace(0, eicar.size(), eicar);
            ++tree.planted;
        }
        const fs::path path = folder(i) / ("file" + std::to_string(i) + (i % 3 ? ".dat" : ".txt"));
        WriteFile(path, content);
        tree.files.push_back(path.string());
        tree.bytes += content.size();
        ++tree.small;
    }
    for (std::size_t i = 0; i < 200; ++i) {
        const std::string content = Content(random, random.Between(1 << 20, 4 << 20));
        const fs::path path = folder(i * 7) / ("large" + std::to_string(i) + ".bin");
        WriteFile(path, content);
        tree.files.push_back(path.string());
        tree.bytes += content.size();
        ++tree.large;
    }
    for (std::size_t i = 0; i < 40; ++i) {
        std::vector<std::pair<std::string, std::string>> members;
        for (int m = 0; m < 10; ++m)
            members.emplace_back("member" + std::to_string(m) + ".txt",
                                 Content(random, random.Between(1024, 16 * 1024)));
        if (i % 8 == 3) {
            members[5].second.replace(0, eicar.size(), eicar);
            ++tree.planted;
        }
        const fs::path path = folder(i * 13) / ("archive" + std::to_string(i) + ".zip");
        WriteZip(path, members);
        tree.files.push_back(path.string());
        tree.bytes += fs::file_size(path);
        ++tree.zips;
    }
    return tree;
}

struct Result {
    double seconds = 0;
    std::uint64_t detections = 0;
    long peakKiB = 0;
    double cpuSeconds = 0;
    bool ok = false;
    // The memory case: peaks of the sums over the measuring process and every process below it (the scan engine's
    // host and workers), sampled while it runs. The resident sum counts the pages the workers share with their
    // host once per process; the proportional one shares each such page out among them.
    long treeRssKiB = 0;
    long treePssKiB = 0;
    // A scan run for a user: what the report counts as not readable by that user.
    std::uint64_t notReadable = 0;
};

double CpuSeconds(const struct rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// How much more pure computation this machine does on that many threads than on one: the ceiling of any parallel
// speed-up here, against which (c)/(d) is to be read.
double ParallelCeiling(std::size_t threads) {
    const auto spin = [] {
        volatile std::uint64_t value = 0;
        for (std::uint64_t i = 0; i < 300000000ull; ++i) value = value + i;
    };
    const auto timed = [&](std::size_t count) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (std::size_t t = 0; t < count; ++t) workers.emplace_back(spin);
        for (auto& worker : workers) worker.join();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const double one = timed(1);
    return static_cast<double>(threads) * one / timed(threads);
}

// Runs the measurement in a child process; its peak memory is the child's own.
template <class Measure>
Result InChild(const Measure& measure) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return Result();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        Result result;
        try {
            result = measure();
        } catch (const std::exception& error) {
            std::cerr << "measurement failed: " << error.what() << '\n';
        }
        (void)::write(pipeFds[1], &result, sizeof(result));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    Result result;
    const ssize_t read = ::read(pipeFds[0], &result, sizeof(result));
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    if (read != static_cast<ssize_t>(sizeof(result))) result.ok = false;
    result.peakKiB = usage.ru_maxrss;
    result.cpuSeconds = CpuSeconds(usage);
    return result;
}

template <class Work>
double Parallel(std::size_t threads, const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back([&work, t] { work(t); });
    for (auto& worker : workers) worker.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Result PlainRead(const Tree& tree, std::size_t threads) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> total{0};
    Result result;
    result.seconds = Parallel(threads, [&](std::size_t) {
        std::vector<char> buffer(1 << 20);
        for (std::size_t i; (i = next++) < tree.files.size();) {
            const int fd = ::open(tree.files[i].c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            ssize_t got;
            while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<std::uint64_t>(got);
            ::close(fd);
        }
    });
    result.ok = total == tree.bytes;
    return result;
}

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> LoadEngine(boost::shared_ptr<DllHelper::Dll>& library) {
    library = boost::make_shared<DllHelper::Dll>(ANTIMALWARE_ENGINE_LIBRARY);
    return DllHelper::CreateModule<CorvaneAntiMalwareEngine::IParameters, CorvaneAntiMalwareEngine::IDirector>(
        library, [](CorvaneAntiMalwareEngine::IParameters& parameters) {
            parameters.DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::loc1);
        });
}

// The resident and proportional memory of this process and of every process below it, in KiB.
std::pair<long, long> TreeMemory() {
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
        if (pid <= 0) continue;
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line) || line.rfind(')') == std::string::npos) continue;
        parents[pid] = static_cast<pid_t>(std::atoi(line.c_str() + line.rfind(')') + 4));
    }
    const auto below = [&](pid_t pid) {
        for (int hops = 0; pid > 1 && hops < 64; ++hops) {
            if (pid == ::getpid()) return true;
            const auto parent = parents.find(pid);
            if (parent == parents.end()) return false;
            pid = parent->second;
        }
        return false;
    };
    long rss = 0, pss = 0;
    for (const auto& [pid, parent] : parents) {
        if (!below(pid)) continue;
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string key;
        long value = 0;
        std::string unit;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            if (!(fields >> key >> value)) continue;
            if (key == "Rss:") rss += value;
            if (key == "Pss:") pss += value;
        }
    }
    return {rss, pss};
}

// Runs the work while a thread samples TreeMemory() every 50 ms, keeping the peaks in the result.
template <class Work>
Result SamplingTreeMemory(const Work& work) {
    std::atomic<bool> done{false};
    std::atomic<long> rssPeak{0}, pssPeak{0};
    std::thread sampler([&] {
        while (!done.load()) {
            const auto [rss, pss] = TreeMemory();
            rssPeak = std::max(rssPeak.load(), rss);
            pssPeak = std::max(pssPeak.load(), pss);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    Result result = work();
    done = true;
    sampler.join();
    result.treeRssKiB = rssPeak;
    result.treePssKiB = pssPeak;
    return result;
}

Result EngineDirect(const Tree& tree, std::size_t threads) {
    boost::shared_ptr<DllHelper::Dll> library;
    auto engine = LoadEngine(library);
    // One scanner per thread, set as the scanner module sets its workers' for a custom scan with archives on.
    std::vector<boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>> scanners;
    for (std::size_t t = 0; t < threads; ++t) {
        scanners.push_back(engine->Scanner());
        const auto options = scanners.back()->Options();
        options->ScanArchives(true);
        options->ScanEmail(false);
        options->DeepScan(false);
        options->FollowLinks(false);
        options->ScanProc(false);
        options->ScanCookies(false);
        options->ScanReg(false);
        options->SmartScan(false);
        options->ReportCleanArchiveMembers(true);
        options->CbkFileOnlyStatus(true);
        options->ReportFlagRegistry(true);
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> detections{0};
    Result result;
    result.seconds = Parallel(threads, [&](std::size_t t) {
        for (std::size_t i; (i = next++) < tree.files.size();) {
            CorvaneAntiMalwareEngine::ObjectStatus::Enum status = CorvaneAntiMalwareEngine::ObjectStatus::Clean;
            CorvaneAntiMalwareEngine::ThreatType::Enum type = CorvaneAntiMalwareEngine::ThreatType::Virus;
            std::wstring name;
            scanners[t]->ScanObject(CorvaneAntiMalwareEngine::ObjectType::File, StringHelper::ToWide(tree.files[i]), 0,
                                    status, type, name, static_cast<std::int32_t>(::getpid()), false);
            if (status == CorvaneAntiMalwareEngine::ObjectStatus::Infected ||
                status == CorvaneAntiMalwareEngine::ObjectStatus::Suspicious)
                ++detections;
        }
    });
    result.detections = detections;
    result.ok = true;
    scanners.clear();
    engine.reset();
    return result;
}

// As the service runs a console scan (its own), or, with a caller, as it runs a custom scan for a user who is no
// administrator (every open with that user's access): the caller's own custom list and switches. `library`: the
// scanner module to load (another build's, to compare with).
Result ScannerScan(const fs::path& root, const CorvaneScanner::Caller* caller = nullptr,
                   const char* library = SCANNER_LIBRARY) {
    boost::shared_ptr<DllHelper::Dll> engineLibrary;
    auto engine = LoadEngine(engineLibrary);
    const auto historyLibrary = boost::make_shared<DllHelper::Dll>(SCANNER_HISTORY_LIBRARY);
    auto history =
        DllHelper::CreateModule<CorvaneScannerHistory::IParameters, CorvaneScannerHistory::IDirector>(historyLibrary);
    const auto scannerLibrary = boost::make_shared<DllHelper::Dll>(library);
    auto director = DllHelper::CreateModule<CorvaneScanner::IParameters, CorvaneScanner::IDirector>(
        scannerLibrary, [&](CorvaneScanner::IParameters& parameters) {
            parameters.AntiMalwareEngine(engine);
            parameters.ScannerHistory(history);
        });
    const auto scanner = director->Scanner();
    // A build that keeps the custom list per user has the caller's own (OptionsOf, appended to the interface, so
    // an earlier build's module is driven by the same calls it knew: its one list).
    const bool perUser = caller && std::string(library) == SCANNER_LIBRARY;
    const auto custom = perUser ? scanner->OptionsOf(CorvaneCommon::ScanType::Custom, caller->uid)
                                : scanner->Options(CorvaneCommon::ScanType::Custom);
    custom->ScanArchives(true);
    custom->ScanEmail(true);
    custom->ScanPaths()->Clear();
    custom->ScanPaths()->Add({root.wstring()});

    std::promise<std::pair<bool, std::uint64_t>> ended;
    const auto signals = scanner->ScannerSignals();
    boost::signals2::scoped_connection done(signals->ScanDone([&](std::uint64_t id) { ended.set_value({true, id}); }));
    boost::signals2::scoped_connection failed(signals->ScanFailed([&](std::uint64_t, const std::wstring&) {
        ended.set_value({false, 0});
    }));
    const auto start = std::chrono::steady_clock::now();
    if (caller)
        scanner->StartAsCaller(CorvaneCommon::ScanMode::Manual, CorvaneCommon::ScanType::Custom,
                               static_cast<std::uint32_t>(::getpid()), *caller);
    else
        scanner->Start(CorvaneCommon::ScanMode::Manual, CorvaneCommon::ScanType::Custom,
                       static_cast<std::uint32_t>(::getpid()));
    const auto [ok, id] = ended.get_future().get();
    Result result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    scanner->Join();
    result.ok = ok;
    if (ok)
        if (const auto report = history->Reports()->Find(id)) {
            // Threats only: the report also lists what the engine could not judge whole (a protected archive, a
            // limit), which no other side counts as found.
            CorvaneScannerHistory::IInfectedObjects::Objects objects;
            report->InfectedObjects()->QueryTotal(0, report->InfectedObjects()->TotalCount(), objects);
            for (const auto& object : objects)
                if (object->ObjectStatus() == CorvaneAntiMalwareEngine::ObjectStatus::Infected ||
                    object->ObjectStatus() == CorvaneAntiMalwareEngine::ObjectStatus::Suspicious)
                    ++result.detections;
            result.notReadable = report->NotReadableByCaller();
        }
    done.disconnect();
    failed.disconnect();
    director.reset();
    history.reset();
    engine.reset();
    return result;
}

Tree GenerateTiny(const fs::path& root, std::size_t count) {
    Tree tree;
    Random random{0xD1B54A32D192ED03ull};
    for (std::size_t i = 0; i < count; ++i) {
        const std::string content = Content(random, random.Between(0, 4096));
        const fs::path path = root / ("d" + std::to_string(i % 30)) / ("e" + std::to_string(i / 30 % 10)) /
                              ("tiny" + std::to_string(i) + ".dat");
        WriteFile(path, content);
        tree.files.push_back(path.string());
        tree.bytes += content.size();
        ++tree.small;
    }
    return tree;
}

// One scan of one file by the engine, as the scanner module's workers call it.
Result EngineScanOfOne(const fs::path& file) {
    boost::shared_ptr<DllHelper::Dll> library;
    auto engine = LoadEngine(library);
    auto scanner = engine->Scanner();
    scanner->Options()->ScanArchives(true);
    CorvaneAntiMalwareEngine::ObjectStatus::Enum status = CorvaneAntiMalwareEngine::ObjectStatus::Clean;
    CorvaneAntiMalwareEngine::ThreatType::Enum type = CorvaneAntiMalwareEngine::ThreatType::Virus;
    std::wstring name;
    const auto start = std::chrono::steady_clock::now();
    Result result;
    result.ok = scanner->ScanObject(CorvaneAntiMalwareEngine::ObjectType::File, file.wstring(), 0, status, type, name,
                                    static_cast<std::int32_t>(::getpid()), false);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.detections = status == CorvaneAntiMalwareEngine::ObjectStatus::Infected ? 1 : 0;
    // Not fully scanned is what the engine answers when a limit came first: marked by 2.
    if (status == CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed) result.detections = 2;
    scanner.reset();
    engine.reset();
    return result;
}

bool HaveClamscan() { return std::system("command -v clamscan > /dev/null 2>&1") == 0; }

Result Clamscan(const fs::path& tree, const fs::path& database, bool install = true) {
    Result result;
    if (!HaveClamscan() && !install) return result;
    if (!HaveClamscan()) {
        std::cout << "clamscan is missing; installing Debian's clamav package\n";
        if (std::system("DEBIAN_FRONTEND=noninteractive apt-get install -y clamav > /dev/null 2>&1") != 0 ||
            !HaveClamscan()) {
            std::cout << "(d) skipped: clamav could not be installed\n";
            return result;
        }
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const std::string db = database.string(), root = tree.string();
        ::execlp("clamscan", "clamscan", "-r", "-i", "-d", db.c_str(), root.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0) output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKiB = usage.ru_maxrss;
    result.cpuSeconds = CpuSeconds(usage);
    const std::size_t at = output.find("Infected files: ");
    if (at != std::string::npos) {
        result.detections = std::strtoull(output.c_str() + at + 16, nullptr, 10);
        result.ok = true;
    }
    return result;
}

void Print(const char* name, const Result& result, const Tree& tree) {
    const double files = static_cast<double>(tree.files.size()) / result.seconds;
    const double megabytes = static_cast<double>(tree.bytes) / 1e6 / result.seconds;
    std::cout << std::left << std::setw(26) << name << std::right << std::fixed << std::setprecision(2) << std::setw(8)
              << result.seconds << " s " << std::setw(10) << std::setprecision(0) << files << " files/s "
              << std::setw(8) << std::setprecision(1) << megabytes << " MB/s  peak " << std::setw(6)
              << result.peakKiB / 1024 << " MiB  cores busy " << std::setprecision(1)
              << result.cpuSeconds / result.seconds;
    if (std::string(name).rfind("(a)", 0) != 0) std::cout << "  detections " << result.detections;
    if (!result.ok) std::cout << "  (FAILED)";
    std::cout << '\n';
}

// A fresh folder below $TMPDIR (else /tmp) that becomes the working folder, holding the suite's data folder and
// the engine folder the program's layout leads to ("engine" in the working folder); empty on failure.
fs::path PrepareBenchFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return fs::path();
    }
    const fs::path root = pattern;
    ::setenv("CORVANE_COMMON_APPDATA", (root / "appdata").c_str(), 1);
    fs::create_directories(root / "appdata");
    if (::chdir(root.c_str()) != 0) return fs::path();
    const fs::path definitions = root / "engine" / "definitions";
    for (const char* location : {"loc1", "loc2", "loc3"}) fs::create_directories(definitions / location);
    fs::create_symlink(SCAN_ENGINE_LIBRARY, root / "engine" / "libscan.so");
    return root;
}

}  // namespace

int GeneratedTreeCases(int argc, char** argv) {
    const std::size_t smallFiles = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20000;
    // The scanner module runs one counting and one scanning worker per hardware thread.
    const std::size_t workers = std::max(1u, boost::thread::hardware_concurrency());
    const std::size_t threads = argc > 2 ? std::max<std::size_t>(1, std::strtoull(argv[2], nullptr, 10)) : workers;
    const std::size_t tinyFiles = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 30000;

    const fs::path root = PrepareBenchFolder("scan-throughput");
    if (root.empty()) return 1;
    const fs::path definitions = root / "engine" / "definitions";
    const fs::path database = definitions / "loc1" / "bench.ndb";
    WriteFile(database, "Corvane.Bench.Eicar:0:*:" + Hex(Eicar()) + "\n");

    std::cout << "generating the tree in " << root << " ..." << std::endl;
    const Tree tree = Generate(root / "tree", smallFiles);
    std::cout << tree.files.size() << " files (" << tree.small << " of 1-64 KiB, " << tree.large << " of 1-4 MiB, "
              << tree.zips << " zips), " << std::fixed << std::setprecision(1) << tree.bytes / 1e6 << " MB, "
              << tree.planted << " carrying the test string; " << threads << " workers\n";

    const Result read = InChild([&] { return PlainRead(tree, threads); });
    const Result engine = InChild([&] { return EngineDirect(tree, threads); });
    const Result scanner = InChild([&] { return ScannerScan(root / "tree"); });
    const Result clamscan = Clamscan(root / "tree", database);

    Print("(a) plain parallel read", read, tree);
    Print("(b) engine, direct", engine, tree);
    Print("(c) scanner module", scanner, tree);
    if (clamscan.ok) Print("(d) clamscan -r", clamscan, tree);
    std::cout << std::setprecision(2) << "(c)/(b) = " << engine.seconds / scanner.seconds << "  (goal >= 0.8)\n";
    if (clamscan.ok) std::cout << "(c)/(d) = " << clamscan.seconds / scanner.seconds << "  (goal >= 6 on 8 cores)\n";
    std::cout << "this machine does " << std::setprecision(1) << ParallelCeiling(workers)
              << " times the work of one thread on " << workers
              << " threads (the ceiling of any speed-up over a single-threaded scanner)\n";
    const bool detected = engine.detections == tree.planted && scanner.detections == tree.planted &&
                          (!clamscan.ok || clamscan.detections == tree.planted);
    std::cout << "detections " << (detected ? "match" : "DO NOT match") << " the " << tree.planted
              << " planted files\n";

    // (e) Many small files, the engine's temporary root on a disk file system, then on a memory one.
    std::cout << "generating " << tinyFiles << " files of 0-4 KiB ..." << std::endl;
    const Tree tiny = GenerateTiny(root / "tiny", tinyFiles);
    fs::path diskRoot = root / "engine-temp-disk";
    if (FileSystemHelper::Folder::OnMemoryFileSystem(root))
        diskRoot = fs::path("/var/tmp") / (root.filename().string() + "-engine-temp");
    const fs::path memoryRoot = fs::path("/dev/shm") / (root.filename().string() + "-engine-temp");
    Result onDisk, inMemory;
    const bool diskIsDisk = !FileSystemHelper::Folder::OnMemoryFileSystem(diskRoot.parent_path());
    const bool memoryIsMemory = FileSystemHelper::Folder::OnMemoryFileSystem(memoryRoot.parent_path());
    if (diskIsDisk) {
        ::setenv("CORVANE_ENGINE_TEMP", diskRoot.c_str(), 1);
        onDisk = InChild([&] { return ScannerScan(root / "tiny"); });
    }
    if (memoryIsMemory) {
        ::setenv("CORVANE_ENGINE_TEMP", memoryRoot.c_str(), 1);
        inMemory = InChild([&] { return ScannerScan(root / "tiny"); });
    }
    ::unsetenv("CORVANE_ENGINE_TEMP");
    boost::system::error_code ignored;
    fs::remove_all(diskRoot, ignored);
    fs::remove_all(memoryRoot, ignored);
    if (diskIsDisk) Print("(e) temporary root on disk", onDisk, tiny);
    if (memoryIsMemory) Print("(e) temporary root in memory", inMemory, tiny);
    if (onDisk.ok && inMemory.ok)
        std::cout << std::setprecision(2) << "(e) disk/memory = " << onDisk.seconds / inMemory.seconds << '\n';
    else
        std::cout << "(e) no ratio: no disk or no memory file system for the temporary root here\n";

    // (f) One nested-archive bomb, the engine against clamscan.
    const fs::path bombFolder = root / "bomb";
    const fs::path bomb = bombFolder / "bomb.zip";
    WriteFile(bomb, CorvaneTestSupport::NestedArchiveBomb("eicar.com", Eicar()));
    const Result engineBomb = InChild([&] { return EngineScanOfOne(bomb); });
    const Result clamscanBomb = Clamscan(bombFolder, database, false);
    const char* const verdicts[] = {"clean", "found the test file", "not fully scanned"};
    std::cout << std::setprecision(2) << "(f) nested-archive bomb (" << fs::file_size(bomb) << " bytes): engine "
              << engineBomb.seconds << " s, " << verdicts[std::min<std::uint64_t>(engineBomb.detections, 2)];
    if (clamscanBomb.ok)
        std::cout << "; clamscan " << clamscanBomb.seconds << " s, "
                  << (clamscanBomb.detections ? "found the test file" : "clean") << "; engine/clamscan time "
                  << engineBomb.seconds / clamscanBomb.seconds;
    else
        std::cout << "; clamscan skipped (missing)";
    std::cout << '\n';

    if (::chdir("/") != 0) return 1;
    if (!std::getenv("CORVANE_KEEP_BENCH_TREE")) fs::remove_all(root);
    const bool tinyOk = (!diskIsDisk || onDisk.ok) && (!memoryIsMemory || inMemory.ok);
    return detected && read.ok && engine.ok && scanner.ok && tinyOk && engineBomb.ok && engineBomb.detections != 0 ? 0
                                                                                                                   : 1;
}

// ---- Three trees: the service's scan against one clamscan per core and the engine's own floor --------------------
//
// Every side with the same signatures, its engine temporaries in memory (/dev/shm), archives and mail opened:
//
//   floor     libclamav alone, loaded once, cl_scanfile over the tree's files on one thread, with the options the
//             scan engine gives it (all matches, heuristics, every parser); its time divided by the cores is what a
//             perfectly parallel scanner on this engine would take;
//   service   a custom scan of the tree through the scanner module, as the service runs a console scan;
//   clamscan  one clamscan -r per core, each over its share of the tree's top entries (shared out by size).
//
// The sides take turns within each round (the order turns too), each in a process of its own, and the median and
// best of the rounds are printed with the load average at each measurement: on a shared machine only ratios taken
// within one run mean anything.

#include <clamav.h>

#include <algorithm>
#include <map>

namespace {

// What a tree's custom scan is held to: at most toFloor times the floor divided by the cores, and at most
// toClamscan times one clamscan per core (0.5: twice as fast).
struct TreeGoals {
    double toFloor = 1.3;
    double toClamscan = 1.0;
};

struct TreeFiles {
    std::string name;
    fs::path root;
    std::vector<std::string> files;
    std::uint64_t bytes = 0;
    std::size_t planted = 0;
    TreeGoals goals;
};

using BenchSupport::LoadAverage;

// Every regular file below the root, read once so that every side reads it from the page cache.
TreeFiles ListTree(const std::string& name, const fs::path& root) {
    TreeFiles tree;
    tree.name = name;
    tree.root = root;
    boost::system::error_code error;
    std::vector<char> buffer(1 << 20);
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (!fs::is_regular_file(it->symlink_status())) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        ssize_t got;
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) tree.bytes += static_cast<std::uint64_t>(got);
        ::close(fd);
        tree.files.push_back(it->path().string());
    }
    return tree;
}

// Files of random sizes below 64 top folders (so that the shares of the per-core clamscan processes come out
// even), one in a thousand carrying the test string.
TreeFiles GenerateFlat(const std::string& name, const fs::path& root, std::size_t count, std::size_t low,
                       std::size_t high, bool randomBytes, std::uint64_t seed) {
    Random random{seed};
    const std::string eicar = Eicar();
    std::size_t planted = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::string content = Content(random, random.Between(low, high));
        if (randomBytes)
            for (char& c : content) c = static_cast<char>(random.Next() & 0xFF);
        if (i % 1000 == 500 && content.size() >= eicar.size()) {
            content.replace(0, eicar.size(), eicar);
            ++planted;
        }
        WriteFile(root / ("top" + std::to_string(i % 64)) / ("sub" + std::to_string(i / 64 % 8)) /
                      ("f" + std::to_string(i) + ".dat"),
                  content);
    }
    TreeFiles tree = ListTree(name, root);
    tree.planted = planted;
    return tree;
}

// The engine's limits, as the scan engine sets them, so the floor does the same work.
constexpr long long FloorMaxScanSize = 40ll << 20, FloorMaxFileSize = 32ll << 20, FloorMaxRecursion = 16,
                    FloorMaxFiles = 10000, FloorMaxScanTime = 120000;

// libclamav alone over the tree's files, from that many threads sharing one engine (the floor is one thread), or
// from that many processes forked after the engine is compiled (sharing its pages copy-on-write), each with its
// own temporary folder, taking the files from one counter in shared memory.
Result Floor(const TreeFiles& tree, const fs::path& database, const fs::path& temporary, std::size_t threads,
             bool forked = false) {
    Result result;
    if (cl_init(CL_INIT_DEFAULT) != CL_SUCCESS) return result;
    // libclamav's remarks on odd content (random bytes that look like a Flash file) are no figure of the bench.
    cl_set_clcb_msg([](enum cl_msg, const char*, const char*, void*) {});
    cl_engine* engine = cl_engine_new();
    if (!engine) return result;
    fs::create_directories(temporary);
    unsigned int signatures = 0;
    if (cl_engine_set_str(engine, CL_ENGINE_TMPDIR, temporary.c_str()) != CL_SUCCESS ||
        cl_engine_set_num(engine, CL_ENGINE_MAX_SCANSIZE, FloorMaxScanSize) != CL_SUCCESS ||
        cl_engine_set_num(engine, CL_ENGINE_MAX_FILESIZE, FloorMaxFileSize) != CL_SUCCESS ||
        cl_engine_set_num(engine, CL_ENGINE_MAX_RECURSION, FloorMaxRecursion) != CL_SUCCESS ||
        cl_engine_set_num(engine, CL_ENGINE_MAX_FILES, FloorMaxFiles) != CL_SUCCESS ||
        cl_engine_set_num(engine, CL_ENGINE_MAX_SCANTIME, FloorMaxScanTime) != CL_SUCCESS ||
        cl_load(database.c_str(), engine, &signatures, CL_DB_STDOPT & ~CL_DB_BYTECODE) != CL_SUCCESS ||
        cl_engine_compile(engine) != CL_SUCCESS) {
        cl_engine_free(engine);
        return result;
    }
    cl_scan_options options{};
    options.general = CL_SCAN_GENERAL_ALLMATCHES | CL_SCAN_GENERAL_HEURISTICS | CL_SCAN_GENERAL_HEURISTIC_PRECEDENCE;
    options.parse = ~0u;
    options.heuristic = CL_SCAN_HEURISTIC_ENCRYPTED_ARCHIVE | CL_SCAN_HEURISTIC_ENCRYPTED_DOC |
                        CL_SCAN_HEURISTIC_EXCEEDS_MAX | CL_SCAN_HEURISTIC_BROKEN;
    struct Shared {
        std::atomic<std::size_t> next{0};
        std::atomic<std::uint64_t> detections{0};
    };
    void* mapping = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        cl_engine_free(engine);
        return result;
    }
    auto* shared = new (mapping) Shared();
    const auto scanShare = [&] {
        for (std::size_t i; (i = shared->next++) < tree.files.size();) {
            const char* threat = nullptr;
            unsigned long scanned = 0;
            // What the heuristics say of content not looked into (protected, over a limit) is no threat found.
            if (cl_scanfile(tree.files[i].c_str(), &threat, &scanned, engine, &options) == CL_VIRUS && threat &&
                std::strncmp(threat, "Heuristics.Encrypted.", 21) != 0 &&
                std::strncmp(threat, "Heuristics.Limits.Exceeded", 26) != 0)
                ++shared->detections;
        }
    };
    if (!forked) {
        result.seconds = Parallel(threads, [&](std::size_t) { scanShare(); });
    } else {
        const auto start = std::chrono::steady_clock::now();
        std::vector<pid_t> children;
        for (std::size_t t = 0; t < threads; ++t) {
            const fs::path own = temporary / ("worker" + std::to_string(t));
            fs::create_directories(own);
            const pid_t child = ::fork();
            if (child == 0) {
                // The child's copy of the engine: setting its folder touches only the child's pages.
                cl_engine_set_str(engine, CL_ENGINE_TMPDIR, own.c_str());
                scanShare();
                ::_exit(0);
            }
            if (child > 0) children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    result.detections = shared->detections;
    ::munmap(mapping, sizeof(Shared));
    result.ok = true;
    cl_engine_free(engine);
    return result;
}

// One clamscan per core at once, each over its share of the top entries (largest first, to the lightest share).
Result ClamscanPerCore(const TreeFiles& tree, const fs::path& database, const fs::path& temporary, std::size_t cores) {
    Result result;
    if (!HaveClamscan()) return result;
    std::map<std::string, std::uint64_t> topSizes;
    for (const std::string& file : tree.files) {
        const fs::path relative = fs::path(file).lexically_relative(tree.root);
        topSizes[(tree.root / *relative.begin()).string()] += fs::file_size(file);
    }
    std::vector<std::pair<std::uint64_t, std::string>> tops;
    for (const auto& [path, size] : topSizes) tops.emplace_back(size, path);
    std::sort(tops.rbegin(), tops.rend());
    std::vector<std::vector<std::string>> shares(cores);
    std::vector<std::uint64_t> weights(cores, 0);
    for (const auto& [size, path] : tops) {
        const std::size_t lightest =
            static_cast<std::size_t>(std::min_element(weights.begin(), weights.end()) - weights.begin());
        shares[lightest].push_back(path);
        weights[lightest] += size + 4096;
    }
    fs::create_directories(temporary);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::pair<pid_t, int>> children;
    for (const auto& share : shares) {
        if (share.empty()) continue;
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return result;
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(pipeFds[1], 1);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            std::vector<std::string> arguments = {"clamscan",       "-r", "-i", "--tempdir=" + temporary.string(), "-d",
                                                  database.string()};
            arguments.insert(arguments.end(), share.begin(), share.end());
            std::vector<char*> argvOf;
            for (auto& argument : arguments) argvOf.push_back(argument.data());
            argvOf.push_back(nullptr);
            ::execvp("clamscan", argvOf.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        children.emplace_back(child, pipeFds[0]);
    }
    result.ok = true;
    for (const auto& [child, fd] : children) {
        std::string output;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof(buffer))) > 0) output.append(buffer, static_cast<std::size_t>(got));
        ::close(fd);
        int status = 0;
        struct rusage usage {};
        ::wait4(child, &status, 0, &usage);
        result.peakKiB = std::max(result.peakKiB, usage.ru_maxrss);
        result.cpuSeconds += CpuSeconds(usage);
        const std::size_t at = output.find("Infected files: ");
        if (at == std::string::npos)
            result.ok = false;
        else
            result.detections += std::strtoull(output.c_str() + at + 16, nullptr, 10);
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

struct Side {
    explicit Side(const char* sideName) : name(sideName) {}
    const char* name;
    std::vector<double> seconds;
    std::vector<double> cpu;
    std::vector<std::string> loads;
    Result last;
    bool ok = true;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Best(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

struct TreeVerdict {
    bool floorGoal = false;
    bool clamscanGoal = false;
    bool detectionsOk = false;
};

TreeVerdict CompareOnTree(const TreeFiles& tree, const fs::path& database, const fs::path& temporary, std::size_t cores,
                          std::size_t rounds) {
    std::cout << "\n== " << tree.name << ": " << tree.files.size() << " files, " << std::fixed << std::setprecision(1)
              << tree.bytes / 1e6 << " MB, " << rounds << " rounds" << std::endl;
    Side floor("floor (1 thread)"), service("service"), clamscan("clamscan per core"), engineThreads("engine, threads"),
        engineForked("engine, forked");
    const bool haveClamscan = HaveClamscan();
    // CORVANE_BENCH_SIDES (floor, service, clamscan, comma-separated) runs only those, to profile one of them.
    const char* onlySides = std::getenv("CORVANE_BENCH_SIDES");
    for (std::size_t round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < 5; ++turn) {
            const std::size_t which = (round + turn) % 5;
            Side& side = which == 0   ? floor
                         : which == 1 ? service
                         : which == 2 ? clamscan
                         : which == 3 ? engineThreads
                                      : engineForked;
            if (which == 2 && !haveClamscan) continue;
            const char* const sideNames[] = {"floor", "service", "clamscan", "threads", "forked"};
            if (onlySides && !std::strstr(onlySides, sideNames[which])) continue;
            const std::string load = LoadAverage();
            Result result;
            if (which == 0) result = InChild([&] { return Floor(tree, database, temporary / "floor", 1); });
            if (which == 3) result = InChild([&] { return Floor(tree, database, temporary / "threads", cores); });
            if (which == 4) result = InChild([&] { return Floor(tree, database, temporary / "forked", cores, true); });
            if (which == 1) {
                ::setenv("CORVANE_ENGINE_TEMP", (temporary / "service").c_str(), 1);
                result = InChild([&] { return ScannerScan(tree.root); });
                ::unsetenv("CORVANE_ENGINE_TEMP");
            }
            if (which == 2) result = ClamscanPerCore(tree, database, temporary / "clamscan", cores);
            side.seconds.push_back(result.seconds);
            side.cpu.push_back(result.cpuSeconds);
            side.loads.push_back(load);
            side.last = result;
            side.ok = side.ok && result.ok;
            std::cout << "  round " << round + 1 << ' ' << std::left << std::setw(18) << side.name << std::right
                      << std::setprecision(2) << std::setw(8) << result.seconds << " s  cpu " << std::setw(7)
                      << result.cpuSeconds << " s  peak " << std::setw(5) << result.peakKiB / 1024
                      << " MiB  detections " << result.detections << (result.ok ? "" : "  (FAILED)") << "  load "
                      << load << std::endl;
        }
    }
    TreeVerdict verdict;
    const double floorPerCore = Median(floor.seconds) / static_cast<double>(cores);
    const double serviceMedian = Median(service.seconds);
    std::cout << std::setprecision(2) << "  median (best): floor " << Median(floor.seconds) << " s ("
              << Best(floor.seconds) << ") / " << cores << " cores = " << floorPerCore << " s; service "
              << serviceMedian << " s (" << Best(service.seconds) << ")";
    if (haveClamscan)
        std::cout << "; clamscan per core " << Median(clamscan.seconds) << " s (" << Best(clamscan.seconds) << ")";
    std::cout << "; the engine on " << cores << " threads of one process " << Median(engineThreads.seconds) << " s ("
              << Best(engineThreads.seconds) << "), in " << cores << " processes forked after its compilation "
              << Median(engineForked.seconds) << " s (" << Best(engineForked.seconds) << ")\n";
    // On a loaded machine the sides get what the scheduler leaves them; the processor time each spent is the
    // figure the load changes least.
    std::cout << "  processor time, median: floor " << Median(floor.cpu) << " s, service " << Median(service.cpu)
              << " s (" << Median(service.cpu) / Median(floor.cpu) << " of the floor's), engine threads "
              << Median(engineThreads.cpu) << " s, engine forked " << Median(engineForked.cpu) << " s";
    if (haveClamscan) std::cout << ", clamscan per core " << Median(clamscan.cpu) << " s";
    std::cout << '\n';
    const double toFloor = serviceMedian / floorPerCore;
    verdict.floorGoal = floor.ok && service.ok && toFloor <= tree.goals.toFloor;
    std::cout << "  service / floor = " << toFloor << " (goal <= " << tree.goals.toFloor << ": "
              << (verdict.floorGoal ? "met" : "NOT met") << ")\n";
    if (haveClamscan) {
        const double toClamscan = serviceMedian / Median(clamscan.seconds);
        verdict.clamscanGoal = clamscan.ok && service.ok && toClamscan <= tree.goals.toClamscan;
        std::cout << "  service / clamscan per core = " << toClamscan << " (goal <= " << tree.goals.toClamscan
                  << ": " << (verdict.clamscanGoal ? "met" : "NOT met") << "); processor time, service / clamscan "
                  << Median(service.cpu) / Median(clamscan.cpu) << "\n";
    } else {
        std::cout << "  clamscan is missing: no comparison with it\n";
    }
    // The generated trees know their planted files; the real tree's count is whatever the engine finds there. A side
    // left out (CORVANE_BENCH_SIDES) found nothing because it did not run.
    const auto foundPlanted = [&](const Side& side, bool orMore) {
        return side.seconds.empty() || side.last.detections == tree.planted ||
               (orMore && side.last.detections > tree.planted);
    };
    verdict.detectionsOk = tree.planted == 0 || (foundPlanted(floor, false) && foundPlanted(service, true) &&
                                                 (!haveClamscan || foundPlanted(clamscan, false)));
    // Every side that ran finds what clamscan finds, on every tree.
    if (haveClamscan && !clamscan.seconds.empty())
        for (const Side* side : {&floor, &service})
            if (!side->seconds.empty() && side->last.detections != clamscan.last.detections) verdict.detectionsOk = false;
    std::cout << "  detections " << (verdict.detectionsOk ? "as expected" : "NOT as expected")
              << (tree.planted ? " (" + std::to_string(tree.planted) + " planted)" : std::string()) << '\n';
    return verdict;
}

// Peak resident memory of the engine with a full-size synthetic signature set, its scanners driven as the scanner
// module's workers drive them, with one worker and with eight.
void MemoryWithFullSet(const fs::path& root, const fs::path& definitions, const TreeFiles& tree) {
    const fs::path script = fs::path(SCAN_THROUGHPUT_SOURCE_DIR) / "make-signatures";
    const std::string command = "python3 '" + script.string() + "' '" + definitions.string() + "' 1000000 40000";
    std::cout << "\n== memory with a full-size synthetic signature set (1,000,000 hashes, 40,000 body patterns)"
              << std::endl;
    if (std::system(command.c_str()) != 0) {
        std::cout << "  the signature script failed: no memory figures\n";
        return;
    }
    Tree asTree;
    asTree.files = tree.files;
    asTree.bytes = tree.bytes;
    const std::string load = LoadAverage();
    ::setenv("CORVANE_ENGINE_TEMP", (root / "memory-temp").c_str(), 1);
    const Result one = InChild([&] { return SamplingTreeMemory([&] { return EngineDirect(asTree, 1); }); });
    const Result eight = InChild([&] { return SamplingTreeMemory([&] { return EngineDirect(asTree, 8); }); });
    ::unsetenv("CORVANE_ENGINE_TEMP");
    // The engine's host and workers are processes of their own: the largest single process is what wait4 gives,
    // and the sums over all of them are sampled (resident counts each shared page once per process).
    const auto show = [](const char* name, const Result& result) {
        std::cout << "  " << name << ": " << std::fixed << std::setprecision(1) << result.seconds
                  << " s; largest process " << result.peakKiB / 1024 << " MiB; all processes: resident "
                  << result.treeRssKiB / 1024 << " MiB, proportional " << result.treePssKiB / 1024 << " MiB\n";
    };
    show("one worker", one);
    show("eight workers", eight);
    std::cout << "  load " << load << '\n';
    const double ratio = static_cast<double>(eight.treePssKiB) / static_cast<double>(std::max(1l, one.treePssKiB));
    const double rssRatio = static_cast<double>(eight.treeRssKiB) / static_cast<double>(std::max(1l, one.treeRssKiB));
    std::cout << std::setprecision(2) << "  eight / one, proportional = " << ratio
              << " (goal <= 1.5: " << (one.ok && eight.ok && ratio <= 1.5 ? "met" : "NOT met") << "); resident sum "
              << rssRatio << '\n';
}

// The cores this process may run on (as the scan engine counts them), so that a run pinned with taskset divides the
// floor by the cores it really had.
std::size_t AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, boost::thread::hardware_concurrency());
}

// The signatures and the three trees of the comparisons: the test string, and a few thousand synthetic signatures
// of each kind, so the engine hashes every object and runs its pattern matcher as with a real set, while loading
// stays short for the clamscan processes; the real tree, listed, and the two generated ones. False when the
// signature script failed.
bool PrepareTrees(const fs::path& root, const fs::path& database, const fs::path& realTree, std::size_t tinyCount,
                  std::size_t randomCount, std::vector<TreeFiles>& trees) {
    WriteFile(database / "bench.ndb", "Corvane.Bench.Eicar:0:*:" + Hex(Eicar()) + "\n");
    const std::string script = (fs::path(SCAN_THROUGHPUT_SOURCE_DIR) / "make-signatures").string();
    if (std::system(("python3 '" + script + "' '" + database.string() + "' 5000 2000").c_str()) != 0) {
        std::cout << "the signature script failed\n";
        return false;
    }
    std::cout << "cores " << AvailableCores() << ", load " << LoadAverage() << "; generating the trees ..."
              << std::endl;
    if (!realTree.empty()) trees.push_back(ListTree("real tree " + realTree.string(), realTree));
    // The real tree: at most 1.3 times the floor, faster than clamscan. Many small files, where the road around the
    // engine weighs most: at most 2.5 times the floor and twice as fast as clamscan. The random files: at most 1.3
    // times the floor and twice as fast as clamscan.
    if (!realTree.empty()) trees.back().goals = TreeGoals{1.3, 1.0};
    if (tinyCount) {
        trees.push_back(GenerateFlat(std::to_string(tinyCount) + " files of 0-4 KiB", root / "tiny", tinyCount, 0, 4096,
                                     false, 0xD1B54A32D192ED03ull));
        trees.back().goals = TreeGoals{2.5, 0.5};
    }
    if (randomCount) {
        trees.push_back(GenerateFlat(std::to_string(randomCount) + " files of 1-64 KiB, random", root / "random",
                                     randomCount, 1024, 65536, true, 0x9E3779B97F4A7C15ull));
        trees.back().goals = TreeGoals{1.3, 0.5};
    }
    return true;
}

int ThreeTrees(std::size_t rounds, const fs::path& realTree, std::size_t tinyCount, std::size_t randomCount,
               bool memory) {
    const std::size_t cores = AvailableCores();
    const fs::path root = PrepareBenchFolder("scan-trees");
    if (root.empty()) return 1;
    const fs::path temporary = fs::path("/dev/shm") / (root.filename().string() + "-temp");
    const fs::path definitions = root / "engine" / "definitions";
    const fs::path database = definitions / "loc1";
    std::vector<TreeFiles> trees;
    if (!PrepareTrees(root, database, realTree, tinyCount, randomCount, trees)) return 1;
    bool allMet = true, detections = true;
    for (const TreeFiles& tree : trees) {
        if (rounds == 0) break;  // the memory case alone
        const TreeVerdict verdict = CompareOnTree(tree, database, temporary, cores, rounds);
        allMet = allMet && verdict.floorGoal && verdict.clamscanGoal;
        detections = detections && verdict.detectionsOk;
    }
    if (memory && !trees.empty()) MemoryWithFullSet(root, database, trees.back());
    if (rounds > 0)
        std::cout << "\nthroughput goals " << (allMet ? "all met" : "NOT all met") << "; load at the end "
                  << LoadAverage() << '\n';
    if (::chdir("/") != 0) return 1;
    boost::system::error_code ignored;
    fs::remove_all(temporary, ignored);
    if (!std::getenv("CORVANE_KEEP_BENCH_TREE")) fs::remove_all(root, ignored);
    return detections ? 0 : 1;
}

// ---- A user's custom scan against an administrator's, on the same three trees ----------------------------------
//
// The same custom scan through the scanner module, once as the service runs it for an administrator and once for
// `nobody` (every open of the scanner made with nobody's access), the two sides taking turns within each round and
// the order turning each round. The trees lie in a folder nobody may search; the real tree's objects that nobody may
// not read are counted by the user's scan (and not scanned), the administrator's scans them.
// The trees of the caller comparisons, in a folder `nobody` may search, with the engine's temporaries in memory,
// and `nobody` as the scans' caller. Finish removes them (the trees stay with CORVANE_KEEP_BENCH_TREE).
struct CallerTrees {
    bool Prepare(const char* name, const fs::path& realTree, std::size_t tinyCount, std::size_t randomCount) {
        const struct passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody) {
            std::cout << "needs root and a user nobody\n";
            return false;
        }
        caller.uid = nobody->pw_uid;
        caller.gid = nobody->pw_gid;
        caller.groups = {nobody->pw_gid};
        root = PrepareBenchFolder(name);
        if (root.empty() || ::chmod(root.c_str(), 0755) != 0) return false;
        temporary = fs::path("/dev/shm") / (root.filename().string() + "-temp");
        if (!PrepareTrees(root, root / "engine" / "definitions" / "loc1", realTree, tinyCount, randomCount, trees))
            return false;
        ::setenv("CORVANE_ENGINE_TEMP", temporary.c_str(), 1);
        return true;
    }
    // The program's exit status: 0 when every goal was met, 3 when one was not.
    int Finish(bool allMet) const {
        ::unsetenv("CORVANE_ENGINE_TEMP");
        if (::chdir("/") != 0) return 1;
        boost::system::error_code ignored;
        fs::remove_all(temporary, ignored);
        if (!std::getenv("CORVANE_KEEP_BENCH_TREE")) fs::remove_all(root, ignored);
        return allMet ? 0 : 3;
    }

    CorvaneScanner::Caller caller;
    fs::path root;
    fs::path temporary;
    std::vector<TreeFiles> trees;
};

int CallerAgainstAdministrator(std::size_t rounds, const fs::path& realTree, std::size_t tinyCount,
                               std::size_t randomCount) {
    CallerTrees bench;
    if (!bench.Prepare("scan-caller", realTree, tinyCount, randomCount)) return 1;
    const CorvaneScanner::Caller& caller = bench.caller;
    const std::vector<TreeFiles>& trees = bench.trees;
    bool allMet = true;
    for (const TreeFiles& tree : trees) {
        std::cout << "\n== " << tree.name << ": " << tree.files.size() << " files, " << std::fixed
                  << std::setprecision(1) << tree.bytes / 1e6 << " MB, " << rounds << " rounds" << std::endl;
        Side administrator("administrator"), user("user (nobody)");
        for (std::size_t round = 0; round < rounds; ++round) {
            for (std::size_t turn = 0; turn < 2; ++turn) {
                const bool asUser = (round + turn) % 2 == 1;
                Side& side = asUser ? user : administrator;
                const std::string load = LoadAverage();
                const Result result = InChild([&] { return ScannerScan(tree.root, asUser ? &caller : nullptr); });
                side.seconds.push_back(result.seconds);
                side.cpu.push_back(result.cpuSeconds);
                side.last = result;
                side.ok = side.ok && result.ok;
                std::cout << "  round " << round + 1 << ' ' << std::left << std::setw(15) << side.name << std::right
                          << std::setprecision(2) << std::setw(8) << result.seconds << " s  cpu " << std::setw(7)
                          << result.cpuSeconds << " s  detections " << result.detections << "  not readable "
                          << result.notReadable << (result.ok ? "" : "  (FAILED)") << "  load " << load << std::endl;
            }
        }
        const double ratio = Median(user.seconds) / Median(administrator.seconds);
        const bool met = administrator.ok && user.ok && ratio <= 1.1;
        allMet = allMet && met;
        std::cout << std::setprecision(3) << "  median (best): administrator " << Median(administrator.seconds)
                  << " s (" << Best(administrator.seconds) << "), user " << Median(user.seconds) << " s ("
                  << Best(user.seconds) << "); processor time, median: administrator " << Median(administrator.cpu)
                  << " s, user " << Median(user.cpu) << " s\n  user / administrator = " << ratio
                  << " (goal <= 1.1: " << (met ? "met" : "NOT met") << ")" << std::endl;
    }
    std::cout << "\nuser's scan goal " << (allMet ? "met on every tree" : "NOT met on every tree")
              << "; load at the end " << LoadAverage() << '\n';
    return bench.Finish(allMet);
}

// The same custom scans through this build's scanner module and through an earlier build's (`previous`, its
// libCorvaneScanner.so), for an administrator and for `nobody`, the four sides taking turns, each round in another
// order, each in a process of its own. Goal: this build's median at most 1.05 times the earlier one's, each kind
// on each tree.
int AgainstPreviousBuild(const char* previous, std::size_t rounds, const fs::path& realTree, std::size_t tinyCount,
                         std::size_t randomCount) {
    CallerTrees bench;
    if (!bench.Prepare("scan-versions", realTree, tinyCount, randomCount)) return 1;
    const CorvaneScanner::Caller& caller = bench.caller;
    const std::vector<TreeFiles>& trees = bench.trees;
    struct Kind {
        const char* library;
        bool asUser;
    };
    const Kind kinds[] = {{SCANNER_LIBRARY, false}, {previous, false}, {SCANNER_LIBRARY, true}, {previous, true}};
    bool allMet = true;
    for (const TreeFiles& tree : trees) {
        std::cout << "\n== " << tree.name << ": " << tree.files.size() << " files, " << std::fixed
                  << std::setprecision(1) << tree.bytes / 1e6 << " MB, " << rounds << " rounds" << std::endl;
        Side sides[] = {Side("this, admin"), Side("previous, admin"), Side("this, nobody"), Side("previous, nobody")};
        for (std::size_t round = 0; round < rounds; ++round) {
            for (std::size_t turn = 0; turn < 4; ++turn) {
                const std::size_t index = (round + turn) % 4;
                const Kind& kind = kinds[index];
                Side& side = sides[index];
                const std::string load = LoadAverage();
                const Result result = InChild([&] {
                    // Each build keeps its own store: an earlier build cannot read the per-user lists' schema.
                    if (std::string(kind.library) != SCANNER_LIBRARY) {
                        const fs::path appData = bench.root / "appdata-previous";
                        fs::create_directories(appData);
                        ::setenv("CORVANE_COMMON_APPDATA", appData.c_str(), 1);
                    }
                    return ScannerScan(tree.root, kind.asUser ? &caller : nullptr, kind.library);
                });
                side.seconds.push_back(result.seconds);
                side.cpu.push_back(result.cpuSeconds);
                side.ok = side.ok && result.ok;
                std::cout << "  round " << round + 1 << ' ' << std::left << std::setw(17) << side.name << std::right
                          << std::setprecision(2) << std::setw(8) << result.seconds << " s  cpu " << std::setw(7)
                          << result.cpuSeconds << " s  detections " << result.detections << "  not readable "
                          << result.notReadable << (result.ok ? "" : "  (FAILED)") << "  load " << load << std::endl;
            }
        }
        for (std::size_t pair = 0; pair < 2; ++pair) {
            const Side& now = sides[2 * pair];
            const Side& before = sides[2 * pair + 1];
            const double ratio = Median(now.seconds) / Median(before.seconds);
            const bool met = now.ok && before.ok && ratio <= 1.05;
            allMet = allMet && met;
            std::cout << std::setprecision(3) << "  median (best): " << now.name << ' ' << Median(now.seconds) << " s ("
                      << Best(now.seconds) << "), " << before.name << ' ' << Median(before.seconds) << " s ("
                      << Best(before.seconds) << "); processor time, median: " << Median(now.cpu) << " s against "
                      << Median(before.cpu) << " s\n  this / previous = " << ratio
                      << " (goal <= 1.05: " << (met ? "met" : "NOT met") << ")" << std::endl;
        }
    }
    std::cout << "\nagainst the previous build: goal " << (allMet ? "met on every tree" : "NOT met on every tree")
              << "; load at the end " << LoadAverage() << '\n';
    return bench.Finish(allMet);
}

}  // namespace

//     scan_throughput [trees [rounds, default 3] [real tree, default /usr/share; "-" for none]
//                            [tiny files, default 30000] [random files, default 20000]]
//     scan_throughput memory
//     scan_throughput caller [rounds, default 5] [real tree, default /usr/share; "-" for none] [tiny files]
//                            [random files]
//     scan_throughput versions <previous build's libCorvaneScanner.so> [rounds, default 5] [real tree|-]
//                              [tiny files] [random files]
//     scan_throughput generated [small files] [threads] [tiny files]
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "trees";
    if (mode == "generated") return GeneratedTreeCases(argc - 1, argv + 1);
    if (mode == "memory") return ThreeTrees(0, fs::path(), 0, 20000, true);
    if (mode == "caller") {
        const std::size_t rounds = argc > 2 ? std::max<std::size_t>(1, std::strtoull(argv[2], nullptr, 10)) : 5;
        const std::string real = argc > 3 ? argv[3] : "/usr/share";
        return CallerAgainstAdministrator(rounds, real == "-" ? fs::path() : fs::path(real),
                                          argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 30000,
                                          argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 20000);
    }
    if (mode == "versions" && argc > 2) {
        const std::size_t rounds = argc > 3 ? std::max<std::size_t>(1, std::strtoull(argv[3], nullptr, 10)) : 5;
        const std::string real = argc > 4 ? argv[4] : "/usr/share";
        return AgainstPreviousBuild(argv[2], rounds, real == "-" ? fs::path() : fs::path(real),
                                    argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 30000,
                                    argc > 6 ? std::strtoull(argv[6], nullptr, 10) : 20000);
    }
    if (mode != "trees") {
        std::cerr << "usage: scan_throughput [trees [rounds] [real tree|-] [tiny files] [random files]] | memory | "
                     "caller [rounds] [real tree|-] [tiny files] [random files] | "
                     "versions <previous libCorvaneScanner.so> [rounds] [real tree|-] [tiny files] [random files] | "
                     "generated [small files] [threads] [tiny files]\n";
        return 2;
    }
    const std::size_t rounds = argc > 2 ? std::max<std::size_t>(1, std::strtoull(argv[2], nullptr, 10)) : 3;
    const std::string real = argc > 3 ? argv[3] : "/usr/share";
    const std::size_t tiny = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 30000;
    const std::size_t random = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 20000;
    return ThreeTrees(rounds, real == "-" ? fs::path() : fs::path(real), tiny, random, argc <= 2);
}
