// The desktop program as a person uses it through its browser view: the real service from a copy of the install
// tree, the real CorvaneDesktop with the view on a free loopback port, and headless chromium driven by the browser
// test's script (tests/browser/scan-road.mjs) through the scan road, from the custom scan of the sample folder to
// the report of its clean; the e-mail road (tests/browser/email-road.mjs) through the safe list and the support
// form. And every page file of the installed skin, shown in turn through the same view by a
// window of the tests' own (DesktopSkinGallery), loaded by chromium (tests/browser/skin-pages.mjs) with no refusal
// of the view's content security policy and no console error.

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
#include <chrono>
#include <csignal>
#include <fstream>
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
const fs::path InstallFolder = CORVANE_INSTALL_DIR;
const fs::path SkinGallery = CORVANE_SKIN_GALLERY;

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

// A program with the test's environment and these changes; its output goes to the test's own.
Platform::Processes::Child StartShowingOutput(const std::string& program, const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& environmentChanges) {
    Platform::Processes::StartRequest request;
    request.program = program;
    request.arguments = {fs::path(program).filename().string()};
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    request.environment = ServiceProgramsTestSupport::Environment(environmentChanges);
    Platform::Processes::Child child;
    if (!Platform::Processes::Start(request, child))
        ADD_FAILURE() << program << " could not be started: errno " << errno;
    return child;
}

// Node.js, found on the PATH.
Platform::Processes::Child StartNode(std::vector<std::string> arguments,
                                     const std::vector<std::string>& environmentChanges) {
    arguments.insert(arguments.begin(), "node");
    return StartShowingOutput("/usr/bin/env", arguments, environmentChanges);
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

// What a program with the browser view and chromium need in the test's temporary folder: the program's runtime
// folder (its lock and the view's address file) and the browser's home, cache and temporary profile.
struct ViewFolders {
    explicit ViewFolders(const fs::path& base) : runtime(base / "runtime"), browserHome(base / "browser") {
        for (const fs::path& made : {runtime, browserHome / "home", browserHome / "cache", browserHome / "tmp"})
            fs::create_directories(made);
        fs::permissions(runtime, fs::owner_all);
    }

    // The program's view on a free loopback port, its address file in the runtime folder.
    std::vector<std::string> ProgramEnvironment() const {
        return {"CORVANE_BROWSER_VIEW=127.0.0.1:0", "XDG_RUNTIME_DIR=" + runtime.string()};
    }

    const fs::path runtime;
    const fs::path browserHome;
};

// The view's address file of the started program, once written; fails when the program ended first or wrote none
// within 20 s.
::testing::AssertionResult WaitForAddressFile(StartedProcess& program, const ViewFolders& folders, fs::path& file) {
    if (program.Pid() <= 0) return ::testing::AssertionFailure() << "the program did not start";
    file = folders.runtime / ("browser-view-" + std::to_string(program.Pid()));
    const fs::path& written = file;
    if (!ServiceProgramsTestSupport::WaitUntil(
            [&] { return program.WaitFor(0ms) || (fs::exists(written) && fs::file_size(written) > 0); }, 20s))
        return ::testing::AssertionFailure() << "no address file " << file;
    if (program.WaitFor(0ms))
        return ::testing::AssertionFailure() << "the program ended with " << *program.WaitFor(0ms);
    return ::testing::AssertionSuccess();
}

// Runs a script of the browser test on the view's address file (not the address: the token stays off the command
// line) and the arguments after it, and waits for its end until the deadline (at least 10 s); its exit code, or
// nothing when it did not end in time.
std::optional<int> RunScript(const std::string& script, const ViewFolders& folders, const fs::path& addressFile,
                             const std::vector<std::string>& arguments,
                             std::chrono::steady_clock::time_point deadline) {
    std::vector<std::string> command = {(BrowserTestFolder / script).string(), addressFile.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    StartedProcess browser(StartNode(command, {"HOME=" + (folders.browserHome / "home").string(),
                                               "XDG_CACHE_HOME=" + (folders.browserHome / "cache").string(),
                                               "TMPDIR=" + (folders.browserHome / "tmp").string()}));
    return browser.WaitFor(std::max<std::chrono::milliseconds>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()), 10s));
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
    const ViewFolders folders(temporary.Path());

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));

    StartedProcess desktop(ServiceProgramsTestSupport::StartProgram(installRoot / InstallFolderName / "CorvaneDesktop",
                                                                    {}, folders.ProgramEnvironment()));
    fs::path addressFile;
    ASSERT_TRUE(WaitForAddressFile(desktop, folders, addressFile));
    struct stat status {};
    ASSERT_EQ(::stat(addressFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    const fs::path screenshots = ScreenshotFolder / "scan-road";
    fs::remove_all(screenshots);
    const std::optional<int> road =
        RunScript("scan-road.mjs", folders, addressFile,
                  {folder.string(), screenshots.string(), std::to_string(samples.planted.size())}, deadline);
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
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    // E-mail protection able to start: the anti-spam rules and their location record, the proxy on a free port.
    std::ofstream((installRoot / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1" / "antispam.rules").string())
        << "body 10 cheap watches\n";
    CorvaneDefinitionsUpdater::DefinitionsLocations::SaveDefsUpdaterDefsLocation(
        CorvaneDefinitionsUpdater::ComponentType::AntiSpam, CorvaneCommon::DefinitionsLocationType::loc1);
    const CorvaneTestSupport::ScopedEnvironment listen("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
    const ViewFolders folders(temporary.Path());

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    StartedProcess desktop(ServiceProgramsTestSupport::StartProgram(installRoot / InstallFolderName / "CorvaneDesktop",
                                                                    {}, folders.ProgramEnvironment()));
    fs::path addressFile;
    ASSERT_TRUE(WaitForAddressFile(desktop, folders, addressFile));

    const fs::path screenshots = ScreenshotFolder / "email-road";
    fs::remove_all(screenshots);
    const std::optional<int> road = RunScript("email-road.mjs", folders, addressFile, {screenshots.string()}, deadline);
    ASSERT_TRUE(road) << "the e-mail road did not end in time (screenshots in " << screenshots << ")";
    EXPECT_EQ(*road, 0) << "screenshots in " << screenshots;
    EXPECT_EQ(desktop.Stop(), 0);
}

TEST(DesktopBrowserTest, EveryPageFileOfTheSkinLoadsThroughTheViewWithNoRefusalOrConsoleError) {
    const auto deadline = std::chrono::steady_clock::now() + 100s;
    const std::string missing = MissingPrerequisite();
    ASSERT_TRUE(missing.empty()) << missing;

    const CorvaneTestSupport::TemporaryFolder temporary;
    const ViewFolders folders(temporary.Path());
    StartedProcess gallery(
        StartShowingOutput(SkinGallery.string(), {InstallFolder.string()}, folders.ProgramEnvironment()));
    fs::path addressFile;
    ASSERT_TRUE(WaitForAddressFile(gallery, folders, addressFile));

    const fs::path screenshots = ScreenshotFolder / "skin-pages";
    fs::remove_all(screenshots);
    const std::optional<int> pages =
        RunScript("skin-pages.mjs", folders, addressFile, {screenshots.string()}, deadline);
    ASSERT_TRUE(pages) << "the pages were not all loaded in time (screenshots in " << screenshots << ")";
    EXPECT_EQ(*pages, 0) << "screenshots in " << screenshots;
    // The script ends the gallery through the view's Close.
    EXPECT_EQ(gallery.WaitFor(10s), std::optional<int>(0));
}

}  // namespace
}  // namespace IntegrationTests
