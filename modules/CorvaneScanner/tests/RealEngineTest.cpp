// Custom scans through the real scan engine and the real modules, over a hostile tree with planted test files.

#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneTestSupport/ChildProcesses.h"
#include "CorvaneTestSupport/TestSamples.h"
#include "ScannerFixture.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace ScannerTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneCommon::ScanType;

// The test program lies in a copy of the install layout whose engine folder leads to "engine" in the working
// folder: the test moves into its own folder and builds the engine folder there.
class RealEngineTest : public ScannerFixture {
  protected:
    void SetUp() override {
        ScannerFixture::SetUp();
        ASSERT_EQ(::chdir(folder_.Path().c_str()), 0);
        const fs::path engine = folder_.Path() / "engine";
        for (const char* location : {"loc1", "loc2", "loc3"}) fs::create_directories(engine / "definitions" / location);
        fs::create_symlink(SCAN_ENGINE_LIBRARY, engine / "libscan.so");
        WriteDefinitions(engine / "definitions" / "loc1");
        parameters_->AntiMalwareEngine(LoadAntiMalwareEngine(modules_, logger_));
        tree_ = folder_.Path() / "tree";
    }
    void TearDown() override {
        ScannerFixture::TearDown();
        ::chmod((tree_ / "locked").c_str(), 0700);
        ASSERT_EQ(::chdir(CorvaneTestSupport::TestRunRoot().c_str()), 0);
    }

    // Keeps what the run counted when every worker has ended.
    void KeepCounts() {
        Scanner().AfterWorkersForTesting(
            [this](CorvaneScanner::Detail::ScannerImpl<CorvaneScanner::IScanner>::Context& context) {
                total_ = context.total_files_count_.load();
                scanned_ = context.scanned_files_count_.load();
            });
    }

    fs::path tree_;
    std::uint64_t total_ = 0;
    std::uint64_t scanned_ = 0;
};

TEST_F(RealEngineTest, EveryPlantedFileIsReportedOnceAndNothingElse) {
    const std::string eicar = Eicar();
    std::vector<std::wstring> planted;
    const auto plant = [&](const fs::path& path, const std::string& content) {
        Write(path, content);
        planted.push_back(path.wstring());
    };
    for (int i = 0; i < 120; ++i)
        Write(
            tree_ / ("d" + std::to_string(i % 7)) / ("e" + std::to_string(i % 3)) / ("f" + std::to_string(i) + ".txt"),
            std::string(100 + i * 37, 'a' + i % 26));
    plant(tree_ / "eicar.com", eicar);
    plant(tree_ / "d3" / "e1" / "deep" / "deeper" / "sample.bin", eicar);
    plant(tree_ / ".hidden-readonly", eicar);
    ::chmod((tree_ / ".hidden-readonly").c_str(), 0444);
    plant(tree_ / "d1" / "archive.zip", ZipArchive({{"readme.txt", "hello"}, {"inner/eicar.com", eicar}}));
    plant(tree_ / "nested.zip", ZipArchive({{"deeper.zip", ZipArchive({{"eicar.com", eicar}})}}));
    Write(tree_ / "clean.zip", ZipArchive({{"readme.txt", "hello"}}));
    // What must neither hang nor be reported: a FIFO, a link loop, links to a planted file and out of the tree.
    ASSERT_EQ(::mkfifo((tree_ / "d2" / "pipe").c_str(), 0666), 0);
    fs::create_symlink(tree_, tree_ / "d4" / "loop");
    fs::create_symlink(tree_ / "eicar.com", tree_ / "link-to-eicar.com");
    Write(folder_.Path() / "outside" / "eicar.com", eicar);
    fs::create_symlink(folder_.Path() / "outside", tree_ / "d5" / "outside");
    // Excluded by extension and by path.
    Write(tree_ / "d0" / "eicar.skip", eicar);
    Write(tree_ / "excluded" / "eicar.com", eicar);
    // A folder nobody but root may read: root reads it, others get an access error and go on.
    Write(tree_ / "locked" / "eicar.com", eicar);
    if (::geteuid() == 0) planted.push_back((tree_ / "locked" / "eicar.com").wstring());
    ::chmod((tree_ / "locked").c_str(), 0);

    parameters_->IgnoreList(MakeFakeIgnoreList({L"skip"}, {(tree_ / "excluded").wstring()}));
    MakeDirector();
    KeepCounts();
    director_->Scanner()->Options(ScanType::Custom)->ScanArchives(true);
    SetCustomPaths({tree_});

    const auto names = RunCustomScan();
    EXPECT_EQ(names.back(), "ScanDone");
    EXPECT_EQ(std::count(names.begin(), names.end(), "ThreatDetected"), 1);
    EXPECT_EQ(total_, scanned_);
    EXPECT_EQ(total_, 120u + 5 + 1 + (::geteuid() == 0 ? 1 : 0));

    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    std::sort(planted.begin(), planted.end());
    EXPECT_EQ(DetectedPaths(report), planted);
    CorvaneScannerHistory::IInfectedObjects::Objects objects;
    report->InfectedObjects()->QueryTotal(0, 100, objects);
    for (const auto& object : objects) {
        EXPECT_EQ(object->ObjectStatus(), CorvaneAntiMalwareEngine::ObjectStatus::Infected);
        EXPECT_EQ(object->ThreatName(), EicarThreat);
        EXPECT_EQ(object->InnerObject(), L"");  // an archive is recorded as itself
    }
    EXPECT_LE(report->StartTime(), report->EndTime());
    EXPECT_EQ(director_->CurrentState(), CorvaneScanner::State::ThreatsPending);

    const auto positions = recorder_->Positions();
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.front(), 0);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // The counters only grow, and never pass what the run had to scan and what it recorded.
    const auto counts = recorder_->Counts();
    ASSERT_EQ(counts.size(), positions.size());
    EXPECT_EQ(counts.front(), std::make_pair(std::uint64_t{0}, std::uint64_t{0}));
    for (std::size_t i = 1; i < counts.size(); ++i) {
        EXPECT_LE(counts[i - 1].first, counts[i].first);
        EXPECT_LE(counts[i - 1].second, counts[i].second);
    }
    EXPECT_LE(counts.back().first, total_);
    EXPECT_LE(counts.back().second, planted.size());
}

// What a scan reports on content the engine opens or cannot look at in full: every object that holds a threat and
// every object not fully scanned, by its path, its status and its threat's name, exactly as the scan has always
// given them. Whatever carries the workers' scans to the engine (threads, processes, a queue of another shape)
// must keep this list.
TEST_F(RealEngineTest, DetectionsAndNotFullyScannedObjectsStayExactlyTheSame) {
    using CorvaneAntiMalwareEngine::ObjectStatus;
    const std::string eicar = Eicar();
    Write(tree_ / "plain" / "eicar.com", eicar);
    Write(tree_ / "plain" / "notes.txt", "nothing to see here\n");
    Write(tree_ / "archives" / "member.zip", ZipArchive({{"readme.txt", "hello"}, {"inner/eicar.com", eicar}}));
    Write(tree_ / "archives" / "nested.zip", ZipArchive({{"deeper.zip", ZipArchive({{"eicar.com", eicar}})}}));
    Write(tree_ / "archives" / "clean.zip", ZipArchive({{"readme.txt", "hello"}}));
    Write(tree_ / "mail" / "infected.eml", MailWithAttachment("invoice.com", eicar));
    Write(tree_ / "mail" / "clean.eml", MailWithAttachment("invoice.txt", "the figures of the quarter\n"));
    Write(tree_ / "protected" / "secret.zip", ZipArchive({{"secret.txt", "hidden text"}}, "a password"));
    Write(tree_ / "protected" / "mixed.zip",
          ZipArchive({{"readme.txt", "hello"},
                      {"eicar.com", eicar},
                      {"secret.zip", ZipArchive({{"secret.txt", "hidden text"}}, "a password")}}));
    // Over the engine's size limit (32 MiB): scanned up to it, reported as not fully scanned.
    Write(tree_ / "large" / "oversized.log", std::string(4096, 'x'));
    fs::resize_file(tree_ / "large" / "oversized.log", (32u << 20) + 4096);
    Write(tree_ / "large" / "within.log", std::string(4096, 'y'));
    fs::resize_file(tree_ / "large" / "within.log", 8u << 20);

    MakeDirector();
    const auto custom = director_->Scanner()->Options(ScanType::Custom);
    custom->ScanArchives(true);
    custom->ScanEmail(true);
    SetCustomPaths({tree_});
    const auto names = RunCustomScan();
    ASSERT_EQ(names.back(), "ScanDone");

    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    CorvaneScannerHistory::IInfectedObjects::Objects objects;
    report->InfectedObjects()->QueryTotal(0, 100, objects);
    std::vector<std::tuple<std::wstring, ObjectStatus::Enum, std::wstring>> found;
    const std::wstring prefix = tree_.wstring() + L"/";
    for (const auto& object : objects) {
        std::wstring path = object->ObjectPath();
        if (path.rfind(prefix, 0) == 0) path.erase(0, prefix.size());
        found.emplace_back(path, object->ObjectStatus(), object->ThreatName());
    }
    std::sort(found.begin(), found.end());
    const std::vector<std::tuple<std::wstring, ObjectStatus::Enum, std::wstring>> expected = {
        {L"archives/member.zip", ObjectStatus::Infected, EicarThreat},
        {L"archives/nested.zip", ObjectStatus::Infected, EicarThreat},
        {L"large/oversized.log", ObjectStatus::ScanFailed, L""},
        {L"mail/infected.eml", ObjectStatus::Infected, EicarThreat},
        {L"plain/eicar.com", ObjectStatus::Infected, EicarThreat},
        // A threat beside a protected member: the threat is the verdict.
        {L"protected/mixed.zip", ObjectStatus::Infected, EicarThreat},
        {L"protected/secret.zip", ObjectStatus::PasswordProtected, L""},
    };
    EXPECT_EQ(found, expected);
}

// An object the engine could not judge is recorded with no action and with why: the limit it reached, or protected
// content; a detection has no such reason.
TEST_F(RealEngineTest, AnObjectNotScannedInFullIsRecordedWithWhy) {
    using CorvaneAntiMalwareEngine::ObjectStatus;
    using CorvaneScannerHistory::NotJudgedReason;
    const std::string eicar = Eicar();
    Write(tree_ / "eicar.com", eicar);
    Write(tree_ / "large.log", std::string(4096, 'x'));
    fs::resize_file(tree_ / "large.log", (32u << 20) + 4096);
    std::string deep = ZipArchive({{"eicar.com", eicar}});
    for (int level = 0; level < 20; ++level) deep = ZipArchive({{"level.zip", deep}});
    Write(tree_ / "deep.zip", deep);
    Write(tree_ / "secret.zip", ZipArchive({{"secret.txt", "hidden text"}}, "a password"));

    MakeDirector();
    director_->Scanner()->Options(ScanType::Custom)->ScanArchives(true);
    SetCustomPaths({tree_});
    ASSERT_EQ(RunCustomScan().back(), "ScanDone");
    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    CorvaneScannerHistory::IInfectedObjects::Objects objects;
    report->InfectedObjects()->QueryTotal(0, 100, objects);
    std::vector<
        std::tuple<std::wstring, ObjectStatus::Enum, CorvaneAntiMalwareEngine::ScanAction::Enum, NotJudgedReason::Enum>>
        found;
    for (const auto& object : objects)
        found.emplace_back(fs::path(object->ObjectPath()).filename().wstring(), object->ObjectStatus(),
                           object->ScanAction(), object->NotJudged());
    std::sort(found.begin(), found.end());
    using CorvaneAntiMalwareEngine::ScanAction;
    const decltype(found) expected = {
        {L"deep.zip", ObjectStatus::ScanFailed, ScanAction::None, NotJudgedReason::TooDeep},
        {L"eicar.com", ObjectStatus::Infected, ScanAction::QuarMoveArch, NotJudgedReason::Unknown},
        {L"large.log", ObjectStatus::ScanFailed, ScanAction::None, NotJudgedReason::TooLarge},
        {L"secret.zip", ObjectStatus::PasswordProtected, ScanAction::None, NotJudgedReason::PasswordProtected}};
    EXPECT_EQ(found, expected);
}

// With Archives off (the custom scan's default) an archive is scanned as plain bytes: the zipped test file is no
// detection, so the report counts every archive the scan left closed, each file once whatever it holds, and nothing
// else; with Archives on the same tree counts none and the zipped test file is found.
TEST_F(RealEngineTest, ArchivesLeftClosedByTheOptionsAreCountedInTheReport) {
    const std::string eicar = Eicar();
    Write(tree_ / "eicar.com", eicar);
    Write(tree_ / "zipped.zip", ZipArchive({{"eicar.com", eicar}}));
    Write(tree_ / "more" / "clean.zip", ZipArchive({{"readme.txt", "hello"}}));
    Write(tree_ / "more" / "nested.zip", ZipArchive({{"inner.zip", ZipArchive({{"eicar.com", eicar}})}}));
    Write(tree_ / "notes.txt", "plain text\n");
    MakeDirector();
    SetCustomPaths({tree_});
    ASSERT_FALSE(director_->Scanner()->Options(ScanType::Custom)->ScanArchives());

    ASSERT_EQ(RunCustomScan().back(), "ScanDone");
    auto report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->ArchivesNotOpened(), 3u);
    EXPECT_EQ(report->FilesScanned(), 5u);
    EXPECT_EQ(DetectedPaths(report), std::vector<std::wstring>{(tree_ / "eicar.com").wstring()});

    director_->Scanner()->Options(ScanType::Custom)->ScanArchives(true);
    modules_.history->Reports()->DeleteAll();
    ASSERT_EQ(RunCustomScan().back(), "ScanDone");
    report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->ArchivesNotOpened(), 0u);
    EXPECT_EQ(DetectedPaths(report).size(), 3u);
}

// The quick scan scans, as files, what the running programs are made of and what the start-up entries run (here
// the entries of a root the test planted): each is counted, a program carrying the test file is a detection by its
// path, and one larger than the engine scans in full is listed as not judged, with no action, never judged from the
// part that was read.
TEST_F(RealEngineTest, AQuickScanScansTheRunningProgramsAndWhatTheStartUpEntriesRunAsFiles) {
    using CorvaneAntiMalwareEngine::ObjectStatus;
    using CorvaneAntiMalwareEngine::ScanAction;
    using CorvaneScannerHistory::NotJudgedReason;
    const fs::path root = fs::canonical(folder_.Path()) / "startup";
    const fs::path programs = fs::canonical(folder_.Path()) / "programs";
    Write(programs / "updater", Eicar());
    const std::uint64_t large = 33u << 20;
    Write(programs / "large-daemon", CorvaneTestSupport::ProgramHeader(large));
    fs::resize_file(programs / "large-daemon", large);
    Write(programs / "clean-tool", "#!/bin/sh\nexit 0\n");
    Write(root / "etc" / "xdg" / "autostart" / "updater.desktop",
          "[Desktop Entry]\nType=Application\nExec=" + (programs / "updater").string() + " --silent\n");
    Write(root / "etc" / "systemd" / "system" / "large.service",
          "[Service]\nExecStartPre=" + (programs / "clean-tool").string() +
              "\nExecStart=" + (programs / "large-daemon").string() + " -f\n");
    Write(root / "etc" / "cron.d" / "again", "0 * * * * root " + (programs / "updater").string() + "\n");
    const CorvaneTestSupport::ScopedEnvironment entries("CORVANE_STARTUP_ROOT", root.string());

    MakeDirector();
    KeepCounts();
    director_->Scanner()->Start(CorvaneCommon::ScanMode::Manual, ScanType::Quick, 42);
    ASSERT_TRUE(recorder_->WaitForEndWhileScanning());
    director_->Scanner()->Join();
    ASSERT_EQ(recorder_->Names().back(), "ScanDone");

    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    // The three entries and three programs, and the files of the running programs: this test's own at least.
    EXPECT_GT(report->FilesScanned(), 6u);
    EXPECT_EQ(report->FilesScanned(), scanned_);
    EXPECT_EQ(total_, scanned_);
    CorvaneScannerHistory::IInfectedObjects::Objects objects;
    report->InfectedObjects()->QueryTotal(0, report->InfectedObjects()->TotalCount(), objects);
    bool threat = false;
    bool notJudged = false;
    for (const auto& object : objects) {
        const std::wstring path = object->ObjectPath();
        if (path == (programs / "updater").wstring()) {
            EXPECT_FALSE(threat) << "the program two entries run is recorded twice";
            threat = true;
            EXPECT_EQ(object->ObjectStatus(), ObjectStatus::Infected);
            EXPECT_EQ(object->ThreatName(), EicarThreat);
            continue;
        }
        // Nothing else is a threat: every other record is a file not judged, with no action.
        EXPECT_EQ(object->ObjectStatus(), ObjectStatus::ScanFailed) << path;
        EXPECT_EQ(object->ScanAction(), ScanAction::None) << path;
        if (path == (programs / "large-daemon").wstring()) {
            notJudged = true;
            EXPECT_EQ(object->NotJudged(), NotJudgedReason::TooLarge);
            EXPECT_EQ(object->ThreatName(), L"");
        }
    }
    EXPECT_TRUE(threat) << "the autostart entry's program is not a detection";
    EXPECT_TRUE(notJudged) << "the large program is not listed as not judged";
}

// New definitions arrive while a custom scan runs (as the kernel reloads the engine when the updater reports
// them): the scan goes on and ends done with every detection of the set it started on, objects scanned after the
// reload are judged by the new set, and the next scan uses the new set throughout. The scan also reads a real
// folder of the machine that nobody here wrote (its documentation, compressed change logs among it), so the reload
// falls among the engine's processes opening real archives, not only the generated files.
// The engine's host ends in the middle of a run and cannot be started again (its definitions cannot be loaded):
// the run ends failed with the engine's reason, what it found before stays, the files the engine could not judge
// are recorded so (never as threats, never "could not be read"), and the rest is left unscanned. A run started
// while the engine judges nothing fails at once for the same reason; once the definitions are back the engine
// runs again and the next run finds the test file.
TEST_F(RealEngineTest, ARunWhoseEngineStopsJudgingEndsFailedWithTheEnginesReason) {
    using CorvaneAntiMalwareEngine::ObjectStatus;
    using CorvaneScannerHistory::NotJudgedReason;
    const std::string eicar = Eicar();
    std::vector<std::wstring> planted;
    for (int i = 0; i < 600; ++i) {
        const fs::path path = tree_ / ("d" + std::to_string(i % 8)) / ("f" + std::to_string(i) + ".txt");
        if (i % 50 == 3) {
            Write(path, eicar);
            planted.push_back(path.wstring());
        } else {
            Write(path, std::string(100 + i % 300, static_cast<char>('a' + i % 26)));
        }
    }
    MakeDirector();
    SetCustomPaths({tree_});
    const fs::path definitions = folder_.Path() / "engine" / "definitions" / "loc1";
    const fs::path aside = folder_.Path() / "loc1-aside";
    const std::wstring cannotStart = L"the scan engine could not be started again: its definitions could not be loaded";

    // Held from its start, so the engine fails with most of the run still to come.
    Scanner().BeforeWorkersForTesting([this](auto&) { Scanner().Pause(); });
    director_->Scanner()->Start(CorvaneCommon::ScanMode::Manual, ScanType::Custom, 42);
    ASSERT_TRUE(recorder_->WaitFor("ScanPaused"));
    Scanner().BeforeWorkersForTesting(nullptr);
    fs::rename(definitions, aside);
    fs::create_directories(definitions);
    const std::vector<pid_t> hosts = CorvaneTestSupport::ChildProcesses(::getpid(), "scanhost");
    ASSERT_EQ(1u, hosts.size());
    ASSERT_EQ(0, ::kill(hosts.front(), SIGKILL));
    ASSERT_TRUE(WaitFor([&] { return modules_.engine->Failure() == cannotStart; }));
    director_->Scanner()->Resume();
    ASSERT_TRUE(recorder_->WaitForEndWhileScanning());
    director_->Scanner()->Join();

    EXPECT_EQ(recorder_->Names().back(), "ScanFailed");
    // The engine's reason when the run met it: its host's end, or (once the start that followed failed) that start.
    // A pause lets a thread that was waiting for work take one more file, which may meet the engine between them.
    const std::wstring failure = recorder_->Failure();
    EXPECT_TRUE(failure == L"the scan engine's process ended" || failure == cannotStart)
        << StringHelper::ToNarrow(failure);
    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Failure(), failure);
    EXPECT_EQ(report->End(), CorvaneScannerHistory::ScanEnd::EndedEarly);
    EXPECT_LT(report->FilesScanned(), 600u) << "the rest was left, not scanned as not judged";
    CorvaneScannerHistory::IInfectedObjects::Objects objects;
    report->InfectedObjects()->QueryTotal(0, 1000, objects);
    std::size_t notJudged = 0;
    for (const auto& object : objects) {
        if (object->ObjectStatus() == ObjectStatus::Infected) {
            EXPECT_NE(std::find(planted.begin(), planted.end(), object->ObjectPath()), planted.end());
            continue;
        }
        ++notJudged;
        EXPECT_EQ(object->ObjectStatus(), ObjectStatus::ScanFailed) << object->ObjectPath();
        EXPECT_EQ(object->ScanAction(), CorvaneAntiMalwareEngine::ScanAction::None);
        EXPECT_EQ(object->NotJudged(), NotJudgedReason::EngineFailed) << object->ObjectPath();
    }
    EXPECT_GE(notJudged, 1u) << "the file the failure met";
    EXPECT_LE(notJudged, 64u) << "only the files in flight, not every file left";
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Scan failed: " + failure), 1u) << "one line says why";

    modules_.history->Reports()->DeleteAll();
    EXPECT_EQ(RunCustomScan().back(), "ScanFailed");
    EXPECT_EQ(recorder_->Failure(), cannotStart);
    const auto refused = OnlyReport();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->FilesScanned(), 0u);
    EXPECT_EQ(refused->InfectedObjects()->TotalCount(), 0u);

    fs::remove_all(definitions);
    fs::rename(aside, definitions);
    ASSERT_TRUE(WaitFor([&] { return modules_.engine->Failure().empty(); }));
    modules_.history->Reports()->DeleteAll();
    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    const auto again = OnlyReport();
    ASSERT_TRUE(again);
    std::sort(planted.begin(), planted.end());
    EXPECT_EQ(DetectedPaths(again), planted);
}

TEST_F(RealEngineTest, AReloadDuringAScanLetsItFinishCompleteAndTheNextScanUsesTheNewSet) {
    const std::string eicar = Eicar();
    const std::string marker = "a line of text, then CORVANE-RELOAD-MARKER, then more text\n";
    const fs::path newDefinitions = folder_.Path() / "engine" / "definitions" / "loc2";
    WriteDefinitions(newDefinitions);
    Write(newDefinitions / "reload.ndb",
          "Corvane.Test.Reload:0:*:" + CorvaneTestSupport::Hex("CORVANE-RELOAD-MARKER") + "\n");
    std::vector<std::wstring> planted, marked;
    for (int i = 0; i < 2000; ++i) {
        const fs::path path = tree_ / ("d" + std::to_string(i % 16)) / ("f" + std::to_string(i) + ".txt");
        if (i % 100 == 7) {
            Write(path, eicar);
            planted.push_back(path.wstring());
        } else if (i % 100 == 57) {
            Write(path, marker);
            marked.push_back(path.wstring());
        } else {
            Write(path, std::string(200 + i % 500, static_cast<char>('a' + i % 26)));
        }
    }
    std::sort(planted.begin(), planted.end());
    std::sort(marked.begin(), marked.end());
    MakeDirector();
    director_->Scanner()->Options(ScanType::Custom)->ScanArchives(true);
    // A share of the documentation, its package folders in name order until they hold 200 compressed files: all of it
    // (thousands of files and archives on a full machine, scanned twice) made this a minute's work on a loaded
    // machine, where the reload needs real archives around it, not all of them.
    const fs::path realTree = "/usr/share/doc";
    std::vector<fs::path> scanned = {tree_};
    boost::system::error_code error;
    std::vector<fs::path> packages;
    for (fs::directory_iterator it(realTree, error), end; !error && it != end; it.increment(error))
        if (!fs::is_symlink(it->symlink_status()) && fs::is_directory(it->status())) packages.push_back(it->path());
    std::sort(packages.begin(), packages.end());
    std::size_t archives = 0;
    for (const fs::path& package : packages) {
        if (archives >= 200) break;
        std::size_t held = 0;
        for (fs::recursive_directory_iterator it(package, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".gz") ++held;
        if (held == 0) continue;
        scanned.push_back(package);
        archives += held;
    }
    SetCustomPaths(scanned);

    director_->Scanner()->Start(CorvaneCommon::ScanMode::Manual, ScanType::Custom, 42);
    // Held while the definitions change, so the reload certainly falls inside the run.
    director_->Scanner()->Pause();
    modules_.engine->ReloadEngine(CorvaneCommon::DefinitionsLocationType::loc2);
    const auto beforeResume = recorder_->Names();
    EXPECT_EQ(std::count(beforeResume.begin(), beforeResume.end(), "ScanDone"), 0)
        << "the scan ended before the reload";
    director_->Scanner()->Resume();
    ASSERT_TRUE(recorder_->WaitForEndWhileScanning());
    director_->Scanner()->Join();
    const auto names = recorder_->Names();
    EXPECT_EQ(names.back(), "ScanDone");

    // Only the generated tree's objects (any threat when none is named): what the machine's own folder holds is not
    // this test's to know.
    const auto detections = [&](const boost::intrusive_ptr<CorvaneScannerHistory::IReport>& report,
                                const wchar_t* threat) {
        CorvaneScannerHistory::IInfectedObjects::Objects objects;
        report->InfectedObjects()->QueryTotal(0, 100000, objects);
        std::vector<std::wstring> paths;
        for (const auto& object : objects)
            if ((!threat || object->ThreatName() == threat) &&
                object->ObjectPath().rfind(tree_.wstring() + L"/", 0) == 0)
                paths.push_back(object->ObjectPath());
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    const auto first = OnlyReport();
    ASSERT_TRUE(first);
    EXPECT_EQ(detections(first, EicarThreat), planted) << "both sets detect these: none may be missed";
    // The marked files scanned before the reload are clean to the old set; none is reported as anything else.
    EXPECT_EQ(detections(first, nullptr).size(),
              planted.size() + detections(first, L"Corvane.Test.Reload.UNOFFICIAL").size());

    // The next scan is checked on the generated tree alone.
    SetCustomPaths({tree_});
    ASSERT_EQ(RunCustomScan().back(), "ScanDone");
    const auto reports = ListedReports(modules_.history);
    ASSERT_EQ(reports.size(), 2u);
    const auto second = reports.front()->Id() == first->Id() ? reports.back() : reports.front();
    EXPECT_EQ(detections(second, EicarThreat), planted);
    EXPECT_EQ(detections(second, L"Corvane.Test.Reload.UNOFFICIAL"), marked) << "the next scan uses the new set";
}

}  // namespace
}  // namespace ScannerTests
