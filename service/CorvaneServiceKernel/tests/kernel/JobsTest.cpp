// The background jobs the start-up ends with: the definitions update for installed engines without a module,
// and the switch-off of the system's own protections, which is recorded state only.

#include "KernelTestSupport.h"
#include "RecordedState/StateFile.h"

#include <gmock/gmock.h>

namespace KernelTests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BackgroundJobs : public KernelFixture {
  protected:
    std::size_t UpdateStarts() const {
        const auto journal = JournalOf("DefinitionsUpdater");
        return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), "Start 1"));
    }
};

TEST_F(BackgroundJobs, AnInstalledEngineWithoutItsModuleStartsADefinitionsUpdate) {
    struct Case {
        const char* name;
        std::vector<Product> products;
        std::vector<const char*> failing;
        std::size_t updates;
    };
    const std::vector<Product> engines = {
        {"AntimalwareEngine", true}, {"AntispamEngine", false}, {"OnlineThreatsEngine", false}, {"AvcEngine", false}};
    const Case cases[] = {
        {"every engine there", engines, {}, 0},
        {"the anti-malware engine found no definitions", engines, {"AntiMalwareEngine"}, 1},
        {"the behaviour engine found no definitions", engines, {"AvcEngine"}, 1},
        {"a missing engine that is not installed", {{"AntispamEngine", false}}, {"AntiMalwareEngine"}, 0},
        {"no definitions updater to start", engines, {"AntiMalwareEngine", "DefinitionsUpdater"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallProducts(c.products);
        std::vector<std::unique_ptr<CorvaneTestSupport::ScopedEnvironment>> failures;
        for (const char* module : c.failing)
            failures.push_back(std::make_unique<CorvaneTestSupport::ScopedEnvironment>(
                std::string("CORVANE_FAKE_FAIL_") + module, "boost"));
        const std::size_t before = UpdateStarts();
        Start();
        EXPECT_EQ(UpdateStarts() - before, c.updates);
    }
}

class SystemProtections : public KernelFixture {
  protected:
    SystemProtections() {
        fs::create_symlink(fs::path(CORVANE_INSTALL_DIR) / "libCorvaneSystemSecurity.so",
                           install_ / "libCorvaneSystemSecurity.so");
    }

    static nlohmann::json Recorded() { return RecordedState::StateFile(L"test", "SystemSecurity.json").Read(); }
    static fs::path Marker(const char* name) { return CorvaneCommon::DataFolder() / "Options" / name; }

    std::vector<std::wstring> Disabling(const char* operation) const {
        return Messages(std::string("CorvaneServiceKernel::CorvaneSystemSecurityWrapper::") + operation);
    }
};

TEST_F(SystemProtections, AreSwitchedOffOnceAndOnlyInTheRecordedState) {
    InstallProducts({{"AntimalwareEngine", true}, {"FirewallEngine", false}});
    Start();
    EXPECT_THAT(Disabling("DisableWindowsDefender"), ElementsAre(L"disabling windows defender"));
    EXPECT_THAT(Disabling("DisableWindowsFirewall"), ElementsAre(L"disabling windows firewall"));
    EXPECT_EQ(Recorded()["WindowsDefender"]["Enabled"], false);
    EXPECT_EQ(Recorded()["WindowsFirewall"]["Enabled"], false);
    EXPECT_TRUE(fs::is_regular_file(Marker("wdd")));
    EXPECT_TRUE(fs::is_regular_file(Marker("wfd")));
    EXPECT_EQ(fs::file_size(Marker("wdd")), 0u);

    // A later start finds the markers and leaves the protections alone.
    fs::remove(CorvaneCommon::DataFolder() / "Options" / "SystemSecurity.json");
    modules_.ForgetLog();
    Start();
    EXPECT_THAT(Disabling("DisableWindowsDefender"), IsEmpty());
    EXPECT_THAT(Disabling("DisableWindowsFirewall"), IsEmpty());
    EXPECT_FALSE(fs::exists(CorvaneCommon::DataFolder() / "Options" / "SystemSecurity.json"));
}

TEST_F(SystemProtections, EachIsSwitchedOffOnlyWhenTheSuitesOwnIsInstalled) {
    // The engine without its real-time protection feature does not replace the system's antivirus.
    InstallProducts({{"AntimalwareEngine", false}, {"FirewallEngine", false}});
    Start();
    EXPECT_THAT(Disabling("DisableWindowsDefender"), IsEmpty());
    EXPECT_FALSE(fs::exists(Marker("wdd")));
    EXPECT_TRUE(fs::exists(Marker("wfd")));
    EXPECT_TRUE(Recorded()["WindowsDefender"].is_null());
}

TEST_F(SystemProtections, AMarkerThatIsAFolderCountsAndAMissingLibraryIsLoggedTwice) {
    InstallProducts({{"AntimalwareEngine", true}, {"FirewallEngine", false}});
    fs::create_directories(Marker("wdd"));
    Start();
    EXPECT_THAT(Disabling("DisableWindowsDefender"), IsEmpty());
    EXPECT_THAT(Disabling("DisableWindowsFirewall"), ElementsAre(L"disabling windows firewall"));

    // An install folder without the library. (A library once loaded may stay mapped under its old path, so
    // the missing one must have a path of its own.)
    const fs::path bare = folder_.Path() / "bare";
    fs::create_directories(bare);
    Kernel::SetServiceProgramFolderForTesting(bare);
    fs::remove(Marker("wfd"));
    modules_.ForgetLog();
    Start();
    const auto failures =
        Messages("CorvaneServiceKernel::CorvaneSystemSecurityWrapper::LoadCorvaneSystemSecurityLibrary");
    EXPECT_EQ(failures.size(), 2u);
    EXPECT_FALSE(fs::exists(Marker("wfd")));
}

}  // namespace
}  // namespace KernelTests
