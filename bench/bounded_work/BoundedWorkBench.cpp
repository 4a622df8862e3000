// The remote methods whose rows take a long list, called at the bound on the real service and, as the baseline in the
// same run, with one id: the time each call takes to answer, and the time a change of root's behind it then waits on
// the PIN lock's worker (the work the call queued). The service runs as root from a copy of the install tree on a
// private data folder below $TMPDIR (else /tmp): on a disk, every commit waits for it. The lists name entries that are
// there (a thousand, added before each deletion) among ids of nothing. Needs root (to start the service and to call
// as nobody).
//
//     bench_bounded_work [rounds]
//
// Prints, for every case, the median of the rounds: one id and the bound, answer and queued work, and the ratio of
// the bound's answer to one id's.

#include "BenchSupport/LoadAverage.h"
#include "CorvaneServiceKernel/RemoteInterfaceHeaders.h"
#include "CorvaneTestSupport/RunRoot.h"
#include "InstalledService.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "RemoteMethodCall.h"
#include "ServiceWalk.h"
#include "WatchedService.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
namespace Methods = IntegrationTests::RemoteMethods;
namespace Walk = IntegrationTests::Walk;
using ScanType = CorvaneCommon::ScanType;
using Clock = std::chrono::steady_clock;

using Methods::MethodOf;

// One case: what it fills before each call, and the call's arguments for a list of `count` ids.
struct Case {
    std::string name;
    std::pair<std::string, int> method;
    // True sends the call from a separate client process running as nobody; false makes it from
    // this process, which is root.
    bool byNobody;
    // Runs before each timed call, the one-id call included, so that an earlier deletion does not
    // leave the next call with less to do.
    std::function<void()> fill;
    std::function<std::string(std::size_t count)> arguments;
    // What is left of the fill once a call at the bound ran (it names every id of it): 0, or the case measured
    // nothing.
    std::function<std::uint64_t()> left = [] { return std::uint64_t{0}; };
};

// Counts up from 1, as Ids(3) gives 1, 2, 3. A list at the bound therefore covers the low ids,
// where the filled rows are looked for, and runs on into ids that name nothing.
std::vector<std::uint64_t> Ids(std::size_t count) {
    std::vector<std::uint64_t> ids;
    for (std::uint64_t id = 1; ids.size() < count; ++id) ids.push_back(id);
    return ids;
}

// The running number keeps the texts of one list distinct: Texts(L"ext", 3) gives ext0, ext1 and
// ext2.
std::vector<std::wstring> Texts(const std::wstring& prefix, std::size_t count) {
    std::vector<std::wstring> texts;
    for (std::size_t i = 0; i < count; ++i) texts.push_back(prefix + std::to_wstring(i));
    return texts;
}

// A call's answer and the wait of a change of root's asked for right after it, in seconds.
struct Timing {
    double answer = 0;
    double queued = 0;
};

double Seconds(Clock::duration time) { return std::chrono::duration<double>(time).count(); }

// Makes one call with a list of count ids and takes two times in a row: the call's own answer,
// then the wait for the work it left behind. The arguments are encoded before either clock starts,
// so building a long list is not measured.
Timing Run(const Case& call, std::size_t count, const fs::path& nobodys) {
    const std::string arguments = call.arguments(count);
    Timing timing;
    if (call.byNobody) {
        const fs::path file = nobodys / "arguments";
        // The temporary stream is closed at the end of this statement, so the whole text is in the
        // file before the client opens it. Passing the file by name keeps a long list out of the
        // command line, where the system limits an argument's length.
        std::ofstream(file.string()) << Methods::Hex(arguments);
        ::chmod(file.c_str(), 0644);
        std::string output;
        IntegrationTests::RunProgramAsNobody({REMOTE_METHOD_CLIENT, "--timed", call.method.first,
                                              std::to_string(call.method.second), "@" + file.string()},
                                             &output);
        // The client's output starts with the time in microseconds, up to the first space: "250000
        // answered" becomes 0.25 s. Empty output counts as 0 and is reported by the next line,
        // since it lacks the word too.
        timing.answer = std::stod(output.empty() ? "0" : output.substr(0, output.find(' '))) / 1e6;
        // A call that was not answered is only reported; its time still enters the median, so a
        // row is meaningful only when stderr stayed quiet for its case.
        if (output.find(" answered") == std::string::npos) std::cerr << call.name << ": " << output;
    } else {
        std::int64_t microseconds = 0;
        // Here the time comes from the call helper itself, in the same unit as the client's
        // output, so both branches divide by a million.
        const Methods::Answer answer = Methods::Call(call.method.first, call.method.second, arguments, &microseconds);
        if (answer.kind != Methods::Answer::Kind::Answered) std::cerr << call.name << ": " << answer.text << "\n";
        timing.answer = microseconds / 1e6;
    }
    // The clock starts once the answer is in, so only the work still waiting at this point is
    // counted as queued.
    const auto start = Clock::now();
    Walk::Settle();
    timing.queued = Seconds(Clock::now() - start);
    return timing;
}

// Takes its own copy, as sorting reorders the values. An even count gives the upper of the two
// middle values: 1, 2, 3, 4 gives 3. No values, as with zero rounds, give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (::geteuid() != 0) {
        std::cout << "bench_bounded_work needs root (to start the service and call as nobody): skipped\n";
        // Skipping exits with 0, so a run without root does not count as a failure.
        return 0;
    }
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) {
        std::cout << "no user nobody: skipped\n";
        return 0;
    }
    const int rounds = argc > 1 ? std::stoi(argv[1]) : 3;
    const fs::path root = CorvaneTestSupport::CreateRunRoot();
    ::setenv("CORVANE_NETFILTER", "off", 1);
    IntegrationTests::CopyInstallTree(CORVANE_INSTALL_ROOT, root / "install");
    Walk::PrepareModules(root);
    // The argument files for calls by nobody go in here. Root writes them, so each is also made
    // readable for others before the client starts.
    const fs::path nobodys = root / "nb";
    fs::create_directories(nobodys);
    if (::chown(nobodys.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return 1;
    // Declared before the service and the RCF clients, so it is destroyed after them: RCF has to
    // stay initialized as long as anything uses it.
    const RCF::RcfInitDeinit framework;
    const IntegrationTests::RunningService service(root / "install" / IntegrationTests::InstallFolderName);
    // The checks run in this order and stop at the first that fails, so the PIN mark and the web
    // protection client are tried only on a service that started.
    if (!service.Started() || !IntegrationTests::MarkPinSetUpCompleted() ||
        !Walk::RootClient<Kernel::IRpcWebProtection>().ParentalControlInitialized()) {
        std::cerr << "the service did not start with every module\n";
        return 1;
    }

    using Scanner = Kernel::IRpcScanner::Method;
    using IgnoreList = Kernel::IRpcIgnoreList::Method;
    using Web = Kernel::IRpcWebProtection::Method;
    const std::wstring teen = L"49aa38d3-9291-4a96-9335-c990d7a64800";
    // Adds the paths through the client as nobody, because the case deletes them as nobody too and
    // its list should name that user's own entries.
    const auto nobodyAdds = [&](ScanType::Enum type) {
        const std::string arguments = Methods::Encode(type, Texts(L"/nonexistent/nobody/", 1000));
        const fs::path file = nobodys / "fill";
        std::ofstream(file.string()) << Methods::Hex(arguments);
        ::chmod(file.c_str(), 0644);
        IntegrationTests::RunProgramAsNobody({REMOTE_METHOD_CLIENT, MethodOf<Scanner::AddScanPaths>().first,
                                              std::to_string(MethodOf<Scanner::AddScanPaths>().second),
                                              "@" + file.string()});
    };
    // The white list takes one element per call here, so the fill costs count calls; the final
    // Settle waits for the work they queued.
    const auto senders = [](std::size_t count) {
        auto email = Walk::RootClient<Kernel::IRpcEmailProtection>();
        for (std::size_t i = 0; i < count; ++i) {
            Kernel::WhiteListElement element;
            element.Email = L"sender" + std::to_wstring(i) + L"@corp.example";
            email.AddToWhiteList(element);
        }
        Walk::Settle();
    };
    // A case that gives no last member keeps the default, which returns 0, so the leftover check
    // passes for it without looking at anything. The cases with an empty fill measure ids alone,
    // with no entries added for them.
    const std::vector<Case> cases = {
        {"DeleteScanPaths (quick)", MethodOf<Scanner::DeleteScanPaths>(), false,
         [] { Walk::RootClient<Kernel::IRpcScanner>().AddScanPaths(ScanType::Quick, Texts(L"/nonexistent/", 1000)); },
         [](std::size_t n) { return Methods::Encode(ScanType::Quick, Ids(n)); },
         [] { return Walk::RootClient<Kernel::IRpcScanner>().ScanPathsCount(ScanType::Quick); }},
        {"DeleteScanPaths (custom, nobody)", MethodOf<Scanner::DeleteScanPaths>(), true,
         [&] { nobodyAdds(ScanType::Custom); },
         [](std::size_t n) { return Methods::Encode(ScanType::Custom, Ids(n)); }},
        {"RemoveFromWhiteList", MethodOf<Kernel::IRpcEmailProtection::Method::RemoveFromWhiteList>(), false,
         [&] { senders(100); }, [](std::size_t n) { return Methods::Encode(Ids(n)); },
         [] { return Walk::RootClient<Kernel::IRpcEmailProtection>().WhiteListElementsCount(); }},
        {"RemoveFromWhiteList (nobody)", MethodOf<Kernel::IRpcEmailProtection::Method::RemoveFromWhiteList>(), true,
         [&] { senders(100); }, [](std::size_t n) { return Methods::Encode(Ids(n)); }},
        {"DeleteExcludePaths", MethodOf<IgnoreList::DeleteExcludePaths>(), false,
         [] { Walk::RootClient<Kernel::IRpcIgnoreList>().AddExcludePaths(Texts(L"/nonexistent/excluded/", 1000)); },
         [](std::size_t n) { return Methods::Encode(Ids(n)); },
         [] { return Walk::RootClient<Kernel::IRpcIgnoreList>().ExcludePathsCount(); }},
        {"DeleteExcludeExtensions", MethodOf<IgnoreList::DeleteExcludeExtensions>(), false,
         [] { Walk::RootClient<Kernel::IRpcIgnoreList>().AddExcludeExtensions(Texts(L"ext", 1000)); },
         [](std::size_t n) { return Methods::Encode(Ids(n)); },
         [] { return Walk::RootClient<Kernel::IRpcIgnoreList>().ExcludeExtensionsCount(); }},
        {"DeleteRecords (on-access history)", MethodOf<Kernel::IRpcRealTimeProtectionHistory::Method::DeleteRecords>(),
         false, [] {},
         [](std::size_t n) {
             // This method takes 32-bit ids, so the list is built here instead of with Ids, whose
             // 64-bit elements would be encoded as another type.
             std::vector<std::int32_t> ids;
             for (std::size_t i = 0; i < n; ++i) ids.push_back(static_cast<std::int32_t>(i + 1));
             return Methods::Encode(ids);
         }},
        {"DeleteReports", MethodOf<Kernel::IRpcScannerHistory::Method::DeleteReports>(), false, [] {},
         [](std::size_t n) { return Methods::Encode(Ids(n)); }},
        {"DeleteRecords (quarantine)", MethodOf<Kernel::IRpcQuarantine::Method::DeleteRecords>(), false, [] {},
         [](std::size_t n) {
             std::vector<std::wstring> ids;
             for (std::size_t i = 0; i < n; ++i) {
                 char text[64];
                 // The index becomes the last twelve hex digits, padded with zeros, so 255 ends in
                 // 0000000000ff. The text has 36 characters and fits the buffer with its
                 // terminator.
                 std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012zx", i);
                 // Widening character by character is right here because the text holds only ASCII
                 // digits, letters and dashes.
                 ids.push_back(std::wstring(text, text + std::char_traits<char>::length(text)));
             }
             return Methods::Encode(ids);
         }},
        {"DeleteExcludeUrls", MethodOf<Web::DeleteExcludeUrls>(), false,
         [&] {
             Walk::RootClient<Kernel::IRpcWebProtection>().AddExcludeUrls(teen, Texts(L"http://walk.example/", 1000));
         },
         [&](std::size_t n) { return Methods::Encode(teen, Ids(n)); },
         [&] { return Walk::RootClient<Kernel::IRpcWebProtection>().ExcludeUrlsCount(teen); }},
        {"UpdatePresetCategories", MethodOf<Web::UpdatePresetCategories>(), false, [] {},
         [&](std::size_t n) {
             // The list is a map here, with keys from 0 to n - 1 and even keys switched on: n = 3
             // gives 0 on, 1 off, 2 on. Distinct keys keep the map at n entries.
             Kernel::CategoryMap categories;
             for (std::size_t i = 0; i < n; ++i)
                 categories[static_cast<CorvaneParentalControl::Category::Enum>(i)] = i % 2 == 0;
             return Methods::Encode(teen, categories);
         }},
    };

    std::cout << "data folder: " << CorvaneCommon::DataFolder().string() << "; load average "
              << BenchSupport::LoadAverage() << "\n";
    // The heading's number is fixed text, while the count used below is MethodRules::IdItems;
    // whoever changes that bound has to change the heading as well.
    std::printf("%-36s %12s %12s %12s %12s %8s\n", "case (seconds)", "1 id", "1 id queued", "100000 ids", "queued",
                "ratio");
    for (const Case& call : cases) {
        std::vector<double> oneAnswer, oneQueued, boundAnswer, boundQueued;
        for (int round = 0; round < rounds; ++round) {
            // Both sizes are measured within each round, so a drift in the machine's load falls on
            // the one-id call and the bound alike.
            for (const std::size_t count : {std::size_t{1}, Kernel::MethodRules::IdItems}) {
                call.fill();
                // Waits until the fill's own queued work is done; otherwise it would be counted in
                // the call's answer or in its queued time.
                Walk::Settle();
                const Timing timing = Run(call, count, nobodys);
                // Checked only at the bound, as a single id is expected to leave the rest of the
                // fill. Anything left means the list missed entries and the timing covers less
                // work than intended.
                if (count != 1 && call.left() != 0) std::cerr << call.name << ": the call left " << call.left() << "\n";
                (count == 1 ? oneAnswer : boundAnswer).push_back(timing.answer);
                (count == 1 ? oneQueued : boundQueued).push_back(timing.queued);
            }
        }
        const double one = Median(oneAnswer), bound = Median(boundAnswer);
        // The ratio compares answers only, not queued work: medians of 0.002 s and 0.050 s print
        // 25.0. A one-id median of 0 prints 0.0 instead of dividing by zero.
        std::printf("%-36s %12.3f %12.3f %12.3f %12.3f %8.1f\n", call.name.c_str(), one, Median(oneQueued), bound,
                    Median(boundQueued), one > 0 ? bound / one : 0.0);
        // Shows each row as soon as its case is done, also when the output goes to a pipe or a
        // file and would be buffered.
        std::fflush(stdout);
    }
    // Printed before and after the cases, so a reader can tell whether other load may have
    // disturbed the numbers.
    std::cout << "load average " << BenchSupport::LoadAverage() << "\n";
    return 0;
}
