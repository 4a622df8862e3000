// Scans through the module over the real rootkit library, with a file and this process taken out of the ordinary
// views as a rootkit would take them out.

#include "CorvaneAntiRootkitEngine/IParameters.h"
#include "DllHelper/Dll.h"
#include "RootkitTestSupport.h"
#include "VendorSdk/RootkitScanner.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <set>

namespace RootkitTests {

namespace {

using CorvaneAntiRootkitEngine::IDirector;
using CorvaneAntiRootkitEngine::IScanner;

std::wstring OwnImage() {
    char image[4096];
    const ssize_t length = ::readlink("/proc/self/exe", image, sizeof(image));
    return length > 0 ? Wide(std::string(image, static_cast<std::size_t>(length))) : std::wstring();
}

// The library's test hook: hides one folder entry and one process from the ordinary views, and holds the scan at
// its first look at the process listing while the gate is closed.
class Hider {
  public:
    Hider(const boost::filesystem::path& entry, std::uint32_t pid) : entry_(entry), pid_(pid) {
        library_ = ::dlopen(ROOTKIT_SCANNER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library_) throw std::runtime_error(::dlerror());
        setViews_ = reinterpret_cast<rkAPI_SetViewsForTesting_t>(::dlsym(library_, "rkAPI_SetViewsForTesting"));
        if (!setViews_) throw std::runtime_error("no rkAPI_SetViewsForTesting");
        RKAPI_VIEWS_FOR_TESTING views{};
        views.size = sizeof(views);
        views.context = this;
        views.hideProcess = &HideProcess;
        views.hideFolderEntry = &HideEntry;
        if (setViews_(&views) != RKAPI_SUCCESS) throw std::runtime_error("views refused");
    }

    ~Hider() {
        Open();
        setViews_(nullptr);
        ::dlclose(library_);
    }

    void Close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }

    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = false;
        changed_.notify_all();
    }

    // Waits until the scan stands at the closed gate.
    void WaitUntilHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(60), [&] { return held_; }))
            << "the scan never reached the process listing";
    }

  private:
    static std::int32_t HideProcess(void* context, std::uint32_t pid) {
        auto& self = *static_cast<Hider*>(context);
        std::unique_lock<std::mutex> lock(self.mutex_);
        if (self.closed_) {
            self.held_ = true;
            self.changed_.notify_all();
            self.changed_.wait(lock, [&] { return !self.closed_; });
        }
        return pid == self.pid_ ? 1 : 0;
    }

    static std::int32_t HideEntry(void* context, const char* folder, const char* name) {
        auto& self = *static_cast<Hider*>(context);
        return boost::filesystem::path(folder) / name == self.entry_ ? 1 : 0;
    }

    const boost::filesystem::path entry_;
    const std::uint32_t pid_;
    void* library_ = nullptr;
    rkAPI_SetViewsForTesting_t setViews_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    bool held_ = false;
};

class RootkitScanTest : public RootkitTest {
  protected:
    void SetUp() override {
        RootkitTest::SetUp();
        UseRootkitLibrary(boost::filesystem::path(ROOTKIT_SCANNER_LIBRARY));
        tree_ = folder_.Path() / "tree";
        CorvaneTestSupport::WriteFile(tree_ / "a" / "plain.txt", "plain");
        CorvaneTestSupport::WriteFile(tree_ / "a" / "secret.bin", "secret");
        hidden_ = tree_ / "a" / "secret.bin";
        hider_.emplace(hidden_, static_cast<std::uint32_t>(::getpid()));
    }

    void TearDown() override {
        hider_.reset();
        RootkitTest::TearDown();
    }

    boost::filesystem::path tree_;
    boost::filesystem::path hidden_;
    std::optional<Hider> hider_;
};

TEST_F(RootkitScanTest, ReportsEachHiddenFileAndProcessOnceAndProgressAtEachPoll) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    // Paths that overlap still report the hidden file once.
    const boost::intrusive_ptr<IScanner> scanner =
        Configured(director, true, true, {Wide(tree_), Wide(tree_ / "a"), Wide(hidden_)});
    Findings findings(scanner);
    // The scan is held at the process listing from the first poll on to the fourth, so polls two to four find the
    // process check at work.
    hider_->Close();
    std::vector<std::size_t> progressAtPoll;
    onPoll_ = [&](int poll) {
        if (poll == 1) hider_->WaitUntilHeld();
        progressAtPoll.push_back(findings.progress.size());
        if (poll == 4) hider_->Open();
    };

    scanner->Run();

    ASSERT_GE(progressAtPoll.size(), 4u);
    EXPECT_EQ(progressAtPoll[1], progressAtPoll[0] + 1);
    EXPECT_EQ(progressAtPoll[2], progressAtPoll[0] + 2);
    EXPECT_EQ(progressAtPoll[3], progressAtPoll[0] + 3);
    EXPECT_EQ(findings.files, (std::vector<Findings::Texts>{{Wide(hidden_), Wide(hidden_)}}));
    EXPECT_EQ(findings.processes,
              (std::vector<Findings::Texts>{{OwnImage(), L"/proc/" + std::to_wstring(::getpid()) + L"/exe"}}));
}

TEST_F(RootkitScanTest, TheOptionsChooseTheChecks) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    struct Case {
        bool files;
        bool processes;
    };
    for (const Case& example : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(example.files) + " " + std::to_string(example.processes));
        const boost::intrusive_ptr<IScanner> scanner =
            Configured(director, example.files, example.processes, {Wide(tree_)});
        Findings findings(scanner);
        scanner->Run();
        EXPECT_EQ(findings.files.size(), example.files ? 1u : 0u);
        EXPECT_EQ(findings.processes.size(), example.processes ? 1u : 0u);
    }
}

TEST_F(RootkitScanTest, StopEndsTheRun) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    const boost::intrusive_ptr<IScanner> scanner = Configured(director, true, true, {Wide(tree_)});
    Findings findings(scanner);
    // Stopped while the process check (which comes first) is held: the file check never runs.
    hider_->Close();
    findings.onProgress = [&](const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IProgress>&) {
        if (findings.progress.size() != 1) return;
        scanner->Stop();
        hider_->Open();
    };

    scanner->Run();

    // Polls go on (without a pause here) until the library has wound the scan down; then the lists are walked.
    EXPECT_FALSE(findings.progress.empty());
    EXPECT_TRUE(findings.files.empty());
}

TEST_F(RootkitScanTest, TheLibraryHonoursTheModuleContract) {
    const boost::shared_ptr<DllHelper::Dll> module = boost::make_shared<DllHelper::Dll>(MODULE_LIBRARY);
    typedef boost::intrusive_ptr<CorvaneAntiRootkitEngine::IParameters> (*CreateParametersFunction)();
    typedef boost::intrusive_ptr<IDirector> (*CreateDirectorFunction)(
        boost::intrusive_ptr<CorvaneAntiRootkitEngine::IParameters>);
    const DllHelper::Detail::DllFunction<CreateParametersFunction, 1> createParameters(module, "CreateParameters");
    const DllHelper::Detail::DllFunction<CreateDirectorFunction, 1> createDirector(module, "CreateDirector");

    const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IParameters> parameters = createParameters();
    ASSERT_TRUE(parameters);
    parameters->Logger(logger_);
    const boost::intrusive_ptr<IDirector> director = createDirector(parameters);
    ASSERT_TRUE(director);
    const boost::intrusive_ptr<IScanner> scanner = Configured(director, true, false, {Wide(tree_)});
    Findings findings(scanner);
    scanner->Run();
    EXPECT_EQ(findings.files, (std::vector<Findings::Texts>{{Wide(hidden_), Wide(hidden_)}}));
}

}  // namespace

}  // namespace RootkitTests
