// End to end: the real service from a copy of the install tree and the real tray on a session bus of the test's own,
// used through the test panel as the session's panel would. The copy has what the web protection module needs to
// start (the anti-phishing list and its location, the malware address store) and the test signature database.

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestNotificationServer.h"
#include "CorvaneTestSupport/TestPanel.h"
#include "CryptHelper/MD5.h"
#include "DemoClient.h"
#include "InstallCopy.h"
#include "InstalledService.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformRegistry/Registry.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "ScanningProgram.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "WatchedService.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using namespace std::chrono_literals;
using CorvaneTestSupport::PanelMenu;
using CorvaneTestSupport::PanelMenuItem;
using ServiceProgramsTestSupport::WaitUntil;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

template <class Interface>
Kernel::RcfClient<Interface> Client() {
    Kernel::RcfClient<Interface> client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Interface>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return client;
}

bool ServiceAnswers() {
    try {
        Client<Kernel::IRpcApplication>();
        return true;
    } catch (const RCF::Exception&) {
        return false;
    }
}

template <class Interface>
bool Initialized() {
    try {
        return Client<Interface>().Initialized();
    } catch (const RCF::Exception&) {
        // Not serving yet.
        return false;
    }
}

void Exec(const fs::path& database, const std::string& text) {
    sqlitepp::session session(database.string());
    session.exec(text);
}

// What the web protection module needs to start, besides the test signature database for the scanner.
void PrepareModules(const fs::path& installRoot) {
    CorvaneDemoClient::WriteDefinitions(installRoot / IntegrationTests::AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    CorvaneTestSupport::WriteFile(
        installRoot / "Online Threats Engine" / "3.0.1.23" / "definitions" / "loc1" / "phishing_sig" / "phishing.list",
        "content corvane-test-phishing-kit\n");
    CorvaneDefinitionsUpdater::DefinitionsLocations::SaveDefsUpdaterDefsLocation(
        CorvaneDefinitionsUpdater::ComponentType::AntiPhishing, CorvaneCommon::DefinitionsLocationType::loc1);
    const fs::path options = CorvaneCommon::DataFolder() / "Options";
    fs::create_directories(options);
    std::string listed = CryptHelper::MD5::GetHash(L"http://127.0.0.1/listed");
    std::transform(listed.begin(), listed.end(), listed.begin(), [](unsigned char c) { return std::tolower(c); });
    Exec(options / "MalwareUrls.db",
         "create table if not exists hashes(id text primary key, insert_time datetime default current_timestamp)");
    Exec(options / "MalwareUrls.db", "insert into hashes(id) values('" + listed + "')");
}

// One of the menu's switches and the service's own answers about it, to the test's clients.
struct Switch {
    std::string label;
    std::function<bool()> initialized;
    std::function<bool()> enabled;
};

template <class Interface>
Switch SwitchOf(const std::string& label) {
    return {label, [] { return Initialized<Interface>(); }, [] { return Client<Interface>().Enabled(); }};
}

// "ne" in the user's own store: 0 while web protection is on, 1 while off; nothing when it is not there.
std::optional<std::uint32_t> BrowserFlag() {
    if (!fs::exists(Platform::Registry::Store::UserPath())) return std::nullopt;
    Platform::Registry::Store store;
    if (store.OpenUser() != 0) return std::nullopt;
    Platform::Registry::Value value;
    if (store.GetValue(L"Software\\AppDataLow\\Software\\corvanebp\\na", L"ne", value) != 0) return std::nullopt;
    if (value.type != Platform::Registry::ValueType::Dword || value.data.size() != 4) return std::nullopt;
    return std::uint32_t(value.data[0]) | std::uint32_t(value.data[1]) << 8 | std::uint32_t(value.data[2]) << 16 |
           std::uint32_t(value.data[3]) << 24;
}

class TrayServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CorvaneTrayTests::CopyInstallTreeWithSkin(InstallRoot, installRoot_);
        PrepareModules(installRoot_);
    }

    fs::path Folder() const { return installRoot_ / IntegrationTests::InstallFolderName; }

    // The panel's menu item with that label, once it shows the wanted state.
    std::optional<PanelMenuItem> Item(const std::string& item, const std::string& label,
                                      const std::function<bool(const PanelMenuItem&)>& wanted) {
        std::optional<PanelMenuItem> found;
        WaitUntil(
            [&] {
                const PanelMenu menu = panel_->GetLayout(item, "/MenuBar");
                for (const PanelMenuItem& entry : menu.items)
                    if (entry.label == label && wanted(entry)) found = entry;
                return found.has_value();
            },
            30s);
        return found;
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    // The user's own store, where the tray and the test both find it.
    const CorvaneTestSupport::ScopedEnvironment configHome_{"XDG_CONFIG_HOME", (folder_.Path() / "config").string()};
    const fs::path installRoot_ = folder_.Path() / "install";
    const RCF::RcfInitDeinit framework_;
    std::unique_ptr<CorvaneTestSupport::PrivateSessionBus> bus_ = std::make_unique<CorvaneTestSupport::PrivateSessionBus>();
    std::unique_ptr<CorvaneTestSupport::TestPanel> panel_ = std::make_unique<CorvaneTestSupport::TestPanel>(bus_->Address());
};

TEST_F(TrayServiceTest, TheTrayFollowsTheRealServiceThroughItsSwitchesAQuickScanAndARestart) {
    const fs::path scanned = folder_.Path() / "scanned";
    fs::create_directories(scanned);
    CorvaneTestSupport::WriteFile(scanned / "plain.txt", "nothing to find here");
    std::optional<IntegrationTests::RunningService> service(std::in_place, Folder());
    ASSERT_TRUE(service->Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(60s));
    ASSERT_TRUE(WaitUntil(Initialized<Kernel::IRpcWebProtection>));
    // The test's own program of the session, hearing the scanner; quick scans narrowed to the generated folder.
    IntegrationTests::ScanningProgram program;
    program.scanner.ClearScanPaths(CorvaneCommon::ScanType::Quick);
    program.scanner.AddScanPaths(CorvaneCommon::ScanType::Quick, {StringHelper::ToWide(scanned.string())});

    Platform::Processes::Child tray = ServiceProgramsTestSupport::StartProgram(
        Folder() / "CorvaneTray", {}, {"DBUS_SESSION_BUS_ADDRESS=" + bus_->Address()});
    const std::string item = "org.kde.StatusNotifierItem-" + std::to_string(tray.Pid()) + "-1";
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    ASSERT_TRUE(WaitUntil([&] { return CorvaneTrayTests::ReachableIcon(panel_->ItemString(item, "IconName")); }, 30s));

    // Each switch: usable as the service has its module, its toggle as the service answers the test's client.
    const std::vector<Switch> switches = {SwitchOf<Kernel::IRpcRealTimeProtection>("Real-time protection"),
                                          SwitchOf<Kernel::IRpcEmailProtection>("E-mail protection"),
                                          SwitchOf<Kernel::IRpcNetworkProtection>("Network protection"),
                                          SwitchOf<Kernel::IRpcWebProtection>("Web protection"),
                                          SwitchOf<Kernel::IRpcGamingMode>("Gaming mode")};
    const auto shows = [&](const Switch& entry, bool enabled) {
        const bool usable = entry.initialized();
        return Item(item, entry.label, [&](const PanelMenuItem& shown) {
            return shown.enabled == usable && shown.toggleState == (enabled ? 1 : 0);
        });
    };
    std::vector<const Switch*> changeable;
    for (const Switch& entry : switches) {
        SCOPED_TRACE(entry.label);
        EXPECT_TRUE(shows(entry, entry.enabled()));
        if (entry.initialized()) changeable.push_back(&entry);
    }
    // Web protection and gaming mode are always there in this copy; the others as the run lets their modules start.
    ASSERT_GE(changeable.size(), 2u);

    // A click changes the service's own setting, then the menu shows it; a second click restores it. The
    // browser-protection flag follows web protection.
    EXPECT_EQ(BrowserFlag(), std::optional<std::uint32_t>(Client<Kernel::IRpcWebProtection>().Enabled() ? 0 : 1));
    for (const Switch* entry : changeable) {
        SCOPED_TRACE(entry->label);
        const bool before = entry->enabled();
        for (const bool wanted : {!before, before}) {
            const auto shown = Item(item, entry->label, [](const PanelMenuItem& found) { return found.enabled; });
            ASSERT_TRUE(shown);
            panel_->MenuEvent(item, "/MenuBar", shown->id, "clicked");
            EXPECT_TRUE(WaitUntil([&] { return entry->enabled() == wanted; }, 30s));
            EXPECT_TRUE(shows(*entry, wanted));
            if (entry->label == "Web protection") {
                EXPECT_TRUE(
                    WaitUntil([&] { return BrowserFlag() == std::optional<std::uint32_t>(wanted ? 0 : 1); }, 30s))
                    << "flag " << BrowserFlag().value_or(99);
            }
        }
    }

    // A quick scan from the menu reaches the test's program as started, manual and quick.
    const auto quickScan = Item(item, "Quick Scan", [](const PanelMenuItem& found) { return found.enabled; });
    ASSERT_TRUE(quickScan);
    panel_->MenuEvent(item, "/MenuBar", quickScan->id, "clicked");
    EXPECT_TRUE(program.events.WaitFor("ScanStarted 0 0"));
    EXPECT_FALSE(program.events.WaitForPrefix("ScanDone ").empty());

    // The service stops: the disabled icon and the start item; it comes back: the active icon.
    service.reset();
    EXPECT_TRUE(WaitUntil([&] { return panel_->ItemString(item, "IconName") == "corvane-tray-inactive"; }, 30s));
    EXPECT_TRUE(Item(item, "Start service", [](const PanelMenuItem& entry) { return entry.visible; }));
    service.emplace(Folder());
    ASSERT_TRUE(service->Started());
    EXPECT_TRUE(WaitUntil([&] { return CorvaneTrayTests::ReachableIcon(panel_->ItemString(item, "IconName")); }, 30s));

    // The session's bus goes: the tray ends with 0.
    panel_.reset();
    bus_.reset();
    EXPECT_EQ(ServiceProgramsTestSupport::WaitForExit(tray), 0);
}

// The scan road in the tray's notifications: a context-menu scan of a folder with the test file is announced, and
// so is its threat; the test's client has the report cleaned, and the threats-blocked pop-up says how many; the
// service stopping takes every open notification down.
TEST_F(TrayServiceTest, AContextMenuScanItsThreatAndItsCleaningAreAnnouncedAsNotifications) {
    const fs::path scanned = fs::canonical(folder_.Path()) / "context";
    CorvaneDemoClient::WriteEicar(scanned / "eicar.com");
    CorvaneTestSupport::WriteFile(scanned / "plain.txt", "nothing to find here");
    CorvaneTestSupport::TestNotificationServer server(bus_->Address(), {"body", "actions"});
    std::optional<IntegrationTests::RunningService> service(std::in_place, Folder());
    ASSERT_TRUE(service->Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(60s));
    IntegrationTests::ScanningProgram program;

    Platform::Processes::Child tray = ServiceProgramsTestSupport::StartProgram(
        Folder() / "CorvaneTray", {}, {"DBUS_SESSION_BUS_ADDRESS=" + bus_->Address()});
    const std::string item = "org.kde.StatusNotifierItem-" + std::to_string(tray.Pid()) + "-1";
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    ASSERT_TRUE(WaitUntil([&] { return CorvaneTrayTests::ReachableIcon(panel_->ItemString(item, "IconName")); }, 30s));

    // The scan the file manager's action starts: the paths, then a context-menu scan.
    const auto summaries = [&] {
        std::vector<std::string> found;
        for (const CorvaneTestSupport::RecordedNotification& one : server.Notifications()) found.push_back(one.summary);
        return found;
    };
    const auto has = [&](const std::string& summary) {
        return WaitUntil([&] {
            const std::vector<std::string> found = summaries();
            return std::find(found.begin(), found.end(), summary) != found.end();
        }, 60s);
    };
    program.scanner.ClearScanPaths(CorvaneCommon::ScanType::ContextMenu);
    program.scanner.AddScanPaths(CorvaneCommon::ScanType::ContextMenu, {StringHelper::ToWide(scanned.string())});
    program.scanner.StartScanner(CorvaneCommon::ScanType::ContextMenu, program.processId);
    EXPECT_TRUE(has("Context Menu scan started"));
    EXPECT_TRUE(has("Threat detected!"));
    const std::string done = program.events.WaitForPrefix("ScanDone ");
    ASSERT_FALSE(done.empty());
    const std::uint64_t reportId = std::stoull(done.substr(std::string("ScanDone ").size()));

    // The test's client has the detection quarantined.
    Kernel::RcfClient<Kernel::IRpcScannerHistory> history = Client<Kernel::IRpcScannerHistory>();
    std::vector<Kernel::ScannerHistoryInfectedObject> detections;
    history.QueryTotalInfectedObjects(reportId, 0, 100, detections);
    ASSERT_EQ(detections.size(), 1u);
    history.InfectedObjectScanAction(detections[0].Id, CorvaneAntiMalwareEngine::ScanAction::QuarMove);
    program.scanner.StartCleaner(reportId, program.processId);
    EXPECT_FALSE(program.events.WaitForPrefix("CleanDone ").empty());
    ASSERT_TRUE(WaitUntil([&] {
        for (const CorvaneTestSupport::RecordedNotification& one : server.Notifications())
            if (one.body == "has blocked 1 threat.") return true;
        return false;
    }, 60s));
    EXPECT_FALSE(fs::exists(scanned / "eicar.com"));

    // The service stops: what is still open is taken down (the pop-up never expires by itself).
    const std::size_t closedBefore = server.Closes().size();
    service.reset();
    EXPECT_TRUE(server.WaitForCloses(closedBefore + 1, 30s));
    std::uint32_t popUp = 0;
    for (const CorvaneTestSupport::RecordedNotification& one : server.Notifications())
        if (one.body == "has blocked 1 threat.") popUp = one.id;
    const std::vector<std::uint32_t> closes = server.Closes();
    EXPECT_NE(std::find(closes.begin(), closes.end(), popUp), closes.end());

    panel_.reset();
    bus_.reset();
    EXPECT_EQ(ServiceProgramsTestSupport::WaitForExit(tray), 0);
}

// As root, in a file system watched in a mount namespace of the test's own: a real-time detection the service
// quarantines is announced with its path.
TEST(TrayServiceAsRoot, AQuarantinedRealTimeDetectionIsAnnouncedWithItsPath) {
    IntegrationTests::InPrivateMount([](const fs::path& watched) {
        IntegrationTests::WatchedService service(watched, "not used", true);
        // The storage library reads no page through a link: the tray skin's files as copies.
        for (fs::directory_iterator entry(service.InstallFolder() / "CorvaneTrayDefaultSkin"), end; entry != end;
             ++entry) {
            if (!fs::is_symlink(entry->symlink_status())) continue;
            const fs::path original = fs::read_symlink(entry->path());
            fs::remove(entry->path());
            fs::copy_file(original, entry->path());
        }
        ASSERT_TRUE(service.Start());
        CorvaneTestSupport::PrivateSessionBus bus;
        CorvaneTestSupport::TestNotificationServer server(bus.Address(), {"body"});
        CorvaneTestSupport::TestPanel panel(bus.Address());
        Platform::Processes::Child tray = ServiceProgramsTestSupport::StartProgram(
            service.InstallFolder() / "CorvaneTray", {}, {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()});
        // Connected: the tray's icon shows the service.
        ASSERT_TRUE(WaitUntil([&] {
            const std::string item = "org.kde.StatusNotifierItem-" + std::to_string(tray.Pid()) + "-1";
            try {
                return CorvaneTrayTests::ReachableIcon(panel.ItemString(item, "IconName"));
            } catch (const std::exception&) {
                return false;
            }
        }, 60s));

        const fs::path planted = watched / "incoming" / "eicar.com";
        CorvaneTestSupport::WriteFile(planted, service.Eicar());
        std::optional<CorvaneTestSupport::RecordedNotification> shown;
        EXPECT_TRUE(WaitUntil([&] {
            for (const CorvaneTestSupport::RecordedNotification& one : server.Notifications())
                if (one.summary == "THREAT QUARANTINED!") shown = one;
            return shown.has_value();
        }, 60s));
        if (shown) {
            EXPECT_EQ(shown->body.rfind(planted.string(), 0), 0u) << shown->body;
            EXPECT_EQ(shown->expireTimeout, 11000);
        }
        ::kill(tray.Pid(), SIGTERM);
        EXPECT_EQ(ServiceProgramsTestSupport::WaitForExit(tray), 0);
    });
}

}  // namespace
