// IRpcScanner over its socket against a scanner module the test drives: the idle rule of a scan start, each method
// reaching the module operation it names, the fixed answers without the module, and the relay of every scanner and
// cleaner event to the programs.

#include "ScannerRpcTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ScannerRpcTests {
namespace {

using CorvaneCommon::ScanMode;
using CorvaneCommon::ScanType;
using CorvaneScanner::State;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

typedef ScannerProgram::Client Client;

boost::intrusive_ptr<FakeProgress> MakeProgress(ScanMode::Enum scanMode, ScanType::Enum scanType,
                                                const std::wstring& objectPath, std::uint64_t elapsed, double position,
                                                std::uint64_t estimated) {
    const auto progress = DllHelper::Create<FakeProgress>();
    progress->scanMode = scanMode;
    progress->scanType = scanType;
    progress->objectPath = objectPath;
    progress->elapsed = elapsed;
    progress->position = position;
    progress->estimated = estimated;
    return progress;
}

class ScannerRpcTest : public ScannerRpcFixture {};

TEST_F(ScannerRpcTest, AScanStartsOnlyWhileTheModuleIsIdleAndAManualStartIsManual) {
    UseFakeScanner();
    Serve();
    ScannerProgram program;
    Connect(program);

    const struct {
        State::Enum state;
        // Empty when the scan starts, else the error text of the refusal.
        std::string refusal;
    } cases[] = {{State::Idle, ""},
                 {State::Scanning, "a scan is running"},
                 {State::ScanPaused, "a scan is paused"},
                 {State::ThreatsPending, "the threats the last scan found wait to be cleaned"},
                 {State::Cleaning, "a clean is running"},
                 {State::CleanPaused, "a clean is paused"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        fake_.state = c.state;
        fake_.ForgetJournal();
        EXPECT_EQ(program.client.CurrentState(), c.state);
        // Id 27 always starts a manual scan; id 28 passes the program's mode. The process id goes on as sent.
        const std::function<void()> starts[] = {
            [&] { program.client.StartScanner(ScanType::Full, 4242); },
            [&] { program.client.StartScanner(ScanMode::Automatic, ScanType::Custom, 4343); }};
        for (const auto& start : starts) {
            if (c.refusal.empty()) {
                start();
                continue;
            }
            // A refused start answers an error that says why: a program that only asked must not take the scan
            // for started.
            try {
                start();
                ADD_FAILURE() << "the refused start answered success";
            } catch (const RCF::RemoteException& error) {
                EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException);
                EXPECT_EQ(error.getErrorString(), c.refusal);
            }
        }
        if (c.refusal.empty())
            EXPECT_THAT(fake_.Journal(), ElementsAre("Scanner.Start 0 1 4242", "Scanner.Start 1 2 4343"));
        else
            EXPECT_THAT(fake_.Journal(), IsEmpty());
    }
    // No event goes out for a refused start.
    EXPECT_THAT(callbacks_.Texts(), IsEmpty());
}

TEST_F(ScannerRpcTest, AProgramThatStartsAScanFollowsItToItsReportAndCleansIt) {
    UseFakeScanner();
    Serve();
    ScannerProgram program;
    Connect(program);

    const std::uint64_t reportId = (std::uint64_t{1} << 40) + 7;
    std::thread scanThread;
    fake_.onStart = [&] {
        // As the module does: the call returns at once and the run reports from a thread of its own.
        scanThread = std::thread([&] {
            fake_.state = State::Scanning;
            fake_.scannerSignals->scanStarted(ScanMode::Manual, ScanType::Full);
            const auto progress = MakeProgress(ScanMode::Manual, ScanType::Full, L"", 0, 0, 0);
            fake_.scannerSignals->scanProgressChanged(progress);
            progress->objectPath = L"/home/user/Downloads/setup.bin";
            progress->elapsed = 3;
            progress->position = 12.5;
            progress->estimated = 40;
            progress->filesScanned = 120;
            progress->threatsFound = 1;
            fake_.scannerSignals->scanProgressChanged(progress);
            fake_.scannerSignals->threatDetected();
            fake_.state = State::ThreatsPending;
            fake_.scannerSignals->scanDone(reportId);
        });
    };
    program.client.StartScanner(ScanType::Full, OwnProcessId());
    ASSERT_TRUE(scanThread.joinable()) << "the module was not asked to start";
    scanThread.join();

    ASSERT_TRUE(callbacks_.WaitFor(5));
    EXPECT_THAT(callbacks_.Texts(),
                ElementsAre("ScanStarted 0 1", "ScanProgressChanged 0 1 '' 0 0 0 0 0",
                            "ScanProgressChanged 0 1 '/home/user/Downloads/setup.bin' 3 12.5 40 120 1",
                            "ThreatDetected", "ScanDone " + std::to_string(reportId)));
    EXPECT_EQ(program.client.CurrentState(), State::ThreatsPending);

    // The results wait: another scan is not started, the cleaner is, on the report the scan named.
    EXPECT_THROW(program.client.StartScanner(ScanType::Quick, OwnProcessId()), RCF::RemoteException);
    program.client.StartCleaner(reportId, OwnProcessId());
    const std::string pid = std::to_string(OwnProcessId());
    EXPECT_THAT(fake_.Journal(), ElementsAre("Scanner.Start 0 1 " + pid, "Cleaner.ConfirmEmailClean 0",
                                             "Cleaner.Start " + std::to_string(reportId) + " " + pid));
}

TEST_F(ScannerRpcTest, EveryModuleEventReachesTheProgramAsItsCallbackOnceWhateverTheAttachments) {
    UseFakeScanner();
    Serve();
    ScannerProgram program;
    Connect(program);

    FakeScannerSignals& scanner = *fake_.scannerSignals;
    FakeCleanerSignals& cleaner = *fake_.cleanerSignals;
    const std::uint64_t large = std::uint64_t{1} << 33;
    const struct {
        std::function<void()> raise;
        std::string callback;
    } events[] = {
        {[&] { scanner.configurationChanged(ScanType::Custom); }, "ConfigurationChanged 2"},
        {[&] {
             scanner.scanPathsAdded(ScanType::Custom, {{1, L"/srv/a"}, {large, L"/srv/b c"}});
         },
         "ScanPathsAdded 2 1:/srv/a," + std::to_string(large) + ":/srv/b c"},
        {[&] {
             scanner.scanPathsDeleted(ScanType::Full, {3, large});
         },
         "ScanPathsDeleted 1 3," + std::to_string(large)},
        {[&] { scanner.scanPathsCleared(ScanType::ContextMenu); }, "ScanPathsCleared 3"},
        {[&] { scanner.scannerBusy(); }, "ScannerBusy"},
        {[&] { scanner.scanStarted(ScanMode::Automatic, ScanType::Custom); }, "ScanStarted 1 2"},
        {[&] { scanner.scanProgressChanged(MakeProgress(ScanMode::Automatic, ScanType::Custom, L"", 0, 0, 0)); },
         "ScanProgressChanged 1 2 '' 0 0 0 0 0"},
        {[&] { scanner.scanPaused(); }, "ScanPaused"},
        {[&] { scanner.scanResumed(); }, "ScanResumed"},
        {[&] { scanner.scanStopped(large + 1); }, "ScanStopped " + std::to_string(large + 1)},
        {[&] { scanner.scanDone(large + 2); }, "ScanDone " + std::to_string(large + 2)},
        {[&] { scanner.scanFailed(7, L"the scan's report could not be stored: the service's data disk is full"); },
         "ScanFailed 7 'the scan's report could not be stored: the service's data disk is full'"},
        {[&] { scanner.scanReseted(); }, "ScanReseted"},
        {[&] { scanner.threatDetected(); }, "ThreatDetected"},
        {[&] { cleaner.cleanStarted(); }, "CleanStarted"},
        {[&] { cleaner.cleanProgressChanged(MakeProgress(ScanMode::Manual, ScanType::Quick, L"/q", 2, 50.25, 6)); },
         "CleanProgressChanged 0 0 '/q' 2 50.25 6 0 0"},
        {[&] { cleaner.cleanPaused(); }, "CleanPaused"},
        {[&] { cleaner.cleanResumed(); }, "CleanResumed"},
        {[&] { cleaner.cleanStopped(large + 3); }, "CleanStopped " + std::to_string(large + 3)},
        {[&] { cleaner.cleanDone(large + 4); }, "CleanDone " + std::to_string(large + 4)},
        {[&] { cleaner.cleanFailed(); }, "CleanFailed"},
        {[&] { cleaner.emailCleanConfirmation(::geteuid()); }, "EmailCleanConfirmation"},
    };
    // The question of another user's clean is that user's: this program never hears it (it would come first).
    cleaner.emailCleanConfirmation(::geteuid() + 1);
    std::vector<std::string> expected;
    for (const auto& event : events) {
        event.raise();
        expected.push_back(event.callback);
    }
    ASSERT_TRUE(callbacks_.WaitFor(expected.size()));
    EXPECT_THAT(callbacks_.Texts(), ElementsAreArray(expected));

    // What the kernel does after it created the module again: attaching replaces each connection.
    Object()->AttachSignals();
    Object()->AttachSignals();
    EXPECT_THAT(scanner.Slots(), ElementsAreArray(std::vector<std::size_t>(14, 1)));
    EXPECT_THAT(cleaner.Slots(), ElementsAreArray(std::vector<std::size_t>(8, 1)));
    scanner.scanDone(5);
    cleaner.cleanDone(6);
    expected.push_back("ScanDone 5");
    expected.push_back("CleanDone 6");
    ASSERT_TRUE(callbacks_.WaitFor(expected.size()));
    // A callback that came twice would have arrived before the later ones: one more call settles it.
    scanner.scanFailed(0, L"why");
    expected.push_back("ScanFailed 0 'why'");
    ASSERT_TRUE(callbacks_.WaitFor(expected.size()));
    EXPECT_THAT(callbacks_.Texts(), ElementsAreArray(expected));
}

TEST_F(ScannerRpcTest, EachMethodReachesTheModuleOperationItNamesWithTheProgramsArguments) {
    UseFakeScanner();
    Serve();
    ScannerProgram program;
    Connect(program);
    Client& client = program.client;

    const struct {
        const char* name;
        std::function<void(ScanType::Enum, bool)> set;
        std::function<bool(ScanType::Enum)> get;
    } options[] = {
        {"ScanArchives", [&](ScanType::Enum t, bool v) { client.ScanArchives(t, v); },
         [&](ScanType::Enum t) { return client.ScanArchives(t); }},
        {"ScanEmail", [&](ScanType::Enum t, bool v) { client.ScanEmail(t, v); },
         [&](ScanType::Enum t) { return client.ScanEmail(t); }},
        {"DeepScan", [&](ScanType::Enum t, bool v) { client.DeepScan(t, v); },
         [&](ScanType::Enum t) { return client.DeepScan(t); }},
        {"ScanProcesses", [&](ScanType::Enum t, bool v) { client.ScanProcesses(t, v); },
         [&](ScanType::Enum t) { return client.ScanProcesses(t); }},
        {"ScanCookies", [&](ScanType::Enum t, bool v) { client.ScanCookies(t, v); },
         [&](ScanType::Enum t) { return client.ScanCookies(t); }},
        {"ScanRegistry", [&](ScanType::Enum t, bool v) { client.ScanRegistry(t, v); },
         [&](ScanType::Enum t) { return client.ScanRegistry(t); }},
        {"ScanRootkits", [&](ScanType::Enum t, bool v) { client.ScanRootkits(t, v); },
         [&](ScanType::Enum t) { return client.ScanRootkits(t); }},
        {"SmartScan", [&](ScanType::Enum t, bool v) { client.SmartScan(t, v); },
         [&](ScanType::Enum t) { return client.SmartScan(t); }},
        {"ScanBootSectors", [&](ScanType::Enum t, bool v) { client.ScanBootSectors(t, v); },
         [&](ScanType::Enum t) { return client.ScanBootSectors(t); }},
    };
    // Switching the options on one by one shows each pair on its own option and nowhere else.
    const std::size_t count = sizeof(options) / sizeof(options[0]);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(options[i].name);
        options[i].set(ScanType::Custom, true);
        EXPECT_EQ(fake_.Journal().back(), std::string("Options(2).") + options[i].name + " <- 1");
        for (std::size_t j = 0; j < count; ++j) EXPECT_EQ(options[j].get(ScanType::Custom), j <= i) << options[j].name;
        EXPECT_FALSE(options[i].get(ScanType::Quick)) << "the scan type picks the option set";
    }

    fake_.scanPaths[ScanType::Custom] = {{1, L"/a"}, {2, L"/b"}, {3, L"/c"}};
    EXPECT_EQ(client.ScanPathsCount(ScanType::Custom), 3u);
    EXPECT_EQ(client.ScanPathsCount(ScanType::Full), 0u);
    std::vector<CorvaneScanner::ScanPath> paths = {{9, L"/kept"}};
    client.QueryScanPaths(ScanType::Custom, 1, 1, paths);
    EXPECT_EQ(Text(paths), "9:/kept,2:/b") << "offset second, limit third, appended to what the program sent";

    std::uint32_t signatures = 0;
    std::wstring releaseTime;
    client.DatabaseInfo(signatures, releaseTime);
    EXPECT_EQ(signatures, 1234u);
    EXPECT_EQ(releaseTime, L"20240505T080000");

    fake_.ForgetJournal();
    const std::uint64_t reportId = (std::uint64_t{1} << 35) + 1;
    client.AddScanPaths(ScanType::Custom, {L"/x", L"/y"});
    client.DeleteScanPaths(ScanType::Full, {5, reportId});
    client.ClearScanPaths(ScanType::ContextMenu);
    client.StopScanner();
    client.PauseScanner();
    client.ResumeScanner();
    client.StartCleaner(reportId, 77);
    client.PauseCleaner();
    client.ResumeCleaner();
    client.StopCleaner();
    client.ConfirmEmailClean(true);
    client.StartCleaner(reportId, 78);
    client.ConfirmEmailClean(false);
    client.StartCleaner(reportId, 79);
    // The user's answer on e-mails reaches the cleaner with that user's start, never on its own.
    EXPECT_THAT(
        fake_.Journal(),
        ElementsAre("ScanPaths(2).Add /x,/y", "ScanPaths(1).Delete 5," + std::to_string(reportId), "ScanPaths(3).Clear",
                    "Scanner.Stop", "Scanner.Pause", "Scanner.Resume", "Cleaner.ConfirmEmailClean 0",
                    "Cleaner.Start " + std::to_string(reportId) + " 77", "Cleaner.Pause", "Cleaner.Resume",
                    "Cleaner.Stop", "Cleaner.ConfirmEmailClean 1", "Cleaner.Start " + std::to_string(reportId) + " 78",
                    "Cleaner.ConfirmEmailClean 0", "Cleaner.Start " + std::to_string(reportId) + " 79"));
}

// A user's two adds at once that each fit the quota but not both: the second reads what the user holds only once the
// first has stored its paths, and is refused, so the list never passes the quota.
TEST_F(ScannerRpcTest, TwoAddsAtOnceThatFitTheQuotaOneByOneStopAtItTogether) {
    UseFakeScanner();
    for (std::uint64_t id = 1; id <= 400; ++id) fake_.scanPaths[ScanType::Custom].push_back({id, L"/held"});
    fake_.keepAdded = true;
    std::mutex mutex;
    std::condition_variable changed;
    int queries = 0;
    fake_.onQueryPaths = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++queries;
        changed.notify_all();
    };
    // The first add holds until the second call has read the quota, or a while has passed in which it could have
    // (it cannot while the first holds the user's lock).
    fake_.onAddPaths = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return queries >= 2; });
    };
    Serve();
    std::vector<std::wstring> paths;
    for (int i = 0; i < 400; ++i) paths.push_back(L"/new/" + std::to_wstring(i));
    std::vector<std::string> answers(2);
    std::vector<std::thread> calls;
    for (std::size_t i = 0; i < 2; ++i) {
        calls.emplace_back([&, i] {
            ScannerProgram program;
            if (i == 1) {
                // The second goes once the first is in its add.
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait_for(lock, std::chrono::seconds(20), [&] { return queries >= 1; });
            }
            try {
                program.client.AddScanPaths(ScanType::Custom, paths);
                answers[i] = "added";
            } catch (const RCF::RemoteException& error) {
                answers[i] = std::to_string(error.getErrorId()) + " " + error.getErrorString();
            }
        });
    }
    for (std::thread& call : calls) call.join();
    EXPECT_EQ(answers[0], "added");
    EXPECT_THAT(answers[1], HasSubstr(std::to_string(RCF::RcfError_UserException) +
                                      " IRpcScanner::AddScanPaths: the caller's OwnScanPaths would hold more than "
                                      "1000 entries (it holds 800 entries"));
    EXPECT_EQ(fake_.scanPaths[ScanType::Custom].size(), 800u);
    const std::vector<std::string> journal = fake_.Journal();
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& entry) { return entry.rfind("ScanPaths(2).Add", 0) == 0; }),
              1);
}

TEST_F(ScannerRpcTest, AModuleFailureReachesTheProgramAsARemoteErrorAndTheObjectServesOn) {
    UseFakeScanner();
    Serve();
    ScannerProgram program;
    Connect(program);
    const auto unknown = static_cast<ScanType::Enum>(4);
    const std::function<void()> calls[] = {
        [&] { program.client.ScanArchives(unknown); },
        [&] { program.client.SmartScan(unknown, true); },
        [&] { program.client.ScanPathsCount(unknown); },
        [&] {
            std::vector<CorvaneScanner::ScanPath> paths;
            program.client.QueryScanPaths(unknown, 0, 10, paths);
        },
        [&] { program.client.AddScanPaths(unknown, {L"/a"}); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "a scan type the module does not know was accepted";
        } catch (const RCF::RemoteException& e) {
            EXPECT_EQ(e.getErrorId(), RCF::RcfError_UserException);
            // Marked as the kernel's own refusal of a value, which a program tells in its words.
            EXPECT_EQ(e.getSubSystemError(), CorvaneServiceKernel::MethodRules::ValueOutOfBoundsError);
            EXPECT_THAT(e.getErrorString(), HasSubstr(": argument 1: 4 is not within 0 to 3"));
        }
    }
    EXPECT_TRUE(program.client.Initialized());
    EXPECT_THAT(fake_.Journal(), IsEmpty());
}

// Without the module every read answers its fixed answer, and every change and run a program asks for is refused as
// a feature not available, never answered as done.
TEST_F(ScannerRpcTest, WithoutTheModuleEveryReadAnswersItsFixedAnswerAndEveryChangeIsRefusedUntilTheKernelCreatesIt) {
    Serve();
    ScannerProgram program;
    Connect(program);
    Client& client = program.client;
    const std::size_t linesBefore = Lines().size();

    EXPECT_FALSE(client.Initialized());
    EXPECT_EQ(client.CurrentState(), State::Idle);
    for (const ScanType::Enum scanType : {ScanType::Quick, ScanType::Custom}) {
        EXPECT_FALSE(client.ScanArchives(scanType));
        EXPECT_FALSE(client.ScanEmail(scanType));
        EXPECT_FALSE(client.DeepScan(scanType));
        EXPECT_FALSE(client.ScanProcesses(scanType));
        EXPECT_FALSE(client.ScanCookies(scanType));
        EXPECT_FALSE(client.ScanRegistry(scanType));
        EXPECT_FALSE(client.ScanRootkits(scanType));
        EXPECT_FALSE(client.SmartScan(scanType));
        EXPECT_FALSE(client.ScanBootSectors(scanType));
        EXPECT_EQ(client.ScanPathsCount(scanType), 0u);
    }
    std::vector<CorvaneScanner::ScanPath> paths = {{9, L"/as sent"}};
    client.QueryScanPaths(ScanType::Custom, 0, 10, paths);
    EXPECT_EQ(Text(paths), "9:/as sent");
    std::uint32_t signatures = 7;
    std::wstring releaseTime = L"as sent";
    client.DatabaseInfo(signatures, releaseTime);
    EXPECT_EQ(signatures, 7u);
    EXPECT_EQ(releaseTime, L"as sent");
    const std::function<void()> changes[] = {
        [&] { client.ScanArchives(ScanType::Custom, true); },
        [&] { client.AddScanPaths(ScanType::Custom, {L"/a"}); },
        [&] { client.DeleteScanPaths(ScanType::Custom, {1}); },
        [&] { client.ClearScanPaths(ScanType::Custom); },
        [&] { client.StartScanner(ScanType::Quick, OwnProcessId()); },
        [&] { client.StartScanner(ScanMode::Automatic, ScanType::Quick, OwnProcessId()); },
        [&] { client.StopScanner(); },
        [&] { client.PauseScanner(); },
        [&] { client.ResumeScanner(); },
        [&] { client.StartCleaner(1, OwnProcessId()); },
        [&] { client.StopCleaner(); },
        [&] { client.PauseCleaner(); },
        [&] { client.ResumeCleaner(); },
    };
    for (const auto& change : changes) {
        try {
            change();
            ADD_FAILURE() << "a change without the module was answered as done";
        } catch (const RCF::RemoteException& e) {
            EXPECT_EQ(e.getErrorId(), RCF::RcfError_FeatureNotAvailable);
            EXPECT_EQ(e.getErrorString(), "the scanner is not running");
        }
    }
    // The caller's own answer is kept by the kernel itself.
    client.ConfirmEmailClean(true);
    EXPECT_THAT(callbacks_.Texts(), IsEmpty());
    EXPECT_EQ(Lines().size(), linesBefore) << "a missing module is no failure";

    // What the kernel does once the definitions let it create the module: attach, then tell the programs.
    UseFakeScanner();
    Object()->AttachSignals();
    Object()->EmitSignalIf(
        [](Kernel::RcfClient<Kernel::IRpcScannerSignal>& signal) { signal.Initialized(RCF::Oneway, true); });
    fake_.scannerSignals->scanPathsCleared(ScanType::Custom);
    ASSERT_TRUE(callbacks_.WaitFor(2));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("Initialized 1", "ScanPathsCleared 2"));
    EXPECT_TRUE(client.Initialized());
    client.StartScanner(ScanType::Quick, 5);
    EXPECT_THAT(fake_.Journal(), ElementsAre("Scanner.Start 0 0 5"));
}

TEST_F(ScannerRpcTest, HandingOverTheModuleSetTellsTheRecordedProgramsWhetherTheModuleIsThere) {
    // A server whose object was not handed the set before it served, so a program is recorded already.
    server_ = std::make_unique<ScannerServer>();
    ScannerProgram program;
    Connect(program);

    Object()->SetModules(modules_);
    UseFakeScanner();
    Object()->SetModules(modules_);
    fake_.scannerSignals->scanStarted(ScanMode::Manual, ScanType::Quick);
    ASSERT_TRUE(callbacks_.WaitFor(3));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("Initialized 0", "Initialized 1", "ScanStarted 0 0"));
}

TEST_F(ScannerRpcTest, AnObjectWithoutItsSignalObjectIsLeftOutAndTheOtherStillRelayed) {
    for (const bool scannerHasSignals : {false, true}) {
        SCOPED_TRACE(scannerHasSignals ? "the cleaner has none" : "the scanner has none");
        fake_.scannerHasSignals = scannerHasSignals;
        fake_.cleanerHasSignals = !scannerHasSignals;
        UseFakeScanner();
        Serve();
        ScannerProgram program;
        Connect(program);
        EXPECT_TRUE(program.client.Initialized());
        const std::size_t before = callbacks_.Texts().size();
        fake_.scannerSignals->scanDone(1);
        fake_.cleanerSignals->cleanDone(2);
        fake_.scannerSignals->scanFailed(0, L"a reason");
        fake_.cleanerSignals->cleanFailed();
        ASSERT_TRUE(callbacks_.WaitFor(before + 2));
        const std::vector<std::string> texts = callbacks_.Texts();
        const std::vector<std::string> expected =
            scannerHasSignals ? std::vector<std::string>{"ScanDone 1", "ScanFailed 0 'a reason'"}
                              : std::vector<std::string>{"CleanDone 2", "CleanFailed"};
        EXPECT_THAT(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()),
                    ElementsAreArray(expected));
        server_.reset();
    }
}

TEST_F(ScannerRpcTest, TheRelayEndsWithTheServerObject) {
    UseFakeScanner();
    Serve();
    EXPECT_THAT(fake_.scannerSignals->Slots(), ElementsAreArray(std::vector<std::size_t>(14, 1)));
    EXPECT_THAT(fake_.cleanerSignals->Slots(), ElementsAreArray(std::vector<std::size_t>(8, 1)));
    const boost::weak_ptr<Kernel::RpcScanner> object = Object();
    server_.reset();
    EXPECT_TRUE(object.expired());
    EXPECT_THAT(fake_.scannerSignals->Slots(), ElementsAreArray(std::vector<std::size_t>(14, 0)));
    EXPECT_THAT(fake_.cleanerSignals->Slots(), ElementsAreArray(std::vector<std::size_t>(8, 0)));
    // The module goes on raising events; they reach no one.
    fake_.scannerSignals->scanDone(1);
    fake_.cleanerSignals->cleanProgressChanged(MakeProgress(ScanMode::Manual, ScanType::Quick, L"", 0, 0, 0));
}

// The test client run as `nobody`, listening to the scanner's progress callbacks; its lines as they come.
class NobodyListener {
  public:
    NobodyListener() {
        const struct passwd* nobody = ::getpwnam("nobody");
        int out[2];
        int in[2];
        if (!nobody || ::pipe(out) != 0 || ::pipe(in) != 0) return;
        const gid_t gid = nobody->pw_gid;
        const uid_t uid = nobody->pw_uid;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            for (const int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
            if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
            ::execl(CORVANE_SCANNING_TEST_CLIENT, CORVANE_SCANNING_TEST_CLIENT, "scanner-listen", nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        reader_ = std::thread([this, fd = out[0]] {
            std::string line;
            char c = 0;
            while (::read(fd, &c, 1) == 1) {
                if (c != '\n') {
                    line += c;
                    continue;
                }
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(line);
                line.clear();
            }
            ::close(fd);
        });
    }
    ~NobodyListener() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        if (reader_.joinable()) reader_.join();
    }
    bool Heard(const std::string& line) {
        return WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
        });
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Root's program and the test client run as nobody, both connected and recorded by the service, over the fake
// scanner: what each program of the two users is sent.
class ScannerRpcNobodyTest : public ScannerRpcTest {
  protected:
    void SetUp() override {
        ScannerRpcTest::SetUp();
        nobodyUser_ = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobodyUser_) GTEST_SKIP() << "needs root and a user nobody";
        UseFakeScanner();
        Serve();
        Connect(program_);
        nobody_ = std::make_unique<NobodyListener>();
        if (!nobody_->Heard("ready")) GTEST_SKIP() << "user nobody cannot run " << CORVANE_SCANNING_TEST_CLIENT;
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<std::uint32_t> recorded = Object()->RecordedProcessIdsForTesting();
            return std::find(recorded.begin(), recorded.end(), static_cast<std::uint32_t>(nobody_->Pid())) !=
                   recorded.end();
        }));
    }
    void TearDown() override {
        nobody_.reset();
        ScannerRpcTest::TearDown();
    }

    const struct passwd* nobodyUser_ = nullptr;
    ScannerProgram program_;
    std::unique_ptr<NobodyListener> nobody_;
};

// The progress names the file being scanned: a program of a user outside the administrators' group gets it only for
// a file that user could read, and the progress without it for any other; root's program gets it whole.
TEST_F(ScannerRpcNobodyTest, TheProgressNamesTheFileOnlyToAProgramWhoseUserCouldReadIt) {
    NobodyListener& nobody = *nobody_;
    const CorvaneTestSupport::TemporaryFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const boost::filesystem::path closed = folder.Path() / "closed";
    boost::filesystem::create_directories(closed);
    ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);
    const std::string secret = (closed / "secret.bin").string();
    const std::string open = (folder.Path() / "open.bin").string();
    CorvaneTestSupport::WriteFile(open, "x");

    FakeScannerSignals& scanner = *fake_.scannerSignals;
    scanner.scanProgressChanged(MakeProgress(ScanMode::Manual, ScanType::Full, StringHelper::ToWide(secret), 1, 2, 3));
    scanner.scanProgressChanged(MakeProgress(ScanMode::Manual, ScanType::Full, StringHelper::ToWide(open), 1, 2, 3));
    fake_.cleanerSignals->cleanProgressChanged(
        MakeProgress(ScanMode::Manual, ScanType::Full, StringHelper::ToWide(secret), 1, 2, 3));
    // The runs are the service's (the fakes' owner): nobody's program is not offered their pause or stop either.
    const std::string service = " started by " + std::to_string(CorvaneScanner::ServiceOwner);
    EXPECT_TRUE(nobody.Heard("scanner ScanProgressChanged '' (not to pause or stop)" + service));
    EXPECT_TRUE(nobody.Heard("scanner ScanProgressChanged '" + open + "' (not to pause or stop)" + service));
    EXPECT_TRUE(nobody.Heard("scanner CleanProgressChanged '' (not to pause or stop)" + service));
    for (const std::string& line : nobody.Lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    ASSERT_TRUE(callbacks_.WaitFor(3));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("ScanProgressChanged 0 1 '" + secret + "' 1 2 3 0 0",
                                                "ScanProgressChanged 0 1 '" + open + "' 1 2 3 0 0",
                                                "CleanProgressChanged 0 1 '" + secret + "' 1 2 3 0 0"));
}

// Why a run failed may name a file of its owner's (the scanner's own error where nothing else said why): a program of
// that user and an administrator's read it, another user's program hears only that the scan failed.
TEST_F(ScannerRpcNobodyTest, AFailedRunsReasonReachesOnlyItsOwnersAndAdministratorsPrograms) {
    const struct passwd* const user = nobodyUser_;
    NobodyListener& nobody = *nobody_;
    const std::string reason = "boost::filesystem::status: Permission denied: \"/root/private/plans.odt\"";
    const struct {
        std::uint32_t owner;
        std::uint64_t reportId;
        std::string nobodyHears;
    } runs[] = {
        {0, 11, "scanner ScanFailed 11 'the scan could not go on'"},
        {CorvaneScanner::ServiceOwner, 12, "scanner ScanFailed 12 'the scan could not go on'"},
        {user->pw_uid, 13, "scanner ScanFailed 13 '" + reason + "'"},
    };
    std::vector<std::string> rootHears;
    for (const auto& run : runs) {
        fake_.runOwner = run.owner;
        fake_.scannerSignals->scanFailed(run.reportId, StringHelper::ToWide(reason));
        EXPECT_TRUE(nobody.Heard(run.nobodyHears)) << "the run of user " << run.owner;
        rootHears.push_back("ScanFailed " + std::to_string(run.reportId) + " '" + reason + "'");
    }
    ASSERT_TRUE(callbacks_.WaitFor(rootHears.size()));
    EXPECT_THAT(callbacks_.Texts(), ElementsAreArray(rootHears));
    for (const std::string& line : nobody.Lines()) {
        if (line.find("ScanFailed 13") == std::string::npos) {
            EXPECT_EQ(line.find("plans"), std::string::npos) << line;
        }
    }
}

// Pausing, resuming and stopping a run is for its starter and administrators (the rows' AdministratorOr(OwnsScan)
// and AdministratorOr(OwnsClean)): each program's progress says whether its user may, so that a page offers only
// what the service would take. Root's program may always; nobody's only for nobody's own scan or clean. Every program
// is told who started the run, so a page following another user's run says whose it is.
TEST_F(ScannerRpcNobodyTest, TheProgressTellsEachProgramWhetherItsUserMayPauseOrStopTheRun) {
    const struct passwd* const user = nobodyUser_;
    NobodyListener& nobody = *nobody_;
    // Files nobody could read, so that each run's lines name their own.
    const CorvaneTestSupport::TemporaryFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const struct {
        std::uint32_t owner;
        const char* whose;
        bool nobodyMay;
    } runs[] = {
        {0, "root", false},
        {CorvaneScanner::ServiceOwner, "service", false},
        {user->pw_uid, "nobody", true},
    };
    std::vector<std::string> rootHears;
    for (const auto& run : runs) {
        const std::string path = (folder.Path() / run.whose).string();
        CorvaneTestSupport::WriteFile(path, "x");
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        const std::string nobodysLine = std::string(run.nobodyMay ? "" : " (not to pause or stop)") + " started by " +
                                        std::to_string(run.owner);
        fake_.runOwner = run.owner;
        fake_.cleanOwner = CorvaneScanner::ServiceOwner;
        fake_.scannerSignals->scanProgressChanged(
            MakeProgress(ScanMode::Manual, ScanType::Custom, StringHelper::ToWide(path), 1, 2, 3));
        EXPECT_TRUE(nobody.Heard("scanner ScanProgressChanged '" + path + "'" + nobodysLine)) << run.whose;
        // The clean's owner decides for the clean, whoever's the scan was.
        fake_.runOwner = CorvaneScanner::ServiceOwner;
        fake_.cleanOwner = run.owner;
        fake_.cleanerSignals->cleanProgressChanged(
            MakeProgress(ScanMode::Manual, ScanType::Custom, StringHelper::ToWide(path), 1, 2, 3));
        EXPECT_TRUE(nobody.Heard("scanner CleanProgressChanged '" + path + "'" + nobodysLine)) << run.whose;
        rootHears.push_back("ScanProgressChanged 0 2 '" + path + "' 1 2 3 0 0");
        rootHears.push_back("CleanProgressChanged 0 2 '" + path + "' 1 2 3 0 0");
    }
    ASSERT_TRUE(callbacks_.WaitFor(rootHears.size()));
    EXPECT_THAT(callbacks_.Texts(), ElementsAreArray(rootHears));
}

}  // namespace
}  // namespace ScannerRpcTests
