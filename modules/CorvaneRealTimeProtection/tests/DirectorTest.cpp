// The director's start and end against the injector build of the minifilter library (linked into the test's
// engine folder) and the real engine.

#include "CorvaneQuarantine/IRecord.h"
#include "CorvaneRealTimeProtectionHistory/IDirector.h"
#include "CorvaneRealTimeProtectionHistory/IParameters.h"
#include "CorvaneTestSupport/BlockedWriter.h"
#include "CorvaneTestSupport/NestedArchive.h"
#include "CorvaneTestSupport/Wait.h"
#include "DirectorImpl.h"
#include "GzfltInjector.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformRegistry/Registry.h"
#include "RealTimeProtectionTestSupport.h"
#include "SigningAuthority.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace RealTimeProtectionTests {
namespace {

using Director = CorvaneRealTimeProtection::Detail::DirectorImpl<CorvaneRealTimeProtection::IDirector>;
using Strings = std::vector<std::string>;

// Keeps every line, and runs a test's action when a line with a given text is written: the way to make a later
// step of the start fail.
class HookingLogger : public Logger::ILogger {
  public:
    explicit HookingLogger(boost::shared_ptr<LoggerTests::RecordingLogger> lines) : lines_(std::move(lines)) {}
    void Write(const std::wstring& component, const std::string& function, std::uint64_t line, std::uint32_t level,
               const std::wstring& message) override {
        lines_->Write(component, function, line, level, message);
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto hook = hooks_.begin(); hook != hooks_.end(); ++hook)
                if (message.find(hook->first) != std::wstring::npos) {
                    action = hook->second;
                    hooks_.erase(hook);
                    break;
                }
        }
        if (action) action();
    }
    bool IsEnabled(std::uint32_t) override { return true; }
    void CloseFile() override {}
    void When(const std::wstring& text, std::function<void()> action) {
        std::lock_guard<std::mutex> lock(mutex_);
        hooks_.emplace(text, std::move(action));
    }

  private:
    const boost::shared_ptr<LoggerTests::RecordingLogger> lines_;
    std::mutex mutex_;
    std::multimap<std::wstring, std::function<void()>> hooks_;
};

template <typename T>
T Bind(void* library, const char* name) {
    return reinterpret_cast<T>(::dlsym(library, name));
}

class DirectorTest : public RealEngineTest {
  protected:
    void SetUp() override {
        RealEngineTest::SetUp();
        hooks_ = boost::make_shared<HookingLogger>(logger_);
        Logger::LoggerHolder::Instance().Set(hooks_);
        // The test holds the library too, so its controls stay bound while the director loads and unloads it.
        injector_ = ::dlopen(GZFLT_INJECTOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(injector_, nullptr);
        failNext_ = Bind<GzfltInjector_FailNext_t>(injector_, "GzfltInjector_FailNext");
        callCount_ = Bind<GzfltInjector_CallCount_t>(injector_, "GzfltInjector_CallCount");
        readList_ = Bind<GzfltInjector_ReadList_t>(injector_, "GzfltInjector_ReadList");
        protectedProcesses_ = Bind<GzfltInjector_ProtectedProcesses_t>(injector_, "GzfltInjector_ProtectedProcesses");
        submit_ = Bind<GzfltInjector_Submit_t>(injector_, "GzfltInjector_Submit");
        wait_ = Bind<GzfltInjector_Wait_t>(injector_, "GzfltInjector_Wait");
        clock_ = Bind<GzfltInjector_SetClockOffset_t>(injector_, "GzfltInjector_SetClockOffset");
        boost::filesystem::create_symlink(GZFLT_INJECTOR_LIBRARY, folder_.Path() / "engine" / "libgzfltum.so");
        parameters_->AntiMalwareEngine(engine_);
        for (std::uint32_t entry = 0; entry < 15; ++entry) baseline_[entry] = callCount_(entry);
    }
    // The calls of the table's entry since the test began (the library keeps counting across loads).
    std::uint32_t Calls(std::uint32_t entry) { return callCount_(entry) - baseline_[entry]; }
    void TearDown() override {
        director_.reset();
        Logger::LoggerHolder::Instance().Set(logger_);
        if (injector_) {
            Bind<GzfltModuleCleanup_t>(injector_, "module_cleanup")();
            ::dlclose(injector_);
        }
        RealEngineTest::TearDown();
    }

    // The text of the construction's failure; empty when it succeeded.
    std::string Construct() {
        try {
            director_ = DllHelper::Create<Director>(parameters_);
        } catch (const ExceptionHelper::Exception& error) {
            return error.what();
        }
        return {};
    }
    // Whether the library has a started core (the injector answers -EINVAL without one).
    bool LibraryStarted() {
        char buffer[16];
        return readList_(GZFLT_OPTION_ADD_PROTECTED_FOLDER, buffer, sizeof buffer) >= 0;
    }
    std::vector<std::int32_t> ProtectedProcesses() {
        std::vector<std::int32_t> pids(16);
        const std::int32_t count = protectedProcesses_(pids.data(), static_cast<std::uint32_t>(pids.size()));
        pids.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
        return pids;
    }
    // An open of the file by another program: 1 allowed, 0 refused, -1 no answer.
    int Open(const boost::filesystem::path& file) {
        const std::uint64_t token = submit_(GZFLT_INJECTOR_OPEN, file.c_str(), 1, "/usr/bin/cat", 0);
        EXPECT_NE(token, 0u);
        return wait_(token, 20000);
    }
    std::size_t Threads() {
        std::size_t count = 0;
        for (boost::filesystem::directory_iterator task("/proc/self/task"), end; task != end; ++task) ++count;
        return count;
    }

    boost::shared_ptr<HookingLogger> hooks_;
    const boost::intrusive_ptr<CorvaneRealTimeProtection::IParameters> parameters_ =
        DllHelper::Create<CorvaneRealTimeProtection::Detail::ParametersImpl>();
    boost::intrusive_ptr<Director> director_;
    void* injector_ = nullptr;
    GzfltInjector_FailNext_t failNext_ = nullptr;
    GzfltInjector_CallCount_t callCount_ = nullptr;
    GzfltInjector_ReadList_t readList_ = nullptr;
    GzfltInjector_ProtectedProcesses_t protectedProcesses_ = nullptr;
    GzfltInjector_Submit_t submit_ = nullptr;
    GzfltInjector_Wait_t wait_ = nullptr;
    GzfltInjector_SetClockOffset_t clock_ = nullptr;
    std::map<std::uint32_t, std::uint32_t> baseline_;
};

TEST_F(DirectorTest, SafeModeAndAMissingEngineRefuseTheModuleBeforeAnyLibraryIsLoaded) {
    {
        CorvaneTestSupport::ScopedEnvironment safeMode("CORVANE_SAFE_MODE", "1");
        EXPECT_NE(Construct().find("CorvaneRealTimeProtection can't be loaded in safe mode."), std::string::npos);
    }
    parameters_->AntiMalwareEngine(nullptr);
    EXPECT_NE(Construct().find("No antimalware engine"), std::string::npos);
    EXPECT_FALSE(LibraryStarted());
    EXPECT_EQ(Calls(3), 0u);
    EXPECT_FALSE(director_);
}

TEST_F(DirectorTest, AMissingMinifilterLibraryIsNamedByItsPath) {
    boost::filesystem::remove(folder_.Path() / "engine" / "libgzfltum.so");
    const std::string failure = Construct();
    EXPECT_NE(failure.find("Antimalware Engine/3.0.129.0/libgzfltum.so"), std::string::npos) << failure;
}

TEST_F(DirectorTest, AFilesFeatureThatStartsOnlyAfterTheRepairLetsTheStartGoOn) {
    if (::geteuid() != 0) GTEST_SKIP() << "the registry store is root's only";
    InstallProducts({{"AntimalwareEngine", "/opt/engine", {{"RealTimeProtection", 3}}}});
    failNext_(3, -EPERM);
    ASSERT_EQ(Construct(), "");
    // Files twice, then async and setopt.
    EXPECT_EQ(Calls(3), 4u);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Gzflt service created successfully"), 1u);
    Platform::Registry::Store store;
    ASSERT_EQ(store.Open(), 0);
    Platform::Registry::Value altitude;
    EXPECT_EQ(
        store.GetValue(L"SYSTEM\\CurrentControlSet\\services\\gzflt\\Instances\\gzflt Instance", L"Altitude", altitude),
        0);
    EXPECT_TRUE(LibraryStarted());
}

TEST_F(DirectorTest, AFilesFeatureThatFailsTwiceEndsTheStartWithTheSecondStatus) {
    failNext_(3, -EPERM);
    hooks_->When(L"CreateGzfltService", [this] { failNext_(3, -ENODEV); });
    const std::string failure = Construct();
    EXPECT_NE(failure.find("Couldn't init feature files. Error: -19"), std::string::npos) << failure;
    EXPECT_FALSE(LibraryStarted());
}

TEST_F(DirectorTest, NoNormalThreadsEndsTheStart) {
    failNext_(7, 0);
    const std::string failure = Construct();
    EXPECT_NE(failure.find("Couldn't get n threads. Error: 0"), std::string::npos) << failure;
    EXPECT_FALSE(boost::filesystem::exists(CorvaneRealTimeProtection::Detail::OptionsImpl::DatabasePath()));
    EXPECT_FALSE(LibraryStarted());
}

TEST_F(DirectorTest, AStartThatFailsAfterTheMinifilterStartedTakesItDownAndLeavesNoThread) {
    const std::size_t threads = Threads();
    hooks_->When(L"EnableGZfltIntegration result=", [this] { failNext_(10, -EIO); });
    const std::string failure = Construct();
    EXPECT_NE(failure.find("Couldn't set scan timeout callback. Error: -5"), std::string::npos) << failure;
    EXPECT_FALSE(LibraryStarted());
    EXPECT_EQ(Calls(6), 3u);  // each feature stopped
    EXPECT_EQ(Threads(), threads);
}

TEST_F(DirectorTest, TheStartProtectsTheProcessAndTheEndTakesEverythingDownPastARefusedOption) {
    ASSERT_EQ(Construct(), "");
    EXPECT_TRUE(LibraryStarted());
    EXPECT_EQ(ProtectedProcesses(), std::vector<std::int32_t>{::getpid()});
    EXPECT_EQ(Logged(Logger::LevelInfo, L"self protection status=1"), 1u);
    // The callbacks and the worker threads are started last.
    EXPECT_EQ(Calls(10), 3u);

    hooks_->When(L"DisableGZfltIntegration result=", [this] { failNext_(8, -EIO); });
    director_.reset();
    EXPECT_EQ(Logged(Logger::LevelError, L"Couldn't set FILTER_ALLOW_UNLOAD option. Error: -5"), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L""), 1u);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"self protection status=0"), 1u);
    // Two callbacks removed, each feature stopped and uninitialised, the library cleaned up.
    EXPECT_EQ(Calls(11), 2u);
    EXPECT_EQ(Calls(4), 3u);
    EXPECT_FALSE(LibraryStarted());
}

TEST_F(DirectorTest, OneStopEndsTheThreeIdleCleaningThreads) {
    ASSERT_EQ(Construct(), "");
    const std::size_t running = Threads();
    director_->Stop();
    auto joined = std::async(std::launch::async, [this] { director_->Join(); });
    ASSERT_EQ(joined.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(Threads(), running - 3);
    director_->Stop();
    director_->Join();
}

TEST_F(DirectorTest, TheExcludedProgramsOfTheDriversParametersReachTheMinifilter) {
    if (::geteuid() != 0) GTEST_SKIP() << "the registry store is root's only";
    {
        Platform::Registry::Store store;
        ASSERT_EQ(store.Open(), 0);
        const std::wstring key = L"SYSTEM\\CurrentControlSet\\Services\\gzflt\\Parameters";
        ASSERT_EQ(store.CreateKey(key), 0);
        ASSERT_EQ(
            store.SetValue(key, L"ESProc", Platform::Registry::Value::MultiString({L"/usr/bin/backup", L"/opt/db"})),
            0);
    }
    ASSERT_EQ(Construct(), "");
    char buffer[256] = {};
    ASSERT_EQ(readList_(GZFLT_OPTION_EXCLUDE_PROGRAMS, buffer, sizeof buffer), 2);
    const Strings programs = {buffer, buffer + std::string(buffer).size() + 1};
    EXPECT_EQ(programs, (Strings{"/opt/db", "/usr/bin/backup"}));
}

// ---- The on-access road -------------------------------------------------------------------------------------

class OnAccessTest : public DirectorTest {
  protected:
    void SetUp() override {
        DirectorTest::SetUp();
        // The samples' folder is the file system of the device 0:45, as the minifilter names it in a timed-out path.
        CorvaneTestSupport::WriteFile(
            folder_.Path() / "mountinfo",
            "26 1 0:45 / " + (folder_.Path() / "samples").string() + " rw - tmpfs tmpfs rw\n");
        mounts_.emplace("CORVANE_MOUNT_TABLE", (folder_.Path() / "mountinfo").string());
        ASSERT_EQ(Construct(), "");
        // Files the test writes count as old enough to keep their verdicts.
        clock_(10);
    }
    void TimeOut(const std::string& name) {
        const std::u16string ntPath = u"/dev/block/0:45/" + std::u16string(name.begin(), name.end());
        std::string record(sizeof(GzScanTimeoutInfo), '\0');
        record.append(reinterpret_cast<const char*>(ntPath.c_str()), (ntPath.size() + 1) * 2);
        auto* info = reinterpret_cast<GzScanTimeoutInfo*>(record.data());
        info->FileNameLength = static_cast<std::uint32_t>((ntPath.size() + 1) * 2);
        info->FileNameOffset = sizeof(GzScanTimeoutInfo);
        Director::GzCbkScanTimeout(info, director_.get());
    }
    std::size_t Scans(const boost::filesystem::path& file) {
        return Logged(Logger::LevelDebug, L"scanning file. path=" + file.wstring() + L".");
    }

    std::optional<CorvaneTestSupport::ScopedEnvironment> mounts_;
};

TEST_F(OnAccessTest, ACleanFileOpensAndAnInfectedOneIsRefusedAndQueuedWhenItsOpenEnds) {
    const auto clean = WriteSample("clean.txt", "nothing to see");
    const auto infected = WriteSample("infected.txt", Infected("x"));
    EXPECT_EQ(Open(clean), 1);
    EXPECT_EQ(Open(infected), 0);
    EXPECT_EQ(Logged(Logger::LevelDebug, L"File was pushed to pending_close. Path = " + infected.wstring()), 1u);
    // A refused open holds no handle: its close comes right after the answer and queues the detection.
    const std::wstring queued = L"Pushing file to infected_objects_. Path = " + infected.wstring();
    CorvaneTestSupport::PollUntil([&] { return Logged(Logger::LevelDebug, queued) != 0; }, std::chrono::seconds(5));
    EXPECT_EQ(Logged(Logger::LevelDebug, queued), 1u);
    EXPECT_EQ(Logged(Logger::LevelDebug, L"buffer scan succeeded. path=" + clean.wstring() + L". object status=1"), 1u);
    // Verdicts are kept: the next opens do not reach the engine.
    EXPECT_EQ(Open(clean), 1);
    EXPECT_EQ(Open(infected), 0);
    EXPECT_EQ(Scans(clean), 1u);
    EXPECT_EQ(Scans(infected), 1u);
    // A second close of a scan id finds nothing.
    const GzFileCloseInfo again{12345};
    Director::GzCbkFileCloseHandle(&again, director_.get());
    EXPECT_EQ(Logged(Logger::LevelError, L"error. couldn't find infected object with scan id=12345"), 1u);
}

TEST_F(OnAccessTest, AFileThatTimedOutIsLetThroughOnceAndCleanedAndTheSetKeepsTheNewest) {
    const auto late = WriteSample("late.txt", Infected("late"));
    TimeOut("late.txt");
    TimeOut("late.txt");
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Converted Win32 path = " + late.wstring()), 2u);
    EXPECT_EQ(Open(late), 1);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"File is in timeout objects. Path = " + late.wstring()), 1u);

    // Beyond 4,096 paths the oldest goes: its late result is then an ordinary detection.
    const auto dropped = WriteSample("dropped.txt", Infected("dropped"));
    TimeOut("dropped.txt");
    for (int i = 0; i < 4096; ++i) TimeOut("other-" + std::to_string(i));
    EXPECT_EQ(Open(dropped), 0);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"File is in timeout objects. Path = " + dropped.wstring()), 0u);
}

// The minifilter's watchdog answers an open while the module is past its look at the timed-out paths: the refusal
// reaches no one, yet its file-close call still comes, after the time-out report, and the detection is cleaned.
TEST_F(OnAccessTest, ARefusalTheTimeOutOvertookIsStillCleanedAndLeavesNoTimedOutPathBehind) {
    const auto raced = WriteSample("raced.txt", Infected("raced"));
    // The library names the file by its device and full path: a table with that device mounted at "/" turns it back.
    struct stat status {};
    ASSERT_EQ(::stat(raced.c_str(), &status), 0);
    CorvaneTestSupport::WriteFile(folder_.Path() / "mountinfo-raced", "26 1 " + std::to_string(major(status.st_dev)) +
                                                                          ":" + std::to_string(minor(status.st_dev)) +
                                                                          " / / rw - tmpfs tmpfs rw\n");
    mounts_.reset();
    mounts_.emplace("CORVANE_MOUNT_TABLE", (folder_.Path() / "mountinfo-raced").string());
    const auto fire = Bind<GzfltInjector_FireTimeout_t>(injector_, "GzfltInjector_FireTimeout");
    ASSERT_NE(fire, nullptr);
    const std::wstring converted = L"Converted Win32 path = " + raced.wstring();
    bool reported = false;
    // Written by the worker after the module's look at the timed-out paths, before it keeps the detection.
    hooks_->When(L"failed to check digital signature. path=" + raced.wstring(), [&] {
        fire();
        CorvaneTestSupport::PollUntil([&] { return Logged(Logger::LevelInfo, converted) != 0; },
                                      std::chrono::seconds(10));
        reported = Logged(Logger::LevelInfo, converted) == 1;
    });
    EXPECT_EQ(Open(raced), 1) << "the watchdog's answer";
    const std::wstring queued = L"Pushing file to infected_objects_. Path = " + raced.wstring();
    CorvaneTestSupport::PollUntil([&] { return Logged(Logger::LevelDebug, queued) != 0; }, std::chrono::seconds(10));
    EXPECT_TRUE(reported) << "the time-out was reported inside the window";
    EXPECT_EQ(Logged(Logger::LevelDebug, queued), 1u) << "the detection is cleaned";
    // No time-out is left for the path: new content there is refused, not let through as a late result.
    CorvaneTestSupport::WriteFile(raced, Infected("raced again, longer"));
    EXPECT_EQ(Open(raced), 0);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"File is in timeout objects. Path = " + raced.wstring()), 0u);
}

TEST_F(OnAccessTest, ATimeoutRecordWhoseNameLiesOutsideItIsRefused) {
    struct {
        std::uint32_t length;
        std::uint32_t offset;
    } const cases[] = {{0, sizeof(GzScanTimeoutInfo)}, {1, sizeof(GzScanTimeoutInfo)}, {4, 4}, {65538, 0x1C}};
    for (const auto& c : cases) {
        GzScanTimeoutInfo info{};
        info.FileNameLength = c.length;
        info.FileNameOffset = c.offset;
        Director::GzCbkScanTimeout(&info, director_.get());
    }
    EXPECT_EQ(Logged(Logger::LevelError, L"Couldn't get file name"), 4u);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Timeout file path = "), 0u);
}

TEST_F(OnAccessTest, AScanThatFailedLetsTheFileThroughWithoutKeepingTheVerdict) {
    // Beyond the engine's 32 MiB per file: not scanned in full, handed over as the section itself.
    const auto large = WriteSample("large.bin", std::string(32 * 1024 * 1024 + 1, 'a'));
    EXPECT_EQ(Open(large), 1);
    EXPECT_EQ(Logged(Logger::LevelDebug, L"scan mapped memory. path=" + large.wstring()), 1u);
    EXPECT_EQ(
        Logged(Logger::LevelDebug, L"mapped memory scan succeeded. path=" + large.wstring() + L". object status=0"),
        1u);
    EXPECT_EQ(Open(large), 1);
    EXPECT_EQ(Scans(large), 2u);
}

TEST_F(OnAccessTest, AnInfectedFileSignedByTheMakerIsLetThroughAndNothingIsQueued) {
    const SigningTests::SigningAuthority authority;
    authority.WriteAnchor(folder_.Path() / "anchor.pem");
    CorvaneTestSupport::ScopedEnvironment anchor("CORVANE_TRUST_ANCHOR", (folder_.Path() / "anchor.pem").string());
    const auto signedFile = WriteSample("signed.txt", Infected("signed"));
    authority.Issue("Tallomir").Sign(signedFile);
    const auto otherFile = WriteSample("other.txt", Infected("other"));
    authority.Issue("Someone Else").Sign(otherFile);

    EXPECT_EQ(Open(signedFile), 1);
    EXPECT_EQ(Logged(Logger::LevelDebug, L"tallomir digital signature is valid. path=" + signedFile.wstring()), 1u);
    EXPECT_EQ(Logged(Logger::LevelDebug, L"File was pushed to pending_close. Path = " + signedFile.wstring()), 0u);
    EXPECT_EQ(Open(otherFile), 0);
}

TEST_F(OnAccessTest, AMakerSignedFileSwappedInAfterTheScanDoesNotLetTheScannedContentThrough) {
    const SigningTests::SigningAuthority authority;
    authority.WriteAnchor(folder_.Path() / "anchor.pem");
    CorvaneTestSupport::ScopedEnvironment anchor("CORVANE_TRUST_ANCHOR", (folder_.Path() / "anchor.pem").string());
    const auto target = WriteSample("swapped.txt", Infected("scanned"));
    const auto signedFile = WriteSample("maker.txt", Infected("maker"));
    authority.Issue("Tallomir").Sign(signedFile);
    // Between the scan and the signature test, the maker's signed file and its signature take the scanned one's
    // place: the opener still reads the scanned content.
    hooks_->When(L"buffer scan succeeded. path=" + target.wstring(), [&] {
        boost::filesystem::rename(signedFile.string() + ".sig", target.string() + ".sig");
        boost::filesystem::rename(signedFile, target);
    });
    EXPECT_EQ(Open(target), 0);
    EXPECT_TRUE(boost::filesystem::exists(target.string() + ".sig"));
    // The refusal keeps the detection for cleaning; the cleaning thread, which has only the path, may then find
    // the maker's file there and spare it, which lets nothing through.
    EXPECT_EQ(Logged(Logger::LevelDebug, L"File was pushed to pending_close. Path = " + target.wstring()), 1u);
}

TEST_F(OnAccessTest, AFileCutAfterItsSectionWasMadeIsJudgedOnItsViewAlone) {
    // A detection leaves its bytes in a buffer the next view may reuse.
    const auto infected = WriteSample("infected.txt", Infected(std::string(20000, 'x')));
    EXPECT_EQ(Open(infected), 0);
    const auto cut = WriteSample("cut.txt", std::string(40000, 'c'));
    hooks_->When(L"section created. path=" + cut.wstring(), [&] { boost::filesystem::resize_file(cut, 10); });
    EXPECT_EQ(Open(cut), 1);
    EXPECT_EQ(Logged(Logger::LevelDebug, L"buffer scan succeeded. path=" + cut.wstring() + L". object status=1"), 1u);
}

TEST_F(OnAccessTest, NewDefinitionsJudgeEveryFileAgain) {
    const std::string marker = "CORVANE-RELOAD-MARKER";
    const auto file = WriteSample("later.txt", "text with " + marker + " inside");
    EXPECT_EQ(Open(file), 1);
    EXPECT_EQ(Open(file), 1);
    EXPECT_EQ(Scans(file), 1u);

    std::string hex;
    for (const unsigned char c : marker) {
        const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    CorvaneTestSupport::WriteFile(folder_.Path() / "engine" / "definitions" / "loc2" / "later.ndb",
                                  "Corvane.Test.Later:0:*:" + hex + "\n");
    engine_->ReloadEngine(CorvaneCommon::DefinitionsLocationType::loc2);
    EXPECT_EQ(Open(file), 0);
    EXPECT_EQ(Scans(file), 2u);
}

TEST_F(OnAccessTest, ReasonsTheModuleDoesNotScanPassWithoutAScanner) {
    for (const std::uint32_t reason : {0u, 1u, 5u}) {
        GzScanRequest request{};
        request.ScanReason = reason;
        EXPECT_EQ(Director::GzCbkScanObject(&request, 0, 0, director_.get()), GZFLT_VERDICT_ALLOW) << reason;
    }
    EXPECT_EQ(Logged(Logger::LevelDebug, L"getting scanner."), 0u);
    // A worker beyond the pool has no scanner.
    GzScanRequest request{};
    request.ScanReason = GZFLT_REASON_CLOSE_WRITE;
    EXPECT_EQ(Director::GzCbkScanObject(&request, 0, 0, nullptr), GZFLT_VERDICT_ALLOW);
    EXPECT_EQ(Logged(Logger::LevelDebug, L"error. no self"), 1u);
}

// ---- Cleaning ---------------------------------------------------------------------------------------------------

class CleaningTest : public OnAccessTest {
  protected:
    void SetUp() override {
        OnAccessTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const auto signals = director_->Signals();
        const auto threat = [this](const std::string& name) {
            return [this, name](const boost::filesystem::path& file, const std::wstring& inner) {
                Heard(name + " " + file.string() + " [" + StringHelper::ToNarrow(inner) + "]");
            };
        };
        connections_.emplace_back(signals->ThreatQuarantined(threat("ThreatQuarantined")));
        connections_.emplace_back(signals->ThreatDisinfected(threat("ThreatDisinfected")));
        connections_.emplace_back(signals->ThreatDeleted(threat("ThreatDeleted")));
        connections_.emplace_back(
            signals->ScanFailed([this](CorvaneAntiMalwareEngine::ScanAction::Enum action,
                                       const boost::filesystem::path& file, const std::wstring& inner) {
                Heard("ScanFailed " + std::to_string(action) + " " + file.string() + " [" +
                      StringHelper::ToNarrow(inner) + "]");
            }));
        connections_.emplace_back(signals->DetectionNotCleaned([this](CorvaneAntiMalwareEngine::ScanAction::Enum action,
                                                                      const boost::filesystem::path& file,
                                                                      const std::wstring&, std::uint32_t owner) {
            Heard("DetectionNotCleaned " + std::to_string(action) + " " + file.string() + " of " +
                  std::to_string(owner));
        }));
        submitNamed_ = Bind<GzfltInjector_SubmitNamed_t>(injector_, "GzfltInjector_SubmitNamed");
    }
    // An open of the file at `path` by another program, which shows it as `shown`, a name of another mount namespace
    // when `otherNamespace`: 1 allowed, 0 refused, -1 no answer.
    int OpenNamed(const boost::filesystem::path& path, const boost::filesystem::path& shown, bool otherNamespace) {
        const std::uint64_t token = submitNamed_(GZFLT_INJECTOR_OPEN, path.c_str(), shown.c_str(),
                                                 otherNamespace ? 1 : 0, 1, "/usr/bin/cat", 0);
        EXPECT_NE(token, 0u);
        return wait_(token, 20000);
    }
    void Heard(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex_);
        heard_.push_back(what);
        changed_.notify_all();
    }
    Strings WaitForSignals(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return heard_.size() >= count; });
        return heard_;
    }
    // The real history module, loaded as the kernel loads it, handed to the running director.
    void UseHistory() {
        historyLibrary_ = boost::make_shared<DllHelper::Dll>(HISTORY_LIBRARY);
        history_ = DllHelper::CreateModule<CorvaneRealTimeProtectionHistory::IParameters,
                                           CorvaneRealTimeProtectionHistory::IDirector>(
            historyLibrary_,
            [this](CorvaneRealTimeProtectionHistory::IParameters& parameters) { parameters.Logger(logger_); });
        ASSERT_TRUE(history_);
        parameters_->RealTimeProtectionHistory(history_);
    }
    // The history's detections, oldest first, once it holds any (each is written right after its signal, on the
    // cleaning thread).
    std::vector<CorvaneRealTimeProtectionHistory::RTPInfectedObject> HistoryObjects() {
        CorvaneTestSupport::PollUntil([&] { return history_->TotalRecordsCount() != 0; }, std::chrono::seconds(5));
        // A record written twice would come right after the first; no event says none comes, so give it a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<CorvaneRealTimeProtectionHistory::Record> records;
        history_->QueryRecords(0, 100, records);
        std::vector<CorvaneRealTimeProtectionHistory::RTPInfectedObject> objects;
        for (auto record = records.rbegin(); record != records.rend(); ++record) {
            CorvaneRealTimeProtectionHistory::RTPInfectedObject object;
            EXPECT_EQ(record->Type, CorvaneRealTimeProtectionHistory::RecordType::RTPInfectedObject);
            EXPECT_TRUE(history_->QueryObject(static_cast<std::uint64_t>(record->ObjectId), object));
            objects.push_back(object);
        }
        return objects;
    }
    void TearDown() override {
        // The director goes before the history it writes to.
        director_.reset();
        parameters_->RealTimeProtectionHistory(nullptr);
        history_.reset();
        OnAccessTest::TearDown();
    }

    boost::shared_ptr<DllHelper::Dll> historyLibrary_;
    boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> history_;

    std::mutex mutex_;
    std::condition_variable changed_;
    Strings heard_;
    std::vector<boost::signals2::scoped_connection> connections_;
    GzfltInjector_SubmitNamed_t submitNamed_ = nullptr;
};

TEST_F(CleaningTest, AQuarantinedDetectionIsInTheStoreSignalledAndRecordedOnce) {
    UseHistory();
    director_->ScanAction(CorvaneAntiMalwareEngine::ScanAction::QuarMove);
    const auto infected = WriteSample("move-me.txt", Infected("x"));
    EXPECT_EQ(Open(infected), 0);
    EXPECT_EQ(WaitForSignals(1), Strings{"ThreatQuarantined " + infected.string() + " []"});
    EXPECT_FALSE(boost::filesystem::exists(infected));
    std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>> stored;
    quarantine_->QueryRecords(0, 100, stored);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->Path(), infected);
    EXPECT_EQ(stored[0]->ThreatName(), InfectedThreat);
    const auto objects = HistoryObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].ObjectPath, infected.wstring());
    EXPECT_EQ(objects[0].ObjectStatus, CorvaneAntiMalwareEngine::ObjectStatus::Moved);
    EXPECT_EQ(objects[0].ScanAction, CorvaneAntiMalwareEngine::ScanAction::QuarMove);
}

// A file's write and its open may both be judged, so one file can be queued twice, and three threads clean: a
// second detection of a path waits until the first's cleaning is done and then finds nothing left, so the file is
// quarantined once and no failure is recorded for a file that was taken away.
TEST_F(CleaningTest, TwoDetectionsOfOneFileAreCleanedOneAfterTheOtherAndNeitherIsRecordedFailed) {
    UseHistory();
    director_->ScanAction(CorvaneAntiMalwareEngine::ScanAction::QuarMove);
    const auto infected = WriteSample("twice.txt", Infected("first"));
    const std::wstring cleaning = L"reaching detected file. path=" + infected.wstring();
    bool overlapped = false;
    // Written by the thread that cleans the first detection, before the engine scans it: the file written anew and
    // opened queues a second detection of it, and the first waits a moment for a second thread to clean the same path.
    hooks_->When(L"cleaning object. path=" + infected.wstring(), [&] {
        CorvaneTestSupport::WriteFile(infected, Infected("second, longer"));
        EXPECT_EQ(Open(infected), 0);
        CorvaneTestSupport::PollUntil([&] { return Logged(Logger::LevelDebug, cleaning) >= 2; },
                                      std::chrono::seconds(1));
        overlapped = Logged(Logger::LevelDebug, cleaning) >= 2;
    });
    EXPECT_EQ(Open(infected), 0);
    WaitForSignals(1);
    // The second detection's cleaning, after the first's.
    CorvaneTestSupport::PollUntil([&] { return Logged(Logger::LevelDebug, cleaning) >= 2; }, std::chrono::seconds(5));
    // A third cleaning would be the fault; no event says none comes, so give it a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(overlapped) << "two threads cleaned the file at once";
    EXPECT_EQ(Logged(Logger::LevelDebug, cleaning), 2u);
    EXPECT_EQ(WaitForSignals(1), Strings{"ThreatQuarantined " + infected.string() + " []"});
    const auto objects = HistoryObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].ObjectStatus, CorvaneAntiMalwareEngine::ObjectStatus::Moved);
}

TEST_F(CleaningTest, ADetectionTheEngineCannotDisinfectIsRecordedOnceWithItsLastStatus) {
    UseHistory();
    const auto infected = WriteSample("recorded.txt", Infected("x"));
    EXPECT_EQ(Open(infected), 0);
    EXPECT_EQ(WaitForSignals(1), Strings{"ScanFailed 3 " + infected.string() + " []"});
    const auto objects = HistoryObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].ObjectPath, infected.wstring());
    EXPECT_EQ(objects[0].ObjectStatus, CorvaneAntiMalwareEngine::ObjectStatus::Infected);
    EXPECT_EQ(objects[0].ScanAction, CorvaneAntiMalwareEngine::ScanAction::Disinfect);
    EXPECT_TRUE(boost::filesystem::exists(infected));
}

// Each detection counts in the share of the history of its file's owner, as the scan found the file: a file of
// nobody's detected again (written anew, so it is scanned again) is one record of nobody's with both detections.
TEST_F(CleaningTest, ADetectionCountsInItsFilesOwnersShareOfTheHistory) {
    UseHistory();
    const auto infected = WriteSample("owned.txt", Infected("first"));
    ASSERT_EQ(::chown(infected.c_str(), 65534, 65534), 0);
    EXPECT_EQ(Open(infected), 0);
    EXPECT_EQ(WaitForSignals(1).size(), 1u);
    CorvaneTestSupport::WriteFile(infected, Infected("second, longer"));
    EXPECT_EQ(Open(infected), 0);
    EXPECT_EQ(WaitForSignals(2).size(), 2u);
    CorvaneTestSupport::PollUntil(
        [&] {
            const auto objects = HistoryObjects();
            return objects.size() == 1 && objects[0].Detections == 2;
        },
        std::chrono::seconds(5));
    const auto objects = HistoryObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].Detections, 2u);
    sqlitepp::session database((CorvaneCommon::DataFolder() / "History" / "RealTimeProtectionHistory.db").string(),
                               sqlitepp::open_flags::read_only);
    std::int64_t owner = 0;
    sqlitepp::statement statement(database);
    statement << "select owner from rtp_infected_objects", sqlitepp::into(owner);
    ASSERT_TRUE(statement.exec());
    EXPECT_EQ(owner, 65534);
}

TEST_F(CleaningTest, ADeletedDetectionIsGoneAndSignalled) {
    director_->ScanAction(CorvaneAntiMalwareEngine::ScanAction::Delete);
    const auto infected = WriteSample("delete-me.txt", Infected("x"));
    EXPECT_EQ(Open(infected), 0);
    EXPECT_EQ(WaitForSignals(1), Strings{"ThreatDeleted " + infected.string() + " []"});
    EXPECT_FALSE(boost::filesystem::exists(infected));
}

// Between a detection's queueing and its cleaning (the file reached again by its name, as the very file detected),
// the detected file's folder is swapped for a link to root's private folder holding a FIFO of the file's name, or the
// file for a FIFO: neither FIFO is opened (each writer stays blocked), the file moved away is left as it was, and no
// action is claimed for it: the detection is told as not cleaned. The file and its folder are nobody's, whose access
// the cleaning takes.
TEST_F(CleaningTest, ADetectionSwappedForAFifoBeforeItsCleaningHasNoFifoOpened) {
    director_->ScanAction(CorvaneAntiMalwareEngine::ScanAction::Delete);
    struct Swap {
        const char* name;
        bool folder;
    };
    for (const Swap& swap : {Swap{"folder", true}, Swap{"file", false}}) {
        const boost::filesystem::path base = folder_.Path() / "samples" / swap.name;
        const auto infected = WriteSample(std::string(swap.name) + "/d/x", Infected(swap.name));
        const boost::filesystem::path fifos = base / "closed";
        boost::filesystem::create_directories(fifos);
        ASSERT_EQ(::chmod(fifos.c_str(), 0700), 0);
        ASSERT_EQ(::mkfifo((fifos / "x").c_str(), 0666), 0);
        if (::geteuid() == 0) {
            for (const auto& path : {base / "d", infected}) ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
        const boost::filesystem::path moved = swap.folder ? base / "d.was" / "x" : base / "d" / "x.was";
        std::unique_ptr<CorvaneTestSupport::BlockedWriter> writer;
        hooks_->When(L"Pushing file to infected_objects_. Path = " + infected.wstring(), [&] {
            if (swap.folder) {
                boost::filesystem::rename(base / "d", base / "d.was");
                boost::filesystem::create_directory_symlink(fifos, base / "d");
                writer = std::make_unique<CorvaneTestSupport::BlockedWriter>(fifos / "x");
            } else {
                boost::filesystem::rename(infected, moved);
                ASSERT_EQ(::mkfifo(infected.c_str(), 0666), 0);
                writer = std::make_unique<CorvaneTestSupport::BlockedWriter>(infected);
            }
        });
        EXPECT_EQ(Open(infected), 0) << swap.name;
        // The cleaning looked at what the name leads to and found no longer the detected file there.
        EXPECT_TRUE(CorvaneTestSupport::PollUntil(
            [&] {
                return Logged(Logger::LevelWarning, L"Not cleaned: the name no longer leads to the detected file") ==
                       (swap.folder ? 1u : 2u);
            },
            std::chrono::seconds(20)))
            << swap.name;
        // A FIFO opened releases its writer at once; that it stays blocked can only be seen after a while.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(writer) << swap.name;
        EXPECT_FALSE(writer->Released()) << swap.name << ": a FIFO was opened";
        EXPECT_TRUE(boost::filesystem::exists(moved)) << swap.name;
        EXPECT_EQ(Logged(Logger::LevelDebug, L"tallomir digital signature is valid. path=" + infected.wstring()), 0u);
        writer.reset();
    }
    // No action is claimed for a file the cleaning did not reach: each detection is told to its owner as not
    // cleaned.
    const std::string owner = ::geteuid() == 0 ? "65534" : std::to_string(::geteuid());
    std::vector<std::string> told;
    for (const char* name : {"folder", "file"})
        told.push_back("DetectionNotCleaned 5 " + (folder_.Path() / "samples" / name / "d" / "x").string() + " of " +
                       owner);
    EXPECT_EQ(WaitForSignals(2), told);
    EXPECT_EQ(Logged(Logger::LevelDebug, L"cleaning object."), 0u) << "nothing reached the engine";
}

TEST_F(CleaningTest, ADetectionTheEngineCannotDisinfectIsReportedFailedAndStays) {
    const auto infected = WriteSample("stays.txt", Infected("x"));
    EXPECT_EQ(Open(infected), 0);
    EXPECT_EQ(WaitForSignals(1), Strings{"ScanFailed 3 " + infected.string() + " []"});
    EXPECT_TRUE(boost::filesystem::exists(infected));
    // Without a history module nothing is recorded and nothing fails.
    EXPECT_EQ(logger_->Count(Logger::LevelError, L""), 0u);
}

TEST_F(CleaningTest, AnInfectedBootSectorIsScannedOnlyWhileSwitchedOnAndReportedFailedAfterItsCleaning) {
    // A disk image whose first sector carries the test pattern, named as the device.
    const auto disk = WriteSample("disk.img", Infected("boot") + std::string(1024, '\0'));
    // The request carries at most 52 characters of a device name.
    if (disk.string().size() > 52) GTEST_SKIP() << "the test folder's path is too long for a device name";
    const auto submitBootSector = Bind<GzfltInjector_SubmitBootSector_t>(injector_, "GzfltInjector_SubmitBootSector");
    ASSERT_EQ(submitBootSector(disk.c_str()), 0);
    const std::wstring scanLine = L"scan boot sector. device name=" + disk.wstring();
    // Switched off, nothing is scanned, and nothing tells of a scan that did not happen: a moment for a wrong one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Logged(Logger::LevelDebug, scanLine), 0u);

    director_->ScanBootSectors(true);
    ASSERT_EQ(submitBootSector(disk.c_str()), 0);
    EXPECT_EQ(WaitForSignals(1), Strings{"ScanFailed 3 " + disk.string() + " []"});
    EXPECT_EQ(Logged(Logger::LevelDebug, scanLine), 1u);
    EXPECT_TRUE(boost::filesystem::exists(disk));
}

TEST_F(CleaningTest, ACleanMemberAfterAMemberTheEngineCouldNotDisinfectIsNoOutcomeOfIt) {
    director_->ScanArchivedFiles(true);
    CorvaneTestSupport::ZipWriter zip;
    zip.Add("bad.txt", Infected("bad"));
    zip.Add("good.txt", "nothing to see");
    const auto archive = WriteSample("mixed.zip", zip.Finish());
    EXPECT_EQ(Open(archive), 0);
    // The member and the archive itself, each reported failed; the clean member is nobody's outcome.
    WaitForSignals(2);
    // A third signal (the clean member named an outcome) would follow at once; no event says none comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(WaitForSignals(2),
              (Strings{"ScanFailed 3 " + archive.string() + " [bad.txt]", "ScanFailed 3 " + archive.string() + " []"}));
}

// The name an event's descriptor shows is the opener's, never a name to act on: nobody's own infected file shown under
// the name of root's private file (as a user's process binding its folder at that path in a mount namespace of its
// own makes the service see it), or under a name that leads to another file by the time it is cleaned, is never
// what the cleaning scans, moves or deletes. Neither root's file nor nobody's is touched; the detection is recorded
// as nobody's, not cleaned, and told to nobody. A name of another namespace that does lead to the detected file here
// is cleaned as any other, and its record says whose name it is.
TEST_F(CleaningTest, ANameTheOpenerShowsIsNeverActedOnUnlessItLeadsToTheDetectedFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of nobody's and root's need root";
    UseHistory();
    director_->ScanAction(CorvaneAntiMalwareEngine::ScanAction::QuarMove);
    const boost::filesystem::path samples = folder_.Path() / "samples";
    struct Case {
        const char* what;
        std::string name;
        bool otherNamespace;
        bool showsItself;
    };
    const Case cases[] = {
        {"another namespace's name of root's file", "elsewhere", true, false},
        {"a name that leads to root's file by now", "swapped", false, false},
        {"another namespace's name of the file itself", "itself", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto own = WriteSample("nobody/" + c.name + ".txt", Infected("nobody's " + c.name));
        const auto roots = WriteSample("closed/" + c.name + ".txt", Infected("root's " + c.name));
        for (const boost::filesystem::path& folder : {folder_.Path(), samples, own.parent_path()})
            ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(roots.parent_path().c_str(), 0700), 0);
        ASSERT_EQ(::chmod(roots.c_str(), 0600), 0);
        for (const boost::filesystem::path& mine : {own.parent_path(), own})
            ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
        const std::size_t heard = WaitForSignals(0).size();
        EXPECT_EQ(OpenNamed(own, c.showsItself ? own : roots, c.otherNamespace), 0);
        const Strings signals = WaitForSignals(heard + 1);
        ASSERT_EQ(signals.size(), heard + 1);
        EXPECT_EQ(CorvaneTestSupport::ReadFile(roots), Infected("root's " + c.name)) << "root's file is as it was";
        if (c.showsItself) {
            EXPECT_EQ(signals.back(), "ThreatQuarantined " + own.string() + " []");
            EXPECT_FALSE(boost::filesystem::exists(own));
        } else {
            EXPECT_EQ(signals.back(), "DetectionNotCleaned 7 " + roots.string() + " of 65534");
            EXPECT_EQ(CorvaneTestSupport::ReadFile(own), Infected("nobody's " + c.name)) << "nobody's file stays";
        }
    }
    std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>> stored;
    quarantine_->QueryRecords(0, 100, stored);
    ASSERT_EQ(stored.size(), 1u) << "only the file a name led to";
    EXPECT_EQ(stored[0]->Path(), samples / "nobody" / "itself.txt");

    CorvaneTestSupport::PollUntil([&] { return history_->TotalRecordsCount() == 3; }, std::chrono::seconds(5));
    const auto objects = HistoryObjects();
    ASSERT_EQ(objects.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(objects[i].OtherNamespace, cases[i].otherNamespace);
        EXPECT_EQ(objects[i].ObjectPath, (cases[i].showsItself ? samples / "nobody" : samples / "closed").wstring() +
                                             L"/" + StringHelper::ToWide(cases[i].name) + L".txt")
            << "the name the opener used";
        EXPECT_EQ(objects[i].NotCleanedReason, cases[i].showsItself
                                                   ? CorvaneRealTimeProtectionHistory::NotCleaned::No
                                                   : CorvaneRealTimeProtectionHistory::NotCleaned::Changed);
        EXPECT_EQ(objects[i].ObjectStatus, cases[i].showsItself ? CorvaneAntiMalwareEngine::ObjectStatus::Moved
                                                                : CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed);
    }
    std::vector<CorvaneRealTimeProtectionHistory::Record> records;
    history_->QueryRecords(0, 100, records);
    for (const auto& record : records) EXPECT_EQ(history_->DetectionOwner(record.ObjectId), 65534u) << "nobody's";
}

// What the engine changes of a detected file it changes with the file owner's access: nobody's infected file in a
// folder of root's that nobody may not write is not deleted (the action fails, the file stays), while root's file
// beside it is.
TEST_F(CleaningTest, TheEngineDeletesADetectionWithItsOwnersAccess) {
    if (::geteuid() != 0) GTEST_SKIP() << "a file of nobody's needs root";
    director_->ScanAction(CorvaneAntiMalwareEngine::ScanAction::Delete);
    const auto nobodys = WriteSample("roots-folder/nobodys.txt", Infected("nobody's"));
    const auto roots = WriteSample("roots-folder/roots.txt", Infected("root's"));
    for (const boost::filesystem::path& folder : {folder_.Path(), folder_.Path() / "samples", nobodys.parent_path()})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(nobodys.c_str(), 65534, 65534), 0);
    EXPECT_EQ(Open(nobodys), 0);
    EXPECT_EQ(WaitForSignals(1), Strings{"ScanFailed 5 " + nobodys.string() + " []"});
    EXPECT_TRUE(boost::filesystem::exists(nobodys)) << "nobody may not remove it";
    EXPECT_EQ(Open(roots), 0);
    EXPECT_EQ(WaitForSignals(2).back(), "ThreatDeleted " + roots.string() + " []");
    EXPECT_FALSE(boost::filesystem::exists(roots));
}

// Detections past their owner's share of the cleaning queue are not queued and their files stay refused; what the
// owner is told is one record that counts them, without a path, and one notice with the first one's name.
TEST_F(CleaningTest, DetectionsPastTheQueuesShareAreCountedInOneRecordAndToldToTheirOwner) {
    UseHistory();
    director_->CleaningQueueBoundsForTesting({1, 16ull << 20, 65536, 64ull << 20});
    // The three cleaning threads are held at their first detection each, so the queue fills; they go on however the
    // test ends.
    std::mutex holding;
    std::condition_variable releasing;
    bool released = false;
    std::atomic<int> held{0};
    const std::shared_ptr<void> release(nullptr, [&](void*) {
        std::lock_guard<std::mutex> lock(holding);
        released = true;
        releasing.notify_all();
    });
    for (int thread = 0; thread < 3; ++thread)
        hooks_->When(L"reaching detected file. path=", [&] {
            ++held;
            std::unique_lock<std::mutex> lock(holding);
            releasing.wait(lock, [&] { return released; });
        });
    std::vector<boost::filesystem::path> files;
    for (int i = 0; i < 8; ++i) files.push_back(WriteSample("flood/" + std::to_string(i) + ".txt", Infected("flood")));
    // One at a time: the queue takes one detection of the owner's, so each waits until a thread has taken it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Open(files[i]), 0);
        ASSERT_TRUE(CorvaneTestSupport::PollUntil([&] { return held == i + 1; }, std::chrono::seconds(60)))
            << held << " of the three cleaning threads held";
    }
    for (int i = 3; i < 8; ++i) EXPECT_EQ(Open(files[i]), 0) << "refused at every open, queued or not";
    // Each is queued (or not) by the file-close callback that follows its refusal.
    EXPECT_TRUE(CorvaneTestSupport::PollUntil(
        [&] { return Logged(Logger::LevelError, L"Couldn't queue infected object") == 4; }, std::chrono::seconds(30)));
    {
        std::lock_guard<std::mutex> lock(holding);
        released = true;
        releasing.notify_all();
    }

    const std::string owner = std::to_string(::geteuid());
    // Which of the five the queue took is the order their close callbacks ran in, which a loaded machine changes:
    // the notice names the first of the other four.
    const auto notices = [&] {
        Strings named;
        for (const std::string& signal : WaitForSignals(0))
            if (signal.rfind("DetectionNotCleaned 3 ", 0) == 0) named.push_back(signal);
        return named;
    };
    CorvaneTestSupport::PollUntil([&] { return !notices().empty(); }, std::chrono::seconds(10));
    CorvaneTestSupport::PollUntil([&] { return history_->TotalRecordsCount() == 5; }, std::chrono::seconds(10));
    const auto objects = HistoryObjects();
    ASSERT_EQ(objects.size(), 5u) << "the four cleaned, and the count of the refused";
    std::vector<boost::filesystem::path> refused;
    for (int i = 3; i < 8; ++i) {
        const bool cleaned = std::any_of(objects.begin(), objects.end(),
                                         [&](const auto& object) { return object.ObjectPath == files[i].wstring(); });
        if (cleaned) continue;
        refused.push_back(files[i]);
        EXPECT_TRUE(boost::filesystem::exists(files[i])) << "a refused file is left as it is";
    }
    ASSERT_EQ(refused.size(), 4u) << "one of the five queued and cleaned, the four others refused";
    const Strings named = notices();
    ASSERT_EQ(named.size(), 1u) << "one notice for the owner";
    EXPECT_TRUE(std::any_of(refused.begin(), refused.end(),
                            [&](const boost::filesystem::path& file) {
                                return named.front() == "DetectionNotCleaned 3 " + file.string() + " of " + owner;
                            }))
        << named.front() << ": the notice names a refused file";
    const auto counted = std::find_if(objects.begin(), objects.end(), [](const auto& object) {
        return object.NotCleanedReason == CorvaneRealTimeProtectionHistory::NotCleaned::QueueFull;
    });
    ASSERT_NE(counted, objects.end());
    EXPECT_EQ(counted->Detections, 4u);
    EXPECT_EQ(counted->ObjectPath, L"") << "it names none of them";
    EXPECT_EQ(counted->ThreatName, InfectedThreat);
}

}  // namespace
}  // namespace RealTimeProtectionTests
