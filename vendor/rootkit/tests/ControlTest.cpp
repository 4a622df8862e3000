// The run of a scan: its statuses and statistics while it runs, stop, pause and resume, the walk of its lists,
// and the life of the library and its contexts.

#include "RootkitTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace RootkitScannerTests {

namespace {

using CorvaneTestSupport::WriteFile;

class ControlTest : public RootkitScannerTest {
  protected:
    void SetUp() override {
        RootkitScannerTest::SetUp();
        tree_ = folder_.Path() / "tree";
        WriteFile(tree_ / "visible", "visible");
        WriteFile(tree_ / longName_, "hidden");
        hider_.HideEntry(tree_ / longName_);
        hider_.HideProcess(static_cast<std::uint32_t>(::getpid()));
        UseHider();
    }

    // Starts a full scan and holds it at its first look at the process listing.
    void StartHeld() {
        hider_.CloseGate();
        ASSERT_EQ(Start(0x23, {tree_}), RKAPI_SUCCESS);
        hider_.WaitAtGate();
    }

    const std::string longName_ = "hidden-" + std::string(150, 'n');
    boost::filesystem::path tree_;
};

TEST_F(ControlTest, StatusesAdvanceThroughTheScan) {
    EXPECT_EQ(Scanner().GetFileScanStatus(context_), RKAPI_STATUS_NOT_STARTED);
    EXPECT_EQ(Scanner().IsScanFinished(context_), 1) << "nothing runs before the first start";
    EXPECT_EQ(Scanner().GetHandleToHiddenFileList(context_), nullptr);

    StartHeld();
    EXPECT_EQ(Scanner().IsScanFinished(context_), 0);
    EXPECT_EQ(Scanner().GetProcessScanStatus(context_), RKAPI_STATUS_SCANNING_PROCESSES);
    EXPECT_EQ(Scanner().GetFileScanStatus(context_), RKAPI_STATUS_WAITING);
    EXPECT_EQ(Scanner().GetHandleToHiddenFileList(context_), nullptr) << "no list while the scan runs";
    EXPECT_EQ(Scanner().StartScan(context_), RKAPI_ERROR_BUSY);
    hider_.OpenGate();
    WaitUntilFinished();

    EXPECT_EQ(Scanner().GetProcessScanStatus(context_), RKAPI_STATUS_FINISHED);
    EXPECT_EQ(Scanner().GetFileScanStatus(context_), RKAPI_STATUS_FINISHED);
    const RKAPI_SCAN_STATISTICS statistics = Statistics();
    EXPECT_EQ(std::u16string(statistics.currentObject), Text(tree_)) << "the last object worked on";
    EXPECT_EQ(HiddenFiles().size(), 1u);
    EXPECT_EQ(HiddenProcesses().size(), 1u);
}

// Processes that start after the first listing and end while the check reads them: reading a process's files
// fails once it is gone, and such a read must count as a process that is not there, never end the scan.
TEST_F(ControlTest, ProcessesThatEndWhileTheyAreReadLeaveTheScanWhole) {
    std::atomic<bool> churning{true};
    std::vector<std::thread> churns;
    for (int thread = 0; thread < 3; ++thread)
        churns.emplace_back([&, thread] {
            for (unsigned n = 0; churning; ++n) {
                const pid_t child = ::fork();
                if (child == 0) {
                    // Each lives a little while: long enough to be found, short enough to end while it is read.
                    ::usleep(((n * 7 + static_cast<unsigned>(thread)) % 8) * 100);
                    ::_exit(0);
                }
                if (child > 0) ::waitpid(child, nullptr, 0);
            }
        });
    // A loaded machine slows every round, so the rounds stop at a deadline as well as at their count.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (int round = 0; round < 40 && (round < 3 || std::chrono::steady_clock::now() < deadline); ++round) {
        SCOPED_TRACE(round);
        Scan(0x23, {tree_});
        EXPECT_EQ(Scanner().GetProcessScanStatus(context_), RKAPI_STATUS_FINISHED);
        EXPECT_EQ(Scanner().GetFileScanStatus(context_), RKAPI_STATUS_FINISHED);
        EXPECT_EQ(HiddenFiles().size(), 1u);
    }
    churning = false;
    for (std::thread& churn : churns) churn.join();
}

TEST_F(ControlTest, StopEndsTheRunWithWhatItFoundSoFar) {
    StartHeld();
    EXPECT_EQ(Scanner().StopScan(context_), RKAPI_SUCCESS);
    hider_.OpenGate();
    WaitUntilFinished();
    EXPECT_EQ(Scanner().GetProcessScanStatus(context_), RKAPI_STATUS_STOPPED);
    EXPECT_EQ(Scanner().GetFileScanStatus(context_), RKAPI_STATUS_STOPPED);
    EXPECT_TRUE(HiddenFiles().empty()) << "the file check never ran";
    EXPECT_EQ(Scanner().StopScan(context_), RKAPI_SUCCESS) << "a stop without a scan is harmless";

    // The context runs again, with paths given afresh.
    Scan(0x23, {tree_});
    EXPECT_EQ(HiddenFiles().size(), 1u);
}

TEST_F(ControlTest, PauseHoldsTheScanUntilResumedOrStopped) {
    EXPECT_EQ(Scanner().PauseScan(context_, 1), RKAPI_ERROR_NOT_RUNNING);

    StartHeld();
    EXPECT_EQ(Scanner().PauseScan(context_, 1), RKAPI_SUCCESS);
    hider_.OpenGate();
    EXPECT_EQ(Scanner().PauseScan(context_, 0), RKAPI_SUCCESS);
    WaitUntilFinished();
    EXPECT_EQ(Scanner().GetFileScanStatus(context_), RKAPI_STATUS_FINISHED);
    EXPECT_EQ(HiddenFiles().size(), 1u);

    // A paused scan ends when it is stopped.
    StartHeld();
    EXPECT_EQ(Scanner().PauseScan(context_, 1), RKAPI_SUCCESS);
    hider_.OpenGate();
    EXPECT_EQ(Scanner().StopScan(context_), RKAPI_SUCCESS);
    WaitUntilFinished();
    EXPECT_EQ(Scanner().GetFileScanStatus(context_), RKAPI_STATUS_STOPPED);
}

TEST_F(ControlTest, TheListWalkWritesNoMoreThanTheSizesAllowAndAlwaysEnds) {
    Scan(0x21, {tree_});
    void* list = Scanner().GetHandleToHiddenFileList(context_);
    ASSERT_NE(list, nullptr);
    const std::u16string path = Text(tree_ / longName_);

    RKAPI_HIDDEN_FILE_DATA data{};
    ASSERT_EQ(Scanner().GetNextHiddenFile(&list, &data), RKAPI_MORE_DATA);
    EXPECT_EQ(data.nameSize, static_cast<std::int32_t>((path.size() + 1) * 2));
    EXPECT_EQ(data.pathSize, data.nameSize);

    // Sizes smaller than the texts: the texts are cut at the buffers' ends, and nothing is written past them.
    std::vector<char16_t> name(16, u'#');
    std::vector<char16_t> second(16, u'#');
    data.name = name.data();
    data.path = second.data();
    data.nameSize = 6;
    data.pathSize = -8;
    ASSERT_EQ(Scanner().GetNextHiddenFile(&list, &data), RKAPI_SUCCESS);
    EXPECT_EQ(std::u16string(name.data(), 3), path.substr(0, 2) + u'\0');
    EXPECT_EQ(name[3], u'#');
    EXPECT_EQ(second[0], u'#') << "a negative size is no room at all";
    EXPECT_EQ(data.nameSize, 6);
    EXPECT_EQ(data.pathSize, 0);

    // After the last entry every call is negative: a caller looping while the answer is not negative ends.
    for (int i = 0; i < 3; ++i) {
        RKAPI_HIDDEN_FILE_DATA more{};
        EXPECT_EQ(Scanner().GetNextHiddenFile(&list, &more), RKAPI_ERROR_NO_MORE_ENTRIES);
    }
    RKAPI_HIDDEN_FILE_DATA any{};
    void* unknown = &any;
    EXPECT_EQ(Scanner().GetNextHiddenFile(&unknown, &any), RKAPI_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(Scanner().GetNextHiddenFile(nullptr, &any), RKAPI_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(Scanner().GetNextHiddenFile(&list, nullptr), RKAPI_ERROR_INVALID_ARGUMENT);

    // A process list handle walks processes only; a new scan retires the old handles.
    void* processes = Scanner().GetHandleToHiddenProcessList(context_);
    ASSERT_NE(processes, nullptr);
    EXPECT_EQ(Scanner().GetNextHiddenFile(&processes, &any), RKAPI_ERROR_INVALID_ARGUMENT);
    Scan(0x21, {tree_});
    RKAPI_HIDDEN_PROCESS_DATA process{};
    EXPECT_EQ(Scanner().GetNextHiddenProcess(&processes, &process), RKAPI_ERROR_INVALID_ARGUMENT);
}

TEST_F(RootkitScannerTest, ContextsLiveWithinTheStartedLibrary) {
    EXPECT_EQ(Scanner().AddFileScanPath(context_, u"relative/path"), RKAPI_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(Scanner().AddFileScanPath(context_, nullptr), RKAPI_ERROR_INVALID_ARGUMENT);
    int notAContext = 0;
    EXPECT_EQ(Scanner().StartScan(&notAContext), RKAPI_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(Scanner().IsScanFinished(&notAContext), 1) << "a poller of an unknown context is not held forever";
    EXPECT_EQ(Scanner().GetHandleToHiddenFileList(&notAContext), nullptr);
    Scanner().UninitScanEngines(&notAContext);

    // Starts are counted; the last end frees every context still there, running or not.
    ASSERT_EQ(Scanner().InitAPI(), RKAPI_READY);
    Scanner().UninitAPI();
    EXPECT_EQ(Scanner().SetScanOptions(context_, 0x20), RKAPI_SUCCESS);
    EXPECT_EQ(Scanner().StartScan(context_), RKAPI_SUCCESS);
    Scanner().UninitAPI();
    EXPECT_EQ(Scanner().SetScanOptions(context_, 0x20), RKAPI_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(Scanner().InitScanEngines(), nullptr) << "no context before the library is started";
    Scanner().UninitScanEngines(context_);

    ASSERT_EQ(Scanner().InitAPI(), RKAPI_READY);
    context_ = Scanner().InitScanEngines();
    ASSERT_NE(context_, nullptr);
}

}  // namespace

}  // namespace RootkitScannerTests
