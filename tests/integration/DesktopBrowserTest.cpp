// The desktop program as a person uses it through its browser view: the real service from a copy of the install
// tree, the real CorvaneDesktop with the view on a free loopback port, and headless chromium driven by the browser
// test's script (tests/browser/scan-road.mjs) through the scan road, from the custom scan of the sample folder to
// the report of its clean.

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
// The script and its installed packages (npm ci), in the source tree.
const fs::path BrowserTestFolder = CORVANE_BROWSER_TEST_FOLDER;
// Kept after the run, in the build tree, to look at what the browser showed.
const fs::path ScreenshotFolder = CORVANE_BROWSER_SCREENSHOTS;

// A program the test started, stopped by its pid however the test ends: asked to end, then killed.
class StartedProcess {
  public:
    explicit StartedProcess(Platform::Processes::Child child) : child_(std::move(child)) {}
    ~StartedProcess() { Stop(); }
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    pid_t Pid() const { return child_.Pid(); }
    // Waits at most `limit` for the program's own end; its exit code, or nothing while it still runs.
    std::optional<int> WaitFor(std::chrono::milliseconds limit) {
        if (ended_) return code_;
        if (child_.Pid() <= 0 || !child_.WaitFor(limit, code_)) return std::nullopt;
        ended_ = true;
        return code_;
    }
    // Sends SIGTERM, and SIGKILL when the program has not ended ten seconds later; the exit code.
    int Stop() {
        if (child_.Pid() <= 0 || ended_) return code_;
        ::kill(child_.Pid(), SIGTERM);
        if (!WaitFor(10s)) {
            ::kill(child_.Pid(), SIGKILL);
            ended_ = child_.Wait(code_);
        }
        return code_;
    }

  private:
    Platform::Processes::Child child_;
    bool ended_ = false;
    int code_ = -1;
};

// The skin storage reads only files that are no links, so the copy's skin folder gets copies of the built pages in
// place of the links CopyInstallTree made.
void CopySkin(const fs::path& installFolder) {
    for (fs::recursive_directory_iterator entry(installFolder / "CorvaneDesktopDefaultSkin"), end; entry != end;
         ++entry) {
        if (!fs::is_symlink(entry->path())) continue;
        const fs::path built = fs::read_symlink(entry->path());
        fs::remove(entry->path());
        fs::copy_file(built, entry->path());
    }
}

// Node.js, found on the PATH, with the test's environment and these changes; its output goes to the test's own.
Platform::Processes::Child StartNode(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environmentChanges) {
    Platform::Processes::StartRequest request;
    request.program = "/usr/bin/env";
    request.arguments = {"env", "node"};
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    request.environment = ServiceProgramsTestSupport::Environment(environmentChanges);
    Platform::Processes::Child child;
    if (!Platform::Processes::Start(request, child)) ADD_FAILURE() << "node could not be started: errno " << errno;
    return child;
}

// What the browser test needs of the machine, as one line naming what is missing; empty when all is there. The
// test fails on it, never skips: a machine without them does not run the test.
std::string MissingPrerequisite() {
    if (::access("/usr/bin/chromium", X_OK) != 0)
        return "/usr/bin/chromium is missing: install Debian's chromium (tools/install-dependencies does)";
    // env answers 127 for a program it does not find.
    const int node = ServiceProgramsTestSupport::RunProgram(
        "/usr/bin/env", {"node", "-e", "process.exit(Number(process.versions.node.split('.')[0]) >= 20 ? 0 : 1)"});
    if (node == 127) return "node is missing: the browser test needs Node.js 20 or later with npm";
    if (node != 0) return "node is older than 20: the browser test needs Node.js 20 or later";
    if (!fs::is_directory(BrowserTestFolder / "node_modules" / "playwright-core"))
        return (BrowserTestFolder / "node_modules").string() +
               " is missing: run npm ci there (tools/install-dependencies does)";
    return {};
}

// A road through the browser view: a copy of the install tree with the test definitions, the service started from
// it, the real CorvaneDesktop with the view on a free loopback port, and node running the road's script. The test
// program's time limit is 120 s; a program killed at it would leave the desktop, the browser and the service
// running, so every road gets what is left of 100 s. Members end in reverse: the browser, the desktop, the service.
class DesktopBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = MissingPrerequisite();
        ASSERT_TRUE(missing.empty()) << missing;
        CopyInstallTree(InstallRoot, installRoot_);
        CopySkin(installRoot_ / InstallFolderName);
        CorvaneDemoClient::WriteDefinitions(installRoot_ / AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        // The desktop's lock and the view's address file; the browser's home, cache and temporary profile.
        for (const fs::path& made : {runtime_, browserHome_ / "home", browserHome_ / "cache", browserHome_ / "tmp"})
            fs::create_directories(made);
        fs::permissions(runtime_, fs::owner_all);
    }

    void StartService() {
        service_.emplace(installRoot_ / InstallFolderName);
        ASSERT_TRUE(service_->Started());
    }

    // The desktop with its browser view, once its address file is written.
    void StartDesktop() {
        desktop_.emplace(ServiceProgramsTestSupport::StartProgram(
            installRoot_ / InstallFolderName / "CorvaneDesktop", {},
            {"CORVANE_BROWSER_VIEW=127.0.0.1:0", "XDG_RUNTIME_DIR=" + runtime_.string()}));
        ASSERT_GT(desktop_->Pid(), 0);
        addressFile_ = runtime_ / ("browser-view-" + std::to_string(desktop_->Pid()));
        ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil(
            [&] { return desktop_->WaitFor(0ms) || (fs::exists(addressFile_) && fs::file_size(addressFile_) > 0); },
            std::chrono::seconds(20)))
            << "no address file " << addressFile_;
        ASSERT_FALSE(desktop_->WaitFor(0ms)) << "the desktop ended with " << *desktop_->WaitFor(0ms);
    }

    // Runs the road's script: the address file (the token stays off the command line), the arguments before, the
    // screenshot folder of the road's name (emptied), the arguments after; expects it to end in time with success.
    void RunRoad(const std::string& road, const std::vector<std::string>& before, const std::vector<std::string>& after) {
        const fs::path screenshots = ScreenshotFolder / road;
        fs::remove_all(screenshots);
        std::vector<std::string> command = {(BrowserTestFolder / (road + ".mjs")).string(), addressFile_.string()};
        command.insert(command.end(), before.begin(), before.end());
        command.push_back(screenshots.string());
        command.insert(command.end(), after.begin(), after.end());
        StartedProcess browser(
            StartNode(command, {"HOME=" + (browserHome_ / "home").string(),
                                "XDG_CACHE_HOME=" + (browserHome_ / "cache").string(),
                                "TMPDIR=" + (browserHome_ / "tmp").string()}));
        const std::optional<int> ended = browser.WaitFor(std::max<std::chrono::milliseconds>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()), 10s));
        ASSERT_TRUE(ended) << "the " << road << " did not end in time (screenshots in " << screenshots << ")";
        EXPECT_EQ(*ended, 0) << "screenshots in " << screenshots;
    }

    const std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + 100s;
    const CorvaneTestSupport::TemporaryFolder temporary_;
    const fs::path installRoot_ = temporary_.Path() / "install";
    const fs::path runtime_ = temporary_.Path() / "runtime";
    const fs::path browserHome_ = temporary_.Path() / "browser";
    fs::path addressFile_;
    std::optional<RunningService> service_;
    std::optional<StartedProcess> desktop_;
};

TEST_F(DesktopBrowserTest, TheScanRoadThroughTheBrowserViewQuarantinesEveryPlantedFile) {
    // Named as the service reports paths: links resolved, as the summary must show them.
    const fs::path folder = fs::canonical(temporary_.Path()) / "samples";
    const CorvaneDemoClient::Samples samples = CorvaneDemoClient::WriteSamples(folder);
    ASSERT_EQ(samples.planted.size(), 3u);
    // Clean files enough to keep the scanning page up for its screenshot: the samples alone take milliseconds.
    for (int file = 0; file < 2000; ++file)
        CorvaneTestSupport::WriteFile(folder / "bulk" / ("clean-" + std::to_string(file) + ".txt"),
                                      std::string(4096, 'c'));
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));
    ASSERT_NO_FATAL_FAILURE(StartDesktop());
    struct stat status {};
    ASSERT_EQ(::stat(addressFile_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    ASSERT_NO_FATAL_FAILURE(RunRoad("scan-road", {folder.string()}, {std::to_string(samples.planted.size())}));

    // What the clicks in the browser did to the files.
    for (const fs::path& file : samples.planted) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : samples.clean) EXPECT_TRUE(fs::exists(file)) << file;
    // The view's thread ends with the desktop's loop: the program ends on request, with success.
    EXPECT_EQ(desktop_->Stop(), 0);
}

TEST_F(DesktopBrowserTest, TheEmailRoadAddsAndRemovesASafeSenderAndTheSupportFormWarnsOfAnEmptyName) {
    // E-mail protection able to start: the anti-spam rules and their location record, the proxy on a free port.
    std::ofstream((installRoot_ / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1" / "antispam.rules").string())
        << "body 10 cheap watches\n";
    CorvaneDefinitionsUpdater::DefinitionsLocations::SaveDefsUpdaterDefsLocation(
        CorvaneDefinitionsUpdater::ComponentType::AntiSpam, CorvaneCommon::DefinitionsLocationType::loc1);
    const CorvaneTestSupport::ScopedEnvironment listen("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(StartDesktop());
    ASSERT_NO_FATAL_FAILURE(RunRoad("email-road", {}, {}));
    EXPECT_EQ(desktop_->Stop(), 0);
}

}  // namespace
}  // namespace IntegrationTests
