// A quick scan of this machine (its own running programs and start-up entries, the quick list left empty) through
// the real service, with and without another user's process that maps 2,000 sparse files of 40 MiB, side by side in
// one run: the rounds take turns, the order turning each round. The service runs from a copy of this build's install
// tree on a run folder of its own, as the integration tests run it, but reads the machine's own process table
// (/proc) and start-up entries (/); the mapping process is the scanning test client run as nobody, started before
// each scan "with" and ended after it. Each scan is timed from the start the program asks for to its report being
// listed; its report is deleted after it, so every scan starts from the same history.
//
//     bench_quick_scan [rounds, default 5] [r|x, default r: the files mapped as data, or as code]
//
// Prints each scan (seconds, files scanned, rows, lines of what was not scanned) with the load average beside it,
// then the medians, their ratio with / without and the median of the rounds' paired ratios, and whether the goals
// hold: the scan with the mapped files at most max(60 s, 3 times) the scan without (its median), and both under a
// minute (the quick scan page's words). Needs root.

#include "BenchSupport/LoadAverage.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneTestSupport/RunRoot.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using namespace CorvaneServiceKernel;
using Clock = std::chrono::steady_clock;

constexpr int MappedFiles = 2000;

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <class Interface>
RcfClient<Interface> Client() {
    RcfClient<Interface> client(RCF::Win32NamedPipeEndpoint(PipeName<Interface>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return client;
}

struct Scan {
    double seconds = 0;
    std::uint64_t files = 0;
    std::uint64_t rows = 0;
    std::size_t lines = 0;
    bool ok = false;
};

// A quick scan, waited for; its report deleted after it.
Scan QuickScan() {
    Scan scan;
    RcfClient<IRpcScanner> scanner = Client<IRpcScanner>();
    RcfClient<IRpcScannerHistory> history = Client<IRpcScannerHistory>();
    const Clock::time_point start = Clock::now();
    scanner.StartScanner(CorvaneCommon::ScanType::Quick, static_cast<std::uint32_t>(::getpid()));
    if (!ServiceProgramsTestSupport::WaitUntil([&] { return history.ReportsCount() > 0; }, std::chrono::minutes(10)))
        return scan;
    scan.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<ScannerHistoryReport> reports;
    history.QueryReports(0, 10, reports);
    if (reports.empty()) return scan;
    scan.files = reports.back().FilesScanned;
    scan.rows = history.TotalInfectedObjectsCount(reports.back().Id);
    scan.lines = reports.back().PathsNotScanned.size();
    ServiceProgramsTestSupport::WaitUntil([&] { return scanner.CurrentState() != CorvaneScanner::State::Scanning; });
    history.DeleteAllReports();
    scan.ok = ServiceProgramsTestSupport::WaitUntil(
        [&] { return history.ReportsCount() == 0 && scanner.CurrentState() == CorvaneScanner::State::Idle; });
    return scan;
}

}  // namespace

int main(int argc, char** argv) {
    if (::geteuid() != 0) {
        std::cerr << "bench_quick_scan needs root (the service runs as root, the mapping process as nobody)\n";
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string protection = argc > 2 && std::string(argv[2]) == "x" ? "x" : "r";
    CorvaneTestSupport::ClearInheritedSettings();
    const std::string runRoot = CorvaneTestSupport::CreateRunRoot();
    // The machine's own programs and entries are what is measured.
    ::unsetenv("CORVANE_PROC_ROOT");
    ::setenv("CORVANE_NETFILTER", "off", 1);
    int status = 0;
    {
        const fs::path install = fs::path(runRoot) / "install";
        IntegrationTests::CopyInstallTree(CORVANE_INSTALL_ROOT, install);
        CorvaneDemoClient::WriteDefinitions(install / IntegrationTests::AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        CorvaneDemoClient::SwitchProtectionOff();
        // Sparse: none of their bytes is written. As code they must lie where programs may run.
        const fs::path mapped = protection == "x"
                                    ? fs::path(runRoot) / "mapped"
                                    : fs::path("/dev/shm") / ("bench-quick-scan-" + std::to_string(::getpid()));
        fs::create_directories(mapped);
        ::chmod(mapped.c_str(), 0755);
        for (int index = 0; index < MappedFiles; ++index) {
            const int descriptor =
                ::open((mapped / std::to_string(index)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (descriptor < 0 || ::ftruncate(descriptor, 40 << 20) != 0) {
                std::cerr << "cannot make the mapped files in " << mapped << '\n';
                return 1;
            }
            ::close(descriptor);
        }
        const RCF::RcfInitDeinit framework;
        const IntegrationTests::RunningService service(install / IntegrationTests::InstallFolderName);
        if (!service.Started() || !CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60))) {
            std::cerr << "the service did not start\n";
            status = 1;
        } else {
            RcfClient<IRpcScanner> scanner = Client<IRpcScanner>();
            scanner.ClearScanPaths(CorvaneCommon::ScanType::Quick);
            std::cout << "quick scans of this machine, " << MappedFiles << " sparse files of 40 MiB mapped "
                      << (protection == "x" ? "as code" : "as data") << " by nobody's process in the scans with\n";
            std::vector<double> without, with, ratios;
            for (int round = 0; round < rounds && status == 0; ++round) {
                double pair[2] = {0, 0};
                for (int turn = 0; turn < 2; ++turn) {
                    const bool mapping = (turn == 1) == (round % 2 == 0);
                    std::optional<IntegrationTests::NobodyProgram> mapper;
                    if (mapping) {
                        mapper.emplace(
                            SCANNING_TEST_CLIENT,
                            std::vector<std::string>{"map", mapped.string(), std::to_string(MappedFiles), protection});
                        if (!mapper->received.WaitFor("mapped")) {
                            std::cerr << "the mapping process did not map the files\n";
                            status = 1;
                            break;
                        }
                    }
                    const std::string load = BenchSupport::LoadAverage();
                    const Scan scan = QuickScan();
                    if (!scan.ok) {
                        std::cerr << "a quick scan did not end, or its report was not deleted\n";
                        status = 1;
                        break;
                    }
                    std::printf("round %d %-7s %7.2f s  %5llu files  %4llu rows  %zu lines  (load %s)\n", round,
                                mapping ? "with" : "without", scan.seconds, static_cast<unsigned long long>(scan.files),
                                static_cast<unsigned long long>(scan.rows), scan.lines, load.c_str());
                    std::fflush(stdout);
                    (mapping ? with : without).push_back(scan.seconds);
                    pair[mapping ? 1 : 0] = scan.seconds;
                }
                if (status == 0 && pair[0] > 0) ratios.push_back(pair[1] / pair[0]);
            }
            if (status == 0) {
                const double before = Median(without), after = Median(with);
                const double goal = std::max(60.0, 3 * before);
                std::printf("medians: without %.2f s, with %.2f s, ratio %.2f; median of the paired ratios %.2f\n",
                            before, after, before > 0 ? after / before : 0, Median(ratios));
                std::printf("goal: with at most max(60 s, 3 times without) = %.1f s: %s\n", goal,
                            after <= goal ? "met" : "NOT met");
                std::printf("goal: both under a minute: %s\n",
                            *std::max_element(with.begin(), with.end()) < 60 &&
                                    *std::max_element(without.begin(), without.end()) < 60
                                ? "met"
                                : "NOT met");
            }
        }
        boost::system::error_code ignored;
        fs::remove_all(mapped, ignored);
    }
    boost::system::error_code ignored;
    if (!std::getenv("CORVANE_KEEP_TEST_FOLDERS")) fs::remove_all(runRoot, ignored);
    return status;
}
