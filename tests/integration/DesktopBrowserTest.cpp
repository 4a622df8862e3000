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

TEST(DesktopBrowserTest, TheScanRoadThroughTheBrowserViewQuarantinesEveryPlantedFile) {
    // The test program's time limit is 120 s; a program killed at it would leave the desktop, the browser and the
    // service running, so the road gets what is left of 100 s.
    const auto deadline = std::chrono::steady_clock::now() + 100s;
    const std::string missing = MissingPrerequisite();
    ASSERT_TRUE(missing.empty()) << missing;

    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path installRoot = temporary.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    CopySkin(installRoot / InstallFolderName);
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    // Named as the service reports paths: links resolved, as the summary must show them.
    const fs::path folder = fs::canonical(temporary.Path()) / "samples";
    const CorvaneDemoClient::Samples samples = CorvaneDemoClient::WriteSamples(folder);
    ASSERT_EQ(samples.planted.size(), 3u);
    // Clean files enough to keep the scanning page up for its screenshot: the samples alone take milliseconds.
    for (int file = 0; file < 2000; ++file)
        CorvaneTestSupport::WriteFile(folder / "bulk" / ("clean-" + std::to_string(file) + ".txt"),
                                      std::string(4096, 'c'));
    // The desktop's lock and the view's address file; the browser's home, cache and temporary profile.
    const fs::path runtime = temporary.Path() / "runtime";
    const fs::path browserHome = temporary.Path() / "browser";
    for (const fs::path& made : {runtime, browserHome / "home", browserHome / "cache", browserHome / "tmp"})
        fs::create_directories(made);
    fs::permissions(runtime, fs::owner_all);

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));

    StartedProcess desktop(ServiceProgramsTestSupport::StartProgram(
        installRoot / InstallFolderName / "CorvaneDesktop", {},
        {"CORVANE_BROWSER_VIEW=127.0.0.1:0", "XDG_RUNTIME_DIR=" + runtime.string()}));
    ASSERT_GT(desktop.Pid(), 0);
    const fs::path addressFile = runtime / ("browser-view-" + std::to_string(desktop.Pid()));
    ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil(
        [&] { return desktop.WaitFor(0ms) || (fs::exists(addressFile) && fs::file_size(addressFile) > 0); },
        std::chrono::seconds(20)))
        << "no address file " << addressFile;
    ASSERT_FALSE(desktop.WaitFor(0ms)) << "the desktop ended with " << *desktop.WaitFor(0ms);
    struct stat status {};
    ASSERT_EQ(::stat(addressFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    const fs::path screenshots = ScreenshotFolder / "scan-road";
    fs::remove_all(screenshots);
    // The address file, not the address: the token stays off the command line.
    StartedProcess browser(
        StartNode({(BrowserTestFolder / "scan-road.mjs").string(), addressFile.string(), folder.string(),
                   screenshots.string(), std::to_string(samples.planted.size())},
                  {"HOME=" + (browserHome / "home").string(), "XDG_CACHE_HOME=" + (browserHome / "cache").string(),
                   "TMPDIR=" + (browserHome / "tmp").string()}));
    const std::optional<int> road = browser.WaitFor(std::max<std::chrono::milliseconds>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()), 10s));
    ASSERT_TRUE(road) << "the scan road did not end in time (screenshots in " << screenshots << ")";
    EXPECT_EQ(*road, 0) << "screenshots in " << screenshots;

    // What the clicks in the browser did to the files.
    for (const fs::path& file : samples.planted) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : samples.clean) EXPECT_TRUE(fs::exists(file)) << file;
    // The view's thread ends with the desktop's loop: the program ends on request, with success.
    EXPECT_EQ(desktop.Stop(), 0);
}

TEST(DesktopBrowserTest, TheEmailRoadAddsAndRemovesASafeSenderAndTheSupportFormWarnsOfAnEmptyName) {
    const auto deadline = std::chrono::steady_clock::now() + 100s;
    const std::string missing = MissingPrerequisite();
    ASSERT_TRUE(missing.empty()) << missing;

    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path installRoot = temporary.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    CopySkin(installRoot / InstallFolderName);
    // E-mail protection able to start: both engines' definitions and location records, the proxy on a free port.
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    std::ofstream((installRoot / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1" / "antispam.rules").string())
        << "body 10 cheap watches\n";
    CorvaneDefinitionsUpdater::DefinitionsLocations::SaveDefsUpdaterDefsLocation(
        CorvaneDefinitionsUpdater::ComponentType::AntiSpam, CorvaneCommon::DefinitionsLocationType::loc1);
    const CorvaneTestSupport::ScopedEnvironment listen("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
    const fs::path runtime = temporary.Path() / "runtime";
    const fs::path browserHome = temporary.Path() / "browser";
    for (const fs::path& made : {runtime, browserHome / "home", browserHome / "cache", browserHome / "tmp"})
        fs::create_directories(made);
    fs::permissions(runtime, fs::owner_all);

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());

    StartedProcess desktop(ServiceProgramsTestSupport::StartProgram(
        installRoot / InstallFolderName / "CorvaneDesktop", {},
        {"CORVANE_BROWSER_VIEW=127.0.0.1:0", "XDG_RUNTIME_DIR=" + runtime.string()}));
    ASSERT_GT(desktop.Pid(), 0);
    const fs::path addressFile = runtime / ("browser-view-" + std::to_string(desktop.Pid()));
    ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil(
        [&] { return desktop.WaitFor(0ms) || (fs::exists(addressFile) && fs::file_size(addressFile) > 0); },
        std::chrono::seconds(20)))
        << "no address file " << addressFile;
    ASSERT_FALSE(desktop.WaitFor(0ms));

    const fs::path screenshots = ScreenshotFolder / "email-road";
    fs::remove_all(screenshots);
    StartedProcess browser(StartNode(
        {(BrowserTestFolder / "email-road.mjs").string(), addressFile.string(), screenshots.string()},
        {"HOME=" + (browserHome / "home").string(), "XDG_CACHE_HOME=" + (browserHome / "cache").string(),
         "TMPDIR=" + (browserHome / "tmp").string()}));
    const std::optional<int> road = browser.WaitFor(std::max<std::chrono::milliseconds>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()), 10s));
    ASSERT_TRUE(road) << "the e-mail road did not end in time (screenshots in " << screenshots << ")";
    EXPECT_EQ(*road, 0) << "screenshots in " << screenshots;
    EXPECT_EQ(desktop.Stop(), 0);
}

}  // namespace
}  // namespace IntegrationTests
