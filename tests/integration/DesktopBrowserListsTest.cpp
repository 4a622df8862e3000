// The desktop program through its browser view as a user who keeps to the keyboard and meets long lists: the real
// service from a copy of the install tree, the real CorvaneDesktop with the view on a free loopback port, and headless
// chromium driven by tests/browser/lists-road.mjs: only the languages with texts offered, light boxes that hold the
// focus and close on Escape, the PIN's digit boxes, and a custom scan of twenty detections whose summary (eight rows)
// is scrolled to its last row by the wheel and the keyboard, that row's own action being what the clean does.

#include "BrowserRoad.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const fs::path BrowserTestFolder = CORVANE_BROWSER_TEST_FOLDER;
const fs::path ScreenshotFolder = CORVANE_BROWSER_SCREENSHOTS;

TEST(DesktopBrowserListsTest, TheSummaryOfTwentyDetectionsScrollsToItsLastRowAndLightBoxesHoldTheKeyboard) {
    const auto deadline = std::chrono::steady_clock::now() + 100s;
    const std::string missing = MissingPrerequisite(BrowserTestFolder);
    ASSERT_TRUE(missing.empty()) << missing;

    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path installRoot = temporary.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    CopySkin(installRoot / InstallFolderName);
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    // Twenty copies of the test file, put together at run time; named as the service reports paths.
    const fs::path folder = fs::canonical(temporary.Path()) / "twenty";
    std::vector<fs::path> planted;
    for (int copy = 1; copy <= 20; ++copy) {
        planted.push_back(folder / ((copy < 10 ? "eicar-0" : "eicar-") + std::to_string(copy) + ".com"));
        CorvaneDemoClient::WriteEicar(planted.back());
    }
    const ViewFolders folders(temporary.Path());

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));
    StartedProcess desktop(ServiceProgramsTestSupport::StartProgram(installRoot / InstallFolderName / "CorvaneDesktop",
                                                                    {}, folders.ProgramEnvironment()));
    fs::path addressFile;
    ASSERT_TRUE(WaitForAddressFile(desktop, folders, addressFile));

    // The road names the file of the summary's last row, whose action it set to Ignore: that file stays, every other
    // one went to quarantine.
    std::string kept;
    const auto answer = [&](const std::string& request) -> std::string {
        const std::string prefix = "kept-";
        if (request.compare(0, prefix.size(), prefix) != 0) return "unknown request " + request;
        kept = request.substr(prefix.size());
        std::string wrong;
        for (const fs::path& file : planted)
            if (fs::exists(file) != (file.filename().string() == kept)) wrong += " " + file.filename().string();
        return wrong.empty() ? "ok" : "these files are not as the summary's actions said:" + wrong;
    };
    const fs::path requests = temporary.Path() / "requests";
    fs::create_directories(requests);
    const fs::path screenshots = ScreenshotFolder / "lists-road";
    fs::remove_all(screenshots);
    const std::optional<int> road =
        RunScript(BrowserTestFolder, "lists-road.mjs", folders, addressFile,
                  {folder.string(), screenshots.string(), std::to_string(planted.size()), requests.string()}, deadline,
                  ScriptRequests{requests, answer});
    ASSERT_TRUE(road) << "the lists road did not end in time (screenshots in " << screenshots << ")";
    EXPECT_EQ(*road, 0) << "screenshots in " << screenshots;
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(desktop.Stop(), 0);
}

}  // namespace
}  // namespace IntegrationTests
