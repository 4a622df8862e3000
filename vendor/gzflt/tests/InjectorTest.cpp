// The library's decisions, driven through the injector build as the real-time protection module drives the real
// one: loaded by path, bound by name, brought up in the module's order.

#include "GzfltInjector.h"
#include "VendorSdk/Minifilter.h"

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// What the module's callbacks saw, and what they answer.
struct Module {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<GzScanRequest> requests;
    std::vector<std::uint32_t> threadIds;
    std::vector<std::string> dosNames;
    std::vector<std::int32_t> closed;
    std::vector<std::u16string> timedOut;
    _GZFLT_FUNCTIONS* table = nullptr;
    std::atomic<bool> hold{false};        // the scan waits until released
    std::atomic<bool> markFailed{false};  // the scan fails: verdict 3, marked as failed
    std::atomic<int> running{0};
    std::function<int()> openInClose;  // the file-close callback opens a file through it, answer kept in closeOpens
    std::vector<int> closeOpens;

    static std::int32_t ScanObject(const GzScanRequest* request, std::uint32_t threadId, std::int32_t, void* context) {
        auto* self = static_cast<Module*>(context);
        ++self->running;
        std::string name;
        char16_t* buffer = nullptr;
        if (request->ScanReason != GZFLT_REASON_BOOT_SECTOR &&
            self->table->QueryDosName(request->FileReference, &buffer) == 0) {
            for (const char16_t* c = buffer; *c; ++c) name += static_cast<char>(*c);
            self->table->FreeBuffer(buffer);
        }
        {
            std::unique_lock<std::mutex> lock(self->lock);
            self->requests.push_back(*request);
            self->threadIds.push_back(threadId);
            self->dosNames.push_back(name);
            self->changed.notify_all();
            self->changed.wait(lock, [self] { return !self->hold; });
        }
        {
            std::lock_guard<std::mutex> guard(self->lock);
            --self->running;
            self->changed.notify_all();
        }
        if (self->markFailed) {
            self->table->SetOption(GZFLT_OPTION_SCAN_FAILED, static_cast<std::uint64_t>(request->ScanId));
            return GZFLT_VERDICT_ALLOW;
        }
        if (name.find("infected") != std::string::npos) return GZFLT_VERDICT_DENY;
        if (name.find("undecided") != std::string::npos) return GZFLT_VERDICT_NONE;
        return GZFLT_VERDICT_ALLOW;
    }
    static void ScanTimeout(const GzScanTimeoutInfo* info, void* context) {
        auto* self = static_cast<Module*>(context);
        const auto* name =
            reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(info) + info->FileNameOffset);
        std::lock_guard<std::mutex> guard(self->lock);
        self->timedOut.emplace_back(name, info->FileNameLength / 2 - 1);
        self->changed.notify_all();
    }
    static void FileClose(const GzFileCloseInfo* info, void* context) {
        auto* self = static_cast<Module*>(context);
        // As the module's test of the maker's signature opens the refused file by its path.
        if (self->openInClose) {
            const int answer = self->openInClose();
            std::lock_guard<std::mutex> guard(self->lock);
            self->closeOpens.push_back(answer);
        }
        std::lock_guard<std::mutex> guard(self->lock);
        self->closed.push_back(info->ScanId);
        self->changed.notify_all();
    }
    void Release() {
        std::lock_guard<std::mutex> guard(lock);
        hold = false;
        changed.notify_all();
    }
    std::size_t Scans() {
        std::lock_guard<std::mutex> guard(lock);
        return requests.size();
    }
    template <typename Condition>
    bool WaitFor(Condition condition) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), condition);
    }
};

template <typename T>
T Bind(void* library, const char* name) {
    return reinterpret_cast<T>(::dlsym(library, name));
}

class InjectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        library_ = ::dlopen(GZFLT_INJECTOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        init_ = Bind<GzfltModuleInit_t>(library_, "module_init");
        cleanup_ = Bind<GzfltModuleCleanup_t>(library_, "module_cleanup");
        submit_ = Bind<GzfltInjector_Submit_t>(library_, "GzfltInjector_Submit");
        wait_ = Bind<GzfltInjector_Wait_t>(library_, "GzfltInjector_Wait");
        boot_ = Bind<GzfltInjector_SubmitBootSector_t>(library_, "GzfltInjector_SubmitBootSector");
        fire_ = Bind<GzfltInjector_FireTimeout_t>(library_, "GzfltInjector_FireTimeout");
        readList_ = Bind<GzfltInjector_ReadList_t>(library_, "GzfltInjector_ReadList");
        failNext_ = Bind<GzfltInjector_FailNext_t>(library_, "GzfltInjector_FailNext");
        callCount_ = Bind<GzfltInjector_CallCount_t>(library_, "GzfltInjector_CallCount");
        count_ = Bind<GzfltInjector_Count_t>(library_, "GzfltInjector_Count");
        cacheSize_ = Bind<GzfltInjector_CacheSize_t>(library_, "GzfltInjector_CacheSize");
        clock_ = Bind<GzfltInjector_SetClockOffset_t>(library_, "GzfltInjector_SetClockOffset");
        unscanned_ = Bind<GzfltInjector_AllowedWithoutScan_t>(library_, "GzfltInjector_AllowedWithoutScan");
        addMount_ = Bind<GzfltInjector_AddMount_t>(library_, "GzfltInjector_AddMount");
        ASSERT_TRUE(init_ && cleanup_ && submit_ && wait_ && boot_ && fire_ && readList_ && failNext_ && callCount_ &&
                    count_ && cacheSize_ && clock_);
        ASSERT_NO_FATAL_FAILURE(Start());
    }
    void TearDown() override {
        module_.Release();
        if (cleanup_) cleanup_();
        if (library_) ::dlclose(library_);
    }

    // The module's start-up order.
    void Start() {
        ASSERT_EQ(init_(&table_), 0);
        module_.table = table_;
        ASSERT_EQ(table_->InitFeature(GZFLT_FEATURE_FILES), 0);
        ASSERT_EQ(table_->StartFeature(GZFLT_FEATURE_FILES), 0);
        ASSERT_EQ(table_->InitFeature(GZFLT_FEATURE_ASYNC), 0);
        ASSERT_EQ(table_->StartFeature(GZFLT_FEATURE_ASYNC), 0);
        ASSERT_EQ(table_->SetCallback(GZFLT_CALLBACK_FILE_CLOSE, reinterpret_cast<void*>(&Module::FileClose), &module_),
                  0);
        ASSERT_EQ(table_->InitFeature(GZFLT_FEATURE_SETOPT), 0);
        ASSERT_EQ(table_->StartFeature(GZFLT_FEATURE_SETOPT), 0);
        ASSERT_EQ(table_->GetOption(GZFLT_OPTION_NORMAL_THREADS, &normal_), 0);
        ASSERT_EQ(table_->GetOption(GZFLT_OPTION_LOW_THREADS, &low_), 0);
        ASSERT_EQ(
            table_->SetCallback(GZFLT_CALLBACK_SCAN_TIMEOUT, reinterpret_cast<void*>(&Module::ScanTimeout), &module_),
            0);
        ASSERT_EQ(
            table_->SetCallback(GZFLT_CALLBACK_SCAN_OBJECT, reinterpret_cast<void*>(&Module::ScanObject), &module_), 0);
        ASSERT_EQ(table_->SetOption(GZFLT_OPTION_START_REQUEST_THREADS, 1), 0);
        ASSERT_EQ(table_->SetOption(GZFLT_OPTION_START_WORKER_THREADS, 1), 0);
        ASSERT_EQ(table_->SetOption(GZFLT_OPTION_SCAN_FILES, 1), 0);
        // Files written by the test count as old enough to cache.
        clock_(10);
    }

    std::string File(const std::string& name, const std::string& content = "content") {
        const auto path = folder_.Path() / name;
        std::ofstream(path.string()) << content;
        return path.string();
    }
    // 1 allowed, 0 refused.
    int Open(const std::string& path, pid_t pid = 1, const std::string& program = "/usr/bin/cat",
             bool network = false) {
        const std::uint64_t token = submit_(GZFLT_INJECTOR_OPEN, path.c_str(), pid, program.c_str(), network ? 1 : 0);
        EXPECT_NE(token, 0u);
        return wait_(token, 10000);
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    Module module_;
    void* library_ = nullptr;
    _GZFLT_FUNCTIONS* table_ = nullptr;
    std::uint64_t normal_ = 0;
    std::uint64_t low_ = 0;
    GzfltModuleInit_t init_ = nullptr;
    GzfltModuleCleanup_t cleanup_ = nullptr;
    GzfltInjector_Submit_t submit_ = nullptr;
    GzfltInjector_Wait_t wait_ = nullptr;
    GzfltInjector_SubmitBootSector_t boot_ = nullptr;
    GzfltInjector_FireTimeout_t fire_ = nullptr;
    GzfltInjector_ReadList_t readList_ = nullptr;
    GzfltInjector_FailNext_t failNext_ = nullptr;
    GzfltInjector_CallCount_t callCount_ = nullptr;
    GzfltInjector_Count_t count_ = nullptr;
    GzfltInjector_CacheSize_t cacheSize_ = nullptr;
    GzfltInjector_SetClockOffset_t clock_ = nullptr;
    GzfltInjector_AllowedWithoutScan_t unscanned_ = nullptr;
    GzfltInjector_AddMount_t addMount_ = nullptr;
};

TEST_F(InjectorTest, TheTestMainWatchesNoMountOfTheMachine) {
    const char* mounts = std::getenv("CORVANE_ON_ACCESS_MOUNTS");
    ASSERT_NE(mounts, nullptr);
    EXPECT_STREQ(mounts, "");
}

TEST_F(InjectorTest, ThreadCountsOptionsAndASecondLoad) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    EXPECT_EQ(normal_, static_cast<std::uint64_t>(std::min(8L, std::max(2L, online))));
    EXPECT_EQ(low_, 2u);
    std::uint64_t value = 0;
    EXPECT_EQ(table_->GetOption(12345, &value), -EINVAL);
    EXPECT_EQ(table_->SetOption(12345, 1), -EINVAL);
    EXPECT_EQ(table_->InitFeature(7), -EINVAL);
    ASSERT_EQ(table_->SetOption(GZFLT_OPTION_MAX_FILE_SIZE, 4096), 0);
    ASSERT_EQ(table_->GetOption(GZFLT_OPTION_MAX_FILE_SIZE, &value), 0);
    EXPECT_EQ(value, 4096u);
    const char16_t folder[] = u"/opt/corvane/";
    ASSERT_EQ(table_->SetOptionData(GZFLT_OPTION_ADD_PROTECTED_FOLDER, folder, sizeof(folder)), 0);
    char buffer[256] = {};
    ASSERT_EQ(readList_(GZFLT_OPTION_ADD_PROTECTED_FOLDER, buffer, sizeof(buffer)), 1);
    EXPECT_STREQ(buffer, "/opt/corvane/");
    // Self-protection options are stored and answered, nothing more.
    EXPECT_EQ(table_->SetOption(GZFLT_OPTION_FILE_SELF_PROTECTION, 1), 0);
    EXPECT_EQ(table_->SetOption(GZFLT_OPTION_PROTECT_PROCESS_PID, 77), 0);

    // The module's repair loads the library a second time after a cleanup.
    module_.Release();
    cleanup_();
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Open(File("clean")), 1);
    EXPECT_EQ(module_.Scans(), 1u);
}

TEST_F(InjectorTest, VerdictsAreAppliedAndCached) {
    const std::string infected = File("infected.bin");
    const std::string clean = File("clean.txt");
    EXPECT_EQ(Open(infected), 0);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.closed.size() == 1; }))
        << "a refused open holds no handle that will close";
    {
        std::lock_guard<std::mutex> guard(module_.lock);
        const GzScanRequest& request = module_.requests.at(0);
        EXPECT_EQ(request.ScanReason, GZFLT_REASON_OPEN);
        EXPECT_EQ(module_.closed.at(0), request.ScanId);
        EXPECT_EQ(request.FileSize, 7);
        EXPECT_LT(module_.threadIds.at(0), normal_);
        EXPECT_EQ(module_.dosNames.at(0), infected);
    }
    EXPECT_EQ(Open(clean), 1);
    EXPECT_EQ(module_.Scans(), 2u);
    EXPECT_EQ(count_(GZFLT_INJECTOR_IGNORE_MARKS), 1u) << "a clean verdict goes into the kernel cache";
    // Unchanged files are answered from the cache, the infected one refused again without a new detection.
    EXPECT_EQ(Open(infected), 0);
    EXPECT_EQ(Open(clean), 1);
    EXPECT_EQ(module_.Scans(), 2u);
    EXPECT_EQ(count_(GZFLT_INJECTOR_SECOND_ANSWERS), 0u);

    // A change of an exclusion list clears the cache and the kernel's marks.
    const std::uint32_t flushes = count_(GZFLT_INJECTOR_FLUSHES);
    const char16_t extension[] = u"tmp";
    ASSERT_EQ(table_->SetOptionData(GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL, extension, sizeof(extension)), 0);
    EXPECT_EQ(cacheSize_(), 0u);
    EXPECT_GT(count_(GZFLT_INJECTOR_FLUSHES), flushes);
    EXPECT_EQ(Open(clean), 1);
    EXPECT_EQ(module_.Scans(), 3u);

    // The invalidate-cache entry drops one file.
    ASSERT_EQ(cacheSize_(), 1u);
    const std::u16string path(clean.begin(), clean.end());
    EXPECT_EQ(table_->InvalidateCache(path.c_str()), 0);
    EXPECT_EQ(cacheSize_(), 0u);
    EXPECT_LT(table_->InvalidateCache(u"/no/such/file"), 0);
}

TEST_F(InjectorTest, FailedScansNoVerdictAndFreshFilesAreNotCached) {
    const std::string file = File("file");
    module_.markFailed = true;
    EXPECT_EQ(Open(file), 1);
    EXPECT_EQ(Open(file), 1);
    EXPECT_EQ(module_.Scans(), 2u) << "a failed scan is never cached";
    module_.markFailed = false;
    const std::string undecided = File("undecided");
    EXPECT_EQ(Open(undecided), 1) << "no verdict refuses nothing";
    EXPECT_EQ(Open(undecided), 1);
    EXPECT_EQ(module_.Scans(), 4u);
    // A file changed within two seconds of its scan.
    clock_(0);
    const std::string fresh = File("fresh");
    EXPECT_EQ(Open(fresh), 1);
    EXPECT_EQ(Open(fresh), 1);
    EXPECT_EQ(module_.Scans(), 6u);
    EXPECT_EQ(cacheSize_(), 0u);
}

TEST_F(InjectorTest, OpensLetThroughWithoutAScan) {
    ASSERT_EQ(table_->SetOption(GZFLT_OPTION_MAX_FILE_SIZE, 10), 0);
    const char16_t programs[] = u"/usr/bin/backup\0/opt/trusted";
    ASSERT_EQ(table_->SetOptionData(GZFLT_OPTION_EXCLUDE_PROGRAMS, programs, sizeof(programs)), 0);
    const char16_t extension[] = u".LOG";
    ASSERT_EQ(table_->SetOptionData(GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL, extension, sizeof(extension)), 0);
    const char16_t networkExtension[] = u"iso";
    ASSERT_EQ(table_->SetOptionData(GZFLT_OPTION_ADD_EXCLUDE_EXT_NET, networkExtension, sizeof(networkExtension)), 0);
    const std::string excludedFolder = (folder_.Path() / "excluded").string();
    ::mkdir(excludedFolder.c_str(), 0700);
    const std::u16string excluded(excludedFolder.begin(), excludedFolder.end());
    ASSERT_EQ(table_->SetOptionData(GZFLT_OPTION_ADD_EXCLUDE_PATH, excluded.c_str(),
                                    static_cast<std::uint32_t>((excluded.size() + 1) * 2)),
              0);
    const struct {
        const char* what;
        std::string path;
        pid_t pid;
        std::string program;
        bool network;
    } cases[] = {
        {"the service's own open", File("infected-own"), ::getpid(), "/usr/bin/cat", false},
        {"a folder", folder_.Path().string(), 1, "/usr/bin/cat", false},
        {"an empty file (no content to judge: a new file's first open)", File("infected-empty", ""), 1, "/usr/bin/cat",
         false},
        {"larger than the limit", File("infected-large", std::string(11, 'x')), 1, "/usr/bin/cat", false},
        {"an excluded program", File("infected-backup"), 1, "/usr/bin/backup", false},
        {"an excluded extension", File("infected.Log"), 1, "/usr/bin/cat", false},
        {"an excluded network extension", File("infected.iso"), 1, "/usr/bin/cat", true},
        {"an excluded path", File("excluded/infected"), 1, "/usr/bin/cat", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Open(c.path, c.pid, c.program, c.network), 1) << c.what;
    EXPECT_EQ(module_.Scans(), 0u);
    EXPECT_EQ(Open(File("infected.iso")), 0) << "a local file: the network list does not apply";
    EXPECT_EQ(Open(File("infected-10", std::string(10, 'x'))), 0) << "at the limit it is scanned";
}

TEST_F(InjectorTest, AnOverdueVerdictIsAllowedOnceAndReported) {
    module_.hold = true;
    const std::string file = File("infected-slow");
    const std::uint64_t token = submit_(GZFLT_INJECTOR_OPEN, file.c_str(), 1, "/usr/bin/cat", 0);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == 1; }));
    EXPECT_EQ(wait_(token, 100), -1) << "the opener waits for the verdict";
    fire_();
    EXPECT_EQ(wait_(token, 10000), 1);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.timedOut.size() == 1; }));
    {
        std::lock_guard<std::mutex> guard(module_.lock);
        const std::u16string name = module_.timedOut.at(0);
        const std::string narrow(name.begin(), name.end());
        EXPECT_EQ(narrow.rfind("/dev/block/", 0), 0u) << narrow;
        EXPECT_NE(narrow.find(file), std::string::npos) << narrow;
    }
    module_.Release();
    // The late "infected" reaches no one (no second answer), yet the refusal still ends with its file-close call,
    // after the time-out report: the module keeps a detection until then and cleans it.
    ASSERT_TRUE(module_.WaitFor([&] { return module_.closed.size() == 1; }));
    // A second answer would be counted right after the close; no event says none comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(count_(GZFLT_INJECTOR_SECOND_ANSWERS), 0u);
    std::lock_guard<std::mutex> guard(module_.lock);
    EXPECT_EQ(module_.closed.size(), 1u);
    EXPECT_EQ(module_.closed[0], module_.requests[0].ScanId);
}

TEST_F(InjectorTest, RemovingTheScanCallbackWaitsForItsRunningCalls) {
    module_.hold = true;
    const std::uint64_t token = submit_(GZFLT_INJECTOR_OPEN, File("held").c_str(), 1, "/usr/bin/cat", 0);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == 1; }));
    auto removed = std::async(std::launch::async, [&] {
        return table_->RemoveCallback(GZFLT_CALLBACK_SCAN_OBJECT, reinterpret_cast<void*>(&Module::ScanObject));
    });
    EXPECT_EQ(removed.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    module_.Release();
    EXPECT_EQ(removed.get(), 0);
    EXPECT_EQ(module_.running, 0);
    EXPECT_EQ(wait_(token, 10000), 1);
    // No call starts after it: opens get no verdict and go through.
    EXPECT_EQ(Open(File("infected-after")), 1);
    EXPECT_EQ(module_.Scans(), 1u);
}

TEST_F(InjectorTest, CloseWriteAndBootSectorRequestsGoToLowPriorityWorkers) {
    const std::string file = File("written");
    ASSERT_EQ(Open(file), 1);
    ASSERT_EQ(cacheSize_(), 1u);
    ASSERT_NE(submit_(GZFLT_INJECTOR_CLOSE_WRITE, file.c_str(), 1, "/usr/bin/cat", 0), 0u);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == 2; }));
    EXPECT_EQ(cacheSize_(), 0u) << "a written file's verdict goes";
    EXPECT_GE(count_(GZFLT_INJECTOR_IGNORE_MARKS_REMOVED), 1u);
    ASSERT_EQ(boot_("/dev/block/8:0"), 0);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == 3; }));
    std::lock_guard<std::mutex> guard(module_.lock);
    EXPECT_EQ(module_.requests[1].ScanReason, GZFLT_REASON_CLOSE_WRITE);
    EXPECT_EQ(module_.dosNames[1], file);
    EXPECT_EQ(module_.requests[2].ScanReason, GZFLT_REASON_BOOT_SECTOR);
    const std::u16string device(module_.requests[2].DeviceName);
    EXPECT_EQ(device, u"/dev/block/8:0");
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_GE(module_.threadIds[i], normal_);
        EXPECT_LT(module_.threadIds[i], normal_ + low_);
    }
}

TEST_F(InjectorTest, ANewlyMountedDiskGetsItsBootSectorJudgedWhileFilesAreWatched) {
    addMount_("/dev/sdz1");
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == 1; }));
    {
        std::lock_guard<std::mutex> guard(module_.lock);
        EXPECT_EQ(module_.requests[0].ScanReason, GZFLT_REASON_BOOT_SECTOR);
        EXPECT_EQ(std::u16string(module_.requests[0].DeviceName), u"/dev/sdz1");
    }
    // Switched off, nothing is watched and no new mount is looked at.
    ASSERT_EQ(table_->SetOption(GZFLT_OPTION_SCAN_FILES, 0), 0);
    EXPECT_EQ(count_(GZFLT_INJECTOR_MARKS_REMOVED), 1u);
    addMount_("/dev/sdz2");
    // The mount table is looked at every second while watching: a second and a half covers a look that must not be.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(module_.Scans(), 1u);
}

TEST_F(InjectorTest, EveryListedOptionAndChangeClearsTheCache) {
    const std::string file = File("cached");
    const char16_t text[] = u"x";
    const struct {
        const char* what;
        std::function<std::int32_t()> change;
    } cases[] = {
        {"option 4", [&] { return table_->SetOption(GZFLT_OPTION_CLEAR_SCAN_CACHE, 1); }},
        {"option 34", [&] { return table_->SetOption(GZFLT_OPTION_CLEAR_NETWORK_SCAN_CACHE, 1); }},
        {"option 70", [&] { return table_->SetOption(GZFLT_OPTION_MAX_FILE_SIZE, 1000); }},
        {"option 14", [&] { return table_->SetOption(GZFLT_OPTION_SCAN_FILES, 1); }},
        {"an extension added", [&] { return table_->SetOptionData(GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL, text, 4); }},
        {"an extension removed", [&] { return table_->SetOptionData(GZFLT_OPTION_REMOVE_EXCLUDE_EXT_LOCAL, text, 4); }},
        {"a network extension", [&] { return table_->SetOptionData(GZFLT_OPTION_ADD_EXCLUDE_EXT_NET, text, 4); }},
        {"a path added", [&] { return table_->SetOptionData(GZFLT_OPTION_ADD_EXCLUDE_PATH, u"/x", 6); }},
        {"a path removed", [&] { return table_->SetOptionData(GZFLT_OPTION_REMOVE_EXCLUDE_PATH, u"/x", 6); }},
        {"the path list cleared", [&] { return table_->SetOption(GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_PATH_LIST, 1); }},
        {"the programs", [&] { return table_->SetOptionData(GZFLT_OPTION_EXCLUDE_PROGRAMS, u"/bin/x", 14); }},
    };
    std::size_t scans = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(Open(file), 1);
        ASSERT_EQ(cacheSize_(), 1u) << c.what;
        ASSERT_EQ(c.change(), 0) << c.what;
        EXPECT_EQ(cacheSize_(), 0u) << c.what;
        scans = module_.Scans();
    }
    // Option 4 with 0 (protection switched off) keeps it.
    ASSERT_EQ(Open(file), 1);
    ASSERT_EQ(table_->SetOption(GZFLT_OPTION_CLEAR_SCAN_CACHE, 0), 0);
    EXPECT_EQ(cacheSize_(), 1u);
    EXPECT_EQ(scans, std::size(cases));
}

TEST_F(InjectorTest, CloseWriteRequestsCoalescePerFileAndAFullQueueDropsThem) {
    module_.hold = true;
    // Both low-priority workers held in a scan.
    submit_(GZFLT_INJECTOR_CLOSE_WRITE, File("a").c_str(), 1, "/usr/bin/cat", 0);
    submit_(GZFLT_INJECTOR_CLOSE_WRITE, File("b").c_str(), 1, "/usr/bin/cat", 0);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == 2; }));
    const std::string again = File("again");
    submit_(GZFLT_INJECTOR_CLOSE_WRITE, again.c_str(), 1, "/usr/bin/cat", 0);
    submit_(GZFLT_INJECTOR_CLOSE_WRITE, again.c_str(), 1, "/usr/bin/cat", 0);
    for (int i = 0; i < 1030; ++i)
        submit_(GZFLT_INJECTOR_CLOSE_WRITE, File("many" + std::to_string(i)).c_str(), 1, "/usr/bin/cat", 0);
    // Every submitted event read, and the last one handled, before the held scans end.
    CorvaneTestSupport::PollUntil([&] { return count_(GZFLT_INJECTOR_CLOSE_WRITES_READ) >= 2 + 2 + 1030; },
                                  std::chrono::seconds(10));
    ASSERT_EQ(count_(GZFLT_INJECTOR_CLOSE_WRITES_READ), 2u + 2u + 1030u);
    // The last event's handling (queued or dropped) follows its read and is counted nowhere the test can wait on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    module_.Release();
    // 2 held, "again" once, then the queue's 1,024 places: 1,023 of the rest.
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == 2 + 1024; }));
    // A scan past the queue's places would be the fault; no event says none comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(module_.Scans(), 2u + 1024u);
    std::lock_guard<std::mutex> guard(module_.lock);
    EXPECT_EQ(std::count(module_.dosNames.begin(), module_.dosNames.end(), again), 1);
}

TEST_F(InjectorTest, AfterCleanupNoCallbackRuns) {
    module_.hold = true;
    const std::uint64_t token = submit_(GZFLT_INJECTOR_OPEN, File("infected-late").c_str(), 1, "/usr/bin/cat", 0);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == 1; }));
    auto cleaned = std::async(std::launch::async, [&] { cleanup_(); });
    // The call in progress finishes first.
    EXPECT_EQ(cleaned.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    module_.Release();
    cleaned.get();
    const std::size_t calls = module_.Scans() + module_.closed.size() + module_.timedOut.size();
    EXPECT_EQ(submit_(GZFLT_INJECTOR_OPEN, File("after").c_str(), 1, "/usr/bin/cat", 0), 0u) << "nothing to submit to";
    // A call after the cleanup would be the fault; no event says none comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(module_.Scans() + module_.closed.size() + module_.timedOut.size(), calls);
    EXPECT_EQ(module_.running, 0);
    (void)token;
}

TEST_F(InjectorTest, SectionsAndInjectedFailures) {
    module_.hold = true;
    submit_(GZFLT_INJECTOR_OPEN, File("sectioned", "0123456789").c_str(), 1, "/usr/bin/cat", 0);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == 1; }));
    GzScanRequest request;
    {
        std::lock_guard<std::mutex> guard(module_.lock);
        request = module_.requests[0];
    }
    GzSectionInfo section{};
    ASSERT_EQ(table_->CreateSection(&request, &section), 0);
    EXPECT_EQ(section.Length, 10u);
    char bytes[10];
    EXPECT_EQ(::pread(static_cast<int>(section.SectionHandle), bytes, sizeof(bytes), 0), 10);
    ::close(static_cast<int>(section.SectionHandle));
    module_.Release();

    const std::uint32_t before = callCount_(8);
    failNext_(8, -EIO);
    EXPECT_EQ(table_->SetOption(GZFLT_OPTION_MAX_FILE_SIZE, 5), -EIO);
    std::uint64_t value = 1;
    ASSERT_EQ(table_->GetOption(GZFLT_OPTION_MAX_FILE_SIZE, &value), 0);
    EXPECT_EQ(value, 0u) << "a failed call changes nothing";
    EXPECT_EQ(table_->SetOption(GZFLT_OPTION_MAX_FILE_SIZE, 5), 0);
    EXPECT_EQ(callCount_(8), before + 2);
}

TEST_F(InjectorTest, WithEveryWorkerInAModuleCallTheServicesOwnOpensStillGoThrough) {
    module_.hold = true;
    std::vector<std::uint64_t> held;
    for (std::uint64_t i = 0; i < normal_; ++i)
        held.push_back(submit_(GZFLT_INJECTOR_OPEN, File("held" + std::to_string(i)).c_str(), 1, "/usr/bin/cat", 0));
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == normal_; }));
    // What a module call opens (a signature file, the engine's temporary files) is the service's own open.
    EXPECT_EQ(wait_(submit_(GZFLT_INJECTOR_OPEN, File("own").c_str(), ::getpid(), "/usr/bin/cat", 0), 5000), 1);
    // Another process's open waits in the hand-over queue for the next free worker.
    const std::uint64_t other = submit_(GZFLT_INJECTOR_OPEN, File("other").c_str(), 1, "/usr/bin/cat", 0);
    EXPECT_EQ(wait_(other, 200), -1);
    module_.Release();
    EXPECT_EQ(wait_(other, 10000), 1);
    for (std::uint64_t token : held) EXPECT_EQ(wait_(token, 10000), 1);
    EXPECT_EQ(unscanned_(), 0u);
}

TEST_F(InjectorTest, WhileTheWorkerReadingTheGroupHangsBeforeAScanTheSpareReaderReadsIt) {
    const auto hold = Bind<GzfltInjector_HoldProgramLookups_t>(library_, "GzfltInjector_HoldProgramLookups");
    ASSERT_NE(hold, nullptr);
    // With a program excluded, the tests before a scan look up the opener's program: held, as a stuck file
    // system would hold them.
    const char16_t programs[] = u"/usr/bin/backup";
    ASSERT_EQ(table_->SetOptionData(GZFLT_OPTION_EXCLUDE_PROGRAMS, programs, sizeof(programs)), 0);
    hold(1);
    const std::uint64_t stuck = submit_(GZFLT_INJECTOR_OPEN, File("stuck").c_str(), 1, "/usr/bin/cat", 0);
    EXPECT_EQ(wait_(submit_(GZFLT_INJECTOR_OPEN, File("own").c_str(), ::getpid(), "/usr/bin/cat", 0), 3000), 1);
    EXPECT_EQ(wait_(stuck, 0), -1);
    hold(0);
    EXPECT_EQ(wait_(stuck, 10000), 1);
    EXPECT_EQ(module_.Scans(), 1u);
}

TEST_F(InjectorTest, OneOpenersFilesInTurnAreJudgedByTheWorkerThatAnsweredTheOneBefore) {
    const auto linger = Bind<GzfltInjector_SetLinger_t>(library_, "GzfltInjector_SetLinger");
    ASSERT_NE(linger, nullptr);
    // Long enough that this test's next open always comes while the worker still reads on.
    linger(10 * 1000 * 1000);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(Open(File("turn" + std::to_string(i))), 1);
    std::vector<std::uint32_t> ids;
    {
        std::lock_guard<std::mutex> guard(module_.lock);
        ids = module_.threadIds;
    }
    ASSERT_EQ(ids.size(), 20u);
    std::string order;
    for (const std::uint32_t id : ids) order += std::to_string(id) + " ";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ids[0]), 20) << "the files went round the workers: " << order;

    // The worker that reads on takes the next file and, scanning it, leaves the group to the others: a second
    // opener is judged meanwhile.
    module_.hold = true;
    const std::uint64_t held = submit_(GZFLT_INJECTOR_OPEN, File("held").c_str(), 1, "/usr/bin/cat", 0);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == 21; }));
    const std::uint64_t meanwhile = submit_(GZFLT_INJECTOR_OPEN, File("meanwhile").c_str(), 2, "/usr/bin/cat", 0);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == 22; }));
    {
        std::lock_guard<std::mutex> guard(module_.lock);
        EXPECT_EQ(module_.threadIds[20], ids[0]);
        EXPECT_NE(module_.threadIds[21], ids[0]);
    }
    module_.Release();
    EXPECT_EQ(wait_(meanwhile, 10000), 1);
    module_.Release();
    EXPECT_EQ(wait_(held, 10000), 1);
}

TEST_F(InjectorTest, TheFileCloseCallbackOfARefusedOpenCanOpenWatchedFiles) {
    const auto linger = Bind<GzfltInjector_SetLinger_t>(library_, "GzfltInjector_SetLinger");
    ASSERT_NE(linger, nullptr);
    linger(10 * 1000 * 1000);
    const std::string signed_ = File("signed");
    module_.openInClose = [&] {
        return wait_(submit_(GZFLT_INJECTOR_OPEN, signed_.c_str(), ::getpid(), "/usr/bin/cat", 0), 5000);
    };
    EXPECT_EQ(Open(File("infected.exe")), 0);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.closed.size() == 1; }));
    std::lock_guard<std::mutex> guard(module_.lock);
    EXPECT_EQ(module_.closeOpens, std::vector<int>{1});
}

// The time-out is read when the library is loaded: this test loads it again with a short one.
TEST_F(InjectorTest, WhenEveryWorkerHangsLongerThanTheTimeoutOpensGoThroughUnscanned) {
    module_.Release();
    cleanup_();
    setenv("CORVANE_ON_ACCESS_TIMEOUT_MS", "300", 1);
    Start();
    unsetenv("CORVANE_ON_ACCESS_TIMEOUT_MS");
    module_.hold = true;
    std::vector<std::uint64_t> held;
    for (std::uint64_t i = 0; i < normal_; ++i)
        held.push_back(submit_(GZFLT_INJECTOR_OPEN, File("hung" + std::to_string(i)).c_str(), 1, "/usr/bin/cat", 0));
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == normal_; }));
    // The watchdog lets the hung ones through after the time-out.
    for (std::uint64_t token : held) EXPECT_EQ(wait_(token, 10000), 1);
    // The workers went busy a moment after their events were read: past the time-out for them too.
    // The workers' busy moments start after their events were read, and the module tells no such moment: a pace.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(Open(File("infected-meanwhile")), 1);
    EXPECT_GE(unscanned_(), 1u);
    EXPECT_EQ(module_.Scans(), normal_);
    EXPECT_EQ(count_(GZFLT_INJECTOR_SECOND_ANSWERS), 0u);
}

// ---- A full hand-over queue ----------------------------------------------------------------------------------

class FullQueueTest : public InjectorTest {
  protected:
    void SetUp() override {
        InjectorTest::SetUp();
        waiting_ = Bind<GzfltInjector_Waiting_t>(library_, "GzfltInjector_Waiting");
        atTimeOut_ = Bind<GzfltInjector_AllowedAtTimeOut_t>(library_, "GzfltInjector_AllowedAtTimeOut");
        failedScans_ = Bind<GzfltInjector_FailedScans_t>(library_, "GzfltInjector_FailedScans");
        ASSERT_TRUE(waiting_ && atTimeOut_ && failedScans_);
    }
    // Every normal worker held inside a module call.
    void HoldEveryWorker() {
        module_.hold = true;
        for (std::uint64_t i = 0; i < normal_; ++i)
            held_.push_back(
                submit_(GZFLT_INJECTOR_OPEN, File("held" + std::to_string(i)).c_str(), 1, "/usr/bin/cat", 0));
        ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == normal_; }));
    }
    std::vector<std::uint64_t> Submit(const std::string& prefix, std::size_t count) {
        std::vector<std::uint64_t> tokens;
        for (std::size_t i = 0; i < count; ++i)
            tokens.push_back(
                submit_(GZFLT_INJECTOR_OPEN, File(prefix + std::to_string(i)).c_str(), 2, "/usr/bin/cat", 0));
        return tokens;
    }
    // The service's own open, answered within the bound given.
    bool OwnOpenWithin(int milliseconds) {
        return wait_(submit_(GZFLT_INJECTOR_OPEN, File("own").c_str(), ::getpid(), "/usr/bin/cat", 0), milliseconds) ==
               1;
    }

    std::vector<std::uint64_t> held_;
    GzfltInjector_Waiting_t waiting_ = nullptr;
    GzfltInjector_AllowedAtTimeOut_t atTimeOut_ = nullptr;
    GzfltInjector_FailedScans_t failedScans_ = nullptr;
};

// The time-out is read when the library is loaded: this test loads it again with a short one.
TEST_F(FullQueueTest, BeyondFourEventsPerWorkerOpensReturnAtTheirTimeOutAndTheServicesOwnAtOnce) {
    module_.Release();
    cleanup_();
    setenv("CORVANE_ON_ACCESS_TIMEOUT_MS", "300", 1);
    Start();
    unsetenv("CORVANE_ON_ACCESS_TIMEOUT_MS");
    ASSERT_NO_FATAL_FAILURE(HoldEveryWorker());
    // Far more than the queue's four per worker, in one burst.
    const std::vector<std::uint64_t> queued = Submit("queued", 8 * normal_ + 16);
    // The queue is full, yet the group is still read: the service's own opens go through inside the time-out
    // (300 ms), again and again.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(OwnOpenWithin(250)) << "own open " << i;
    // Every open returns while the module's calls still hold every worker.
    for (const std::uint64_t token : queued) EXPECT_EQ(wait_(token, 10000), 1);
    for (const std::uint64_t token : held_) EXPECT_EQ(wait_(token, 10000), 1);
    EXPECT_EQ(module_.running.load(), static_cast<int>(normal_));
    EXPECT_GE(atTimeOut_(), normal_ + 1);
    // Answered events left the queue: nothing is held for them but the calls in progress.
    CorvaneTestSupport::PollUntil([&] { return waiting_() <= normal_; }, std::chrono::seconds(2));
    EXPECT_EQ(waiting_(), normal_);
    module_.Release();
    ASSERT_TRUE(module_.WaitFor([&] { return module_.running == 0; }));
    CorvaneTestSupport::PollUntil([&] { return waiting_() == 0; }, std::chrono::seconds(2));
    EXPECT_EQ(waiting_(), 0u) << "an open is left waiting";
    // No worker scanned an event that had its answer; the next open is judged as usual.
    EXPECT_EQ(module_.Scans(), normal_);
    EXPECT_EQ(Open(File("infected-after")), 0);
    EXPECT_EQ(module_.Scans(), normal_ + 1);
    EXPECT_EQ(count_(GZFLT_INJECTOR_SECOND_ANSWERS), 0u);
}

TEST_F(FullQueueTest, PastTheWaitingBoundOpensGoThroughAtOnceAndCountedAndTheRestAreJudgedLater) {
    ASSERT_NO_FATAL_FAILURE(HoldEveryWorker());
    // The default time-out is long: the first 1,024 wait for a worker, the rest are let through at once.
    const std::vector<std::uint64_t> waiting = Submit("waiting", 1024);
    const std::vector<std::uint64_t> beyond = Submit("beyond", 20);
    for (const std::uint64_t token : beyond) EXPECT_EQ(wait_(token, 5000), 1);
    EXPECT_EQ(unscanned_(), 20u);
    EXPECT_EQ(wait_(waiting.front(), 0), -1);
    EXPECT_EQ(wait_(waiting.back(), 0), -1);
    // Well inside the time-out (15 s): never held for a worker.
    EXPECT_TRUE(OwnOpenWithin(5000));
    module_.Release();
    for (const std::uint64_t token : waiting) EXPECT_EQ(wait_(token, 10000), 1);
    EXPECT_EQ(module_.Scans(), normal_ + 1024);
    EXPECT_EQ(atTimeOut_(), 0u);
    CorvaneTestSupport::PollUntil([&] { return waiting_() == 0; }, std::chrono::seconds(2));
    EXPECT_EQ(waiting_(), 0u);
}

TEST_F(FullQueueTest, FailedScansLeaveNoMarkOnAnyRoad) {
    module_.markFailed = true;
    // Close-write scans: nothing of theirs is cached, so nothing ever takes their marks back but the road itself.
    constexpr std::size_t Files = 100;
    constexpr std::size_t Rounds = 100;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < Files; ++i) files.push_back(File("written" + std::to_string(i)));
    for (std::size_t round = 0; round < Rounds; ++round) {
        for (const std::string& file : files)
            ASSERT_NE(submit_(GZFLT_INJECTOR_CLOSE_WRITE, file.c_str(), 1, "/usr/bin/cat", 0), 0u);
        ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == (round + 1) * Files; }))
            << "round " << round;
    }
    ASSERT_TRUE(module_.WaitFor([&] { return module_.running == 0; }));
    // The last scan's mark is set after its call returns to the module's code: taken back right after.
    CorvaneTestSupport::PollUntil([&] { return failedScans_() == 0; }, std::chrono::seconds(1));
    EXPECT_EQ(failedScans_(), 0u);
    // The opens' and the boot sector's.
    EXPECT_EQ(Open(File("opened")), 1);
    ASSERT_EQ(boot_("/dev/block/8:0"), 0);
    ASSERT_TRUE(module_.WaitFor([&] { return module_.requests.size() == Files * Rounds + 2; }));
    CorvaneTestSupport::PollUntil([&] { return failedScans_() == 0; }, std::chrono::seconds(1));
    EXPECT_EQ(failedScans_(), 0u);
    // A module that marks ids of no scan in progress grows the set only up to its bound.
    for (std::uint64_t id = 1000000; id < 1010000; ++id) table_->SetOption(GZFLT_OPTION_SCAN_FAILED, id);
    EXPECT_LE(failedScans_(), 4096u);
}

}  // namespace
