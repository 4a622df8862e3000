// The desktop program as a person uses it through its browser view: the real service from a copy of the install
// tree, the real CorvaneDesktop with the view on a free loopback port, and headless chromium driven by the browser
// test's script (tests/browser/scan-road.mjs) through the scan road, from the custom scan of the sample folder to
// the report of its clean, then a scan that the file managers' scan handler starts; a scan of a file the engine
// cannot judge beside a threat (tests/browser/not-judged-road.mjs); the e-mail road
// (tests/browser/email-road.mjs) through the safe list and the support form. And every page file of the installed skin,
// shown in turn through the same view by a window of the tests' own (DesktopSkinGallery), loaded by chromium
// (tests/browser/skin-pages.mjs) with no refusal of the view's content security policy and no console error, a
// share of the pages in each of the gallery's entries.

#include "BrowserRoad.h"
#include "ConsoleRun.h"
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestPanel.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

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

// A copy of the install tree below the folder, with the skin and the engine's test definitions.
fs::path InstallWithDefinitions(const CorvaneTestSupport::TemporaryFolder& temporary) {
    const fs::path installRoot = temporary.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    CopySkin(installRoot / InstallFolderName);
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    return installRoot;
}

TEST(DesktopBrowserTest, TheScanRoadThroughTheBrowserViewQuarantinesEveryPlantedFile) {
    // The test program's time limit is 120 s; a program killed at it would leave the desktop, the browser and the
    // service running, so the road gets what is left of 100 s.
    const auto deadline = std::chrono::steady_clock::now() + 100s;
    const std::string missing = MissingPrerequisite(BrowserTestFolder);
    ASSERT_TRUE(missing.empty()) << missing;

    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path installRoot = InstallWithDefinitions(temporary);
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
    ASSERT_TRUE(MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));

    // The tray first, on a bus of the test's own with its own view: the desktop's start finds it running.
    CorvaneTestSupport::PrivateSessionBus bus;
    const CorvaneTestSupport::TestPanel panel(bus.Address());
    std::vector<std::string> trayEnvironment = folders.ProgramEnvironment();
    trayEnvironment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.Address());
    trayEnvironment.push_back("CORVANE_TRAY_BROWSER_VIEW=127.0.0.1:0");
    StartedProcess tray(
        ServiceProgramsTestSupport::StartProgram(installRoot / InstallFolderName / "CorvaneTray", {}, trayEnvironment));
    fs::path trayAddressFile;
    ASSERT_TRUE(WaitForAddressFile(tray, folders, trayAddressFile));

    StartedProcess desktop(ServiceProgramsTestSupport::StartProgram(installRoot / InstallFolderName / "CorvaneDesktop",
                                                                    {}, folders.ProgramEnvironment()));
    fs::path addressFile;
    ASSERT_TRUE(WaitForAddressFile(desktop, folders, addressFile));
    struct stat status {};
    ASSERT_EQ(::stat(addressFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // After the road's clean, a file manager's scan: the handler run on a new sample folder as a file manager of the
    // desktop's session runs it, beside the desktop already open.
    const fs::path selected = fs::canonical(temporary.Path()) / "selected in a file manager";
    CorvaneDemoClient::WriteEicar(selected / "eicar.com");
    CorvaneTestSupport::WriteFile(selected / "clean.txt", "nothing to see\n");
    const auto answer = [&](const std::string& request) -> std::string {
        if (request != "context-menu-scan") return "unknown request " + request;
        const CorvaneCommandLineTests::ConsoleRun run =
            CorvaneCommandLineTests::RunConsoleProgram(installRoot / InstallFolderName / "CorvaneShellExtension",
                                                       {"--scan", selected.string()}, folders.ProgramEnvironment());
        if (run.exitCode != 0) return "the handler exited " + std::to_string(run.exitCode) + ": " + run.errors;
        return "ok " + selected.string();
    };
    const fs::path screenshots = ScreenshotFolder / "scan-road";
    fs::remove_all(screenshots);
    const std::optional<int> road =
        RunScript(BrowserTestFolder, "scan-road.mjs", folders, addressFile,
                  {folder.string(), screenshots.string(), std::to_string(samples.planted.size()),
                   trayAddressFile.string(), (temporary.Path() / "requests").string()},
                  deadline, ScriptRequests{temporary.Path() / "requests", answer});
    ASSERT_TRUE(road) << "the scan road did not end in time (screenshots in " << screenshots << ")";
    EXPECT_EQ(*road, 0) << "screenshots in " << screenshots;

    // What the clicks in the browser did to the files.
    for (const fs::path& file : samples.planted) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : samples.clean) EXPECT_TRUE(fs::exists(file)) << file;
    // The view's thread ends with the desktop's loop: the program ends on request, with success; so does the tray.
    EXPECT_EQ(desktop.Stop(), 0);
    EXPECT_EQ(tray.Stop(), 0);
}

// A folder with the test file and a clean file larger than the engine scans in full (32 MiB; the file is sparse):
// one threat with its action list, one file not judged with why and no action control, the home page's scan turned
// down while the threat waits, the clean, and counts that add up.
TEST(DesktopBrowserTest, AScanOfALargeCleanFileAndTheTestFileShowsOneThreatAndOneFileNotJudged) {
    const auto deadline = std::chrono::steady_clock::now() + 100s;
    const std::string missing = MissingPrerequisite(BrowserTestFolder);
    ASSERT_TRUE(missing.empty()) << missing;

    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path installRoot = InstallWithDefinitions(temporary);
    const fs::path folder = fs::canonical(temporary.Path()) / "samples";
    CorvaneDemoClient::WriteEicar(folder / "eicar.com");
    const std::string large = "large.log";
    CorvaneTestSupport::WriteFile(folder / large, std::string(4096, 'x'));
    fs::resize_file(folder / large, (32u << 20) + 4096);
    const ViewFolders folders(temporary.Path());

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));
    StartedProcess desktop(ServiceProgramsTestSupport::StartProgram(installRoot / InstallFolderName / "CorvaneDesktop",
                                                                    {}, folders.ProgramEnvironment()));
    fs::path addressFile;
    ASSERT_TRUE(WaitForAddressFile(desktop, folders, addressFile));

    const fs::path screenshots = ScreenshotFolder / "not-judged-road";
    fs::remove_all(screenshots);
    const std::optional<int> road = RunScript(BrowserTestFolder, "not-judged-road.mjs", folders, addressFile,
                                              {folder.string(), large, screenshots.string()}, deadline);
    ASSERT_TRUE(road) << "the road did not end in time (screenshots in " << screenshots << ")";
    EXPECT_EQ(*road, 0) << "screenshots in " << screenshots;
    // The threat went to quarantine; the file not judged was not touched.
    EXPECT_FALSE(fs::exists(folder / "eicar.com"));
    EXPECT_EQ(fs::file_size(folder / large), (32u << 20) + 4096);
    EXPECT_EQ(desktop.Stop(), 0);
}

TEST(DesktopBrowserTest, TheEmailRoadAddsAndRemovesASafeSenderAndTheSupportFormWarnsOfAnEmptyName) {
    const auto deadline = std::chrono::steady_clock::now() + 100s;
    const std::string missing = MissingPrerequisite(BrowserTestFolder);
    ASSERT_TRUE(missing.empty()) << missing;

    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path installRoot = InstallWithDefinitions(temporary);
    // E-mail protection able to start: the anti-spam rules and their location record, the proxy on a free port.
    std::ofstream((installRoot / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1" / "antispam.rules").string())
        << "body 10 cheap watches\n";
    CorvaneDefinitionsUpdater::DefinitionsLocations::SaveDefsUpdaterDefsLocation(
        CorvaneDefinitionsUpdater::ComponentType::AntiSpam, CorvaneCommon::DefinitionsLocationType::loc1);
    const CorvaneTestSupport::ScopedEnvironment listen("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
    const ViewFolders folders(temporary.Path());

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(MarkPinSetUpCompleted());
    StartedProcess desktop(ServiceProgramsTestSupport::StartProgram(installRoot / InstallFolderName / "CorvaneDesktop",
                                                                    {}, folders.ProgramEnvironment()));
    fs::path addressFile;
    ASSERT_TRUE(WaitForAddressFile(desktop, folders, addressFile));

    const fs::path screenshots = ScreenshotFolder / "email-road";
    fs::remove_all(screenshots);
    const std::optional<int> road =
        RunScript(BrowserTestFolder, "email-road.mjs", folders, addressFile, {screenshots.string()}, deadline);
    ASSERT_TRUE(road) << "the e-mail road did not end in time (screenshots in " << screenshots << ")";
    EXPECT_EQ(*road, 0) << "screenshots in " << screenshots;
    EXPECT_EQ(desktop.Stop(), 0);
}

// The gallery in shares, one entry each, every page file in one of them: the whole skin in one walk takes about a
// minute on a loaded machine, most of an entry's time. Each share holds a page with a protection switch and pages
// with entries to fill, which the script asks of every walk.
constexpr int SkinGalleryParts = 3;

class SkinPages : public ::testing::TestWithParam<int> {};

TEST_P(SkinPages, EveryPageFileOfTheSkinLoadsThroughTheViewWithNoRefusalOrConsoleError) {
    const auto deadline = std::chrono::steady_clock::now() + 100s;
    const std::string missing = MissingPrerequisite(BrowserTestFolder);
    ASSERT_TRUE(missing.empty()) << missing;

    const CorvaneTestSupport::TemporaryFolder temporary;
    const ViewFolders folders(temporary.Path());
    const std::string part = std::to_string(GetParam()) + "/" + std::to_string(SkinGalleryParts);
    StartedProcess gallery(
        StartShowingOutput(SkinGallery.string(), {InstallFolder.string(), part}, folders.ProgramEnvironment()));
    fs::path addressFile;
    ASSERT_TRUE(WaitForAddressFile(gallery, folders, addressFile));

    const fs::path screenshots = ScreenshotFolder / "skin-pages" / ("part-" + std::to_string(GetParam()));
    fs::remove_all(screenshots);
    const std::optional<int> pages =
        RunScript(BrowserTestFolder, "skin-pages.mjs", folders, addressFile, {screenshots.string()}, deadline);
    ASSERT_TRUE(pages) << "the pages of part " << part << " were not all loaded in time (screenshots in " << screenshots
                       << ")";
    EXPECT_EQ(*pages, 0) << "screenshots in " << screenshots;
    // The script ends the gallery through the view's Close.
    EXPECT_EQ(gallery.WaitFor(10s), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(DesktopBrowserTest, SkinPages, ::testing::Range(1, SkinGalleryParts + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Part" + std::to_string(info.param) + "Of" + std::to_string(SkinGalleryParts);
                         });

}  // namespace
}  // namespace IntegrationTests
