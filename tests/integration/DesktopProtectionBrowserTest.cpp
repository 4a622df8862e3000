// The protection pages of the desktop program as a person uses them through its browser view: the real service from
// a copy of the install tree inside a file system that real-time protection watches (a tmpfs mounted in a mount
// namespace of the test's own, as root), the real CorvaneDesktop with the view on a loopback port of the program's
// own network namespace, and headless chromium driven by tests/browser/protection-road.mjs. The road is cut into
// parts where the service restarts, each part a test of its own on a service of its own with one restart at most:
// the real-time switch and the real-time advanced settings across a restart of the service; the history of a
// detection, web protection with its advanced and malware-scanner settings, and parental control's presets,
// categories and excluded addresses; network protection with its default action, its adapters, a zone and an
// application rule; the notification center's old-system-scan row, the old system scan ignored from its page and
// taken off application management's ignored notifications; the PIN set from application management guarding the
// real-time switch-off after a restart; and real-time protection switched on again by its notification page's fix
// behind the PIN after a restart. Each part undoes what it changed. The script asks the test, through files in a
// folder of the run, for what only the test can do: restart the service, read a setting straight from the service,
// look at the firewall's table, connect to the second host (a peer namespace on a veth pair, listening on TCP
// 8000-8002) the firewall filters, name its address and wire, count the firewall's rules and the wire's zones, or
// take back a postponement, or have nobody write the test file under a name of its own mount namespace.

#include "BrowserRoad.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "FileSystemHelper/Descriptor.h"
#include "InstalledService.h"
#include "NobodysNamespace.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "ServiceSetting.h"
#include "WatchedService.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using namespace std::chrono_literals;

// The script and its installed packages (npm ci), in the source tree.
const fs::path BrowserTestFolder = CORVANE_BROWSER_TEST_FOLDER;
// Kept after the run, in the build tree, to look at what the browser showed.
const fs::path ScreenshotFolder = CORVANE_BROWSER_SCREENSHOTS;
// Each part's time limit (the program's, tests/integration/CMakeLists.txt). The child in the mount namespace is ended
// 5 s before it, and the road 20 s before it: a program killed at the limit would leave the service, the desktop and
// the browser running.
constexpr std::chrono::seconds TestLimit{CORVANE_ROAD_TIMEOUT};
const std::wstring TeenPreset = L"49aa38d3-9291-4a96-9335-c990d7a64800";

std::string DeepScan() {
    return Setting<Kernel::IRpcRealTimeProtection>("deep-scan", [](auto& client) { return client.DeepScan(); });
}
// Whether the old-system-scan notification is postponed, after `before` ran on the same client.
std::string SystemScanOldPostponed(
    const std::function<void(Kernel::RcfClient<Kernel::IRpcNotificationCenter>&)>& before = {}) {
    return Setting<Kernel::IRpcNotificationCenter>("postponed", [&](auto& client) {
        if (before) before(client);
        return client.Postponed(Kernel::NotificationType::SystemScanOld);
    });
}

// Whether the old-system-scan notification is ignored.
std::string SystemScanOldIgnored() {
    return Setting<Kernel::IRpcNotificationCenter>(
        "ignored", [](auto& client) { return client.Ignored(Kernel::NotificationType::SystemScanOld); });
}
// What the road changes of parental control: category 11 of Teen, the preset current at the first start, and how
// many addresses Teen excludes.
std::string ParentalControl() {
    std::string answer;
    ServiceProgramsTestSupport::WaitUntil(
        [&] {
            try {
                auto client = Direct<Kernel::IRpcWebProtection>();
                Kernel::ParentalControlPreset teen;
                client.QueryPreset(TeenPreset, teen);
                const bool on = teen.Categories.size() == 100 && teen.Categories[99 - 11] == '1';
                answer = std::string("ok category-11=") + (on ? "1" : "0") +
                         " excluded=" + std::to_string(client.ExcludeUrlsCount(TeenPreset));
                return true;
            } catch (const RCF::Exception& failure) {
                answer = std::string("the service did not answer for parental control: ") + failure.what();
                return false;
            }
        },
        30s);
    return answer;
}

std::string WebSmartScan() {
    return Setting<Kernel::IRpcWebProtection>("smart-scan", [](auto& client) { return client.SmartScanEnabled(); });
}

bool TableListed() { return CorvaneTestSupport::RunProgram({"nft", "list", "table", "inet", "corvane_firewall"}) == 0; }

// The firewall once it is as wanted (its switch and its table in the namespace), or as it still is after 30 s.
std::string Firewall(bool wanted) {
    bool enabled = !wanted;
    bool listed = !wanted;
    ServiceProgramsTestSupport::WaitUntil(
        [&] {
            try {
                enabled = Direct<Kernel::IRpcNetworkProtection>().Enabled();
            } catch (const RCF::Exception&) {
                return false;
            }
            listed = TableListed();
            return enabled == wanted && listed == wanted;
        },
        30s);
    return std::string("ok firewall=") + (enabled ? "1" : "0") + " table=" + (listed ? "1" : "0");
}

std::string DefaultAction() {
    try {
        return "ok default-action=" +
               std::to_string(static_cast<int>(Direct<Kernel::IRpcNetworkProtection>().DefaultAction()));
    } catch (const RCF::Exception& failure) {
        return std::string("the service did not answer for the default action: ") + failure.what();
    }
}

// nobody, in a user and mount namespace of its own, binds its folder at the path of root's private folder in the
// watched file system and writes the test file there: "ok <the name nobody used>", which the history shows.
std::string NamespacedDetection(const fs::path& watched, const fs::path& staged) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody || !NobodyMayUnshare()) return "nobody may not make a user and mount namespace of its own here";
    const fs::path own = watched / "nobodys-own";
    const fs::path closed = watched / "roots-private";
    fs::create_directories(own);
    fs::create_directories(closed);
    // The staged test file and the folders above it are nobody's to read, the watched folder to pass.
    std::vector<fs::path> open = {watched, staged};
    for (fs::path folder = staged.parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
        open.push_back(folder);
        if (folder == CorvaneTestSupport::TestRunRoot()) break;
    }
    for (const fs::path& path : open)
        if (::chmod(path.c_str(), path == staged ? 0644 : 0755) != 0) return "cannot open up " + path.string();
    if (::chown(own.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 || ::chmod(closed.c_str(), 0700) != 0)
        return "cannot make nobody's folder and root's";
    if (!NobodyWritesThroughBinds({{own, closed}}, {"secret.com"}, staged)) return "nobody's write did not go through";
    return "ok " + (closed / "secret.com").string();
}

// The firewall's rules and the zones of the adapter's profile, as the service holds them.
std::string FirewallLists(const std::string& adapter) {
    try {
        auto client = Direct<Kernel::IRpcNetworkProtection>();
        std::vector<Kernel::Rule> rules;
        client.QueryRules(0, 0, rules);
        Kernel::Profile profile;
        client.GetProfile(adapter, profile);
        return "ok rules=" + std::to_string(rules.size()) + " zones=" + std::to_string(profile.Zones.size());
    } catch (const RCF::Exception& failure) {
        return std::string("the service did not answer for the firewall's lists: ") + failure.what();
    }
}

// The second host the firewall filters, listening on TCP 8000-8002.
class Peer {
  public:
    Peer() {
        if (!peer_.Ready()) return;
        for (const unsigned short port : {8000, 8001, 8002})
            listening_.emplace_back(CorvaneTestSupport::ListenTcp(peer_.Socket(AF_INET, SOCK_STREAM), "0.0.0.0", port));
    }

    // What went wrong in making it; empty when it listens.
    std::string Failure() const {
        if (!peer_.Ready()) return peer_.Failure();
        for (const FileSystemHelper::Descriptor& socket : listening_)
            if (socket.Get() < 0) return "the peer does not listen";
        return {};
    }
    bool Connects(unsigned short port) const {
        const FileSystemHelper::Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        return CorvaneTestSupport::ConnectTcp(socket.Get(), peer_.PeerAddress(), port, 2000);
    }
    const char* Address() const { return peer_.PeerAddress(); }
    const std::string& Wire() const { return peer_.LocalName(); }
    // Whether port 8000 is reached, once it is as wanted or after 30 s.
    std::string Reached(bool wanted) const {
        bool reached = !wanted;
        ServiceProgramsTestSupport::WaitUntil([&] { return (reached = Connects(8000)) == wanted; }, 30s);
        return std::string("ok peer=") + (reached ? "1" : "0");
    }

  private:
    const CorvaneTestSupport::PeerNamespace peer_;
    std::vector<FileSystemHelper::Descriptor> listening_;
};

// Runs the part of the road on a service of its own, then checks that the part left the service as it found it.
void RunProtectionRoad(const std::string& part) {
    if (::geteuid() != 0) GTEST_SKIP() << "the real-time protection module needs root";
    const auto deadline = std::chrono::steady_clock::now() + TestLimit - 20s;
    const std::string missing = MissingPrerequisite(BrowserTestFolder);
    ASSERT_TRUE(missing.empty()) << missing;

    InPrivateMount(
        [&](const fs::path& watched) {
            const RCF::RcfInitDeinit framework;
            // The history step needs "Quarantine action was applied.": with nothing stored the action is Disinfect.
            WatchedService service(watched, "no file is this large", true);
            CopySkin(service.InstallFolder());
            WriteWebProtectionData(watched / "install");
            ASSERT_TRUE(service.Start());
            ASSERT_TRUE(MarkPinSetUpCompleted());
            const Peer peer;
            ASSERT_EQ(peer.Failure(), "");
            const std::string defaultActionBefore = DefaultAction();
            const std::string listsBefore = FirewallLists(peer.Wire());
            const bool lockBefore = Direct<Kernel::IRpcPinCode>().Enabled();

            // The desktop's runtime folder, the browser's profile and the staged test file lie outside the watched
            // file system: only what the road copies in is scanned.
            const CorvaneTestSupport::TemporaryFolder outside;
            const ViewFolders folders(outside.Path());
            const fs::path staged = fs::canonical(outside.Path()) / "staged" / "test-file.com";
            CorvaneTestSupport::WriteFile(staged, service.Eicar());
            const fs::path drop = watched / "drop";
            fs::create_directories(drop);

            StartedProcess desktop(ServiceProgramsTestSupport::StartProgram(service.InstallFolder() / "CorvaneDesktop",
                                                                            {}, folders.ProgramEnvironment()));
            fs::path addressFile;
            ASSERT_TRUE(WaitForAddressFile(desktop, folders, addressFile));

            const auto answer = [&](const std::string& request) -> std::string {
                if (request == "restart-service") {
                    service.Stop();
                    if (!service.Start()) return "the service did not start again";
                    return DeepScan();
                }
                // Real-time protection is off behind the PIN: on-access scanning refuses nothing after this start.
                if (request == "restart-service-protection-off") {
                    service.Stop();
                    if (!service.Start(false)) return "the service did not start again";
                    return Setting<Kernel::IRpcRealTimeProtection>("real-time",
                                                                   [](auto& client) { return client.Enabled(); });
                }
                if (request == "deep-scan") return DeepScan();
                if (request == "web-smart-scan") return WebSmartScan();
                if (request == "system-scan-old") return SystemScanOldPostponed();
                // The postponement the road made, taken back as only a reset would from the pages.
                if (request == "clear-system-scan-old")
                    return SystemScanOldPostponed([](auto& client) {
                        client.Action(Kernel::NotificationType::SystemScanOld, Kernel::NotificationAction::None);
                    });
                if (request == "system-scan-old-ignored") return SystemScanOldIgnored();
                if (request == "parental") return ParentalControl();
                if (request == "firewall-on" || request == "firewall-off") return Firewall(request == "firewall-on");
                if (request == "default-action") return DefaultAction();
                if (request == "peer-refused" || request == "peer-accepted")
                    return peer.Reached(request == "peer-accepted");
                if (request == "peer-address") return std::string("ok ") + peer.Address() + " " + peer.Wire();
                if (request == "firewall-lists") return FirewallLists(peer.Wire());
                if (request == "namespaced-detection") return NamespacedDetection(watched, staged);
                return "unknown request " + request;
            };
            const fs::path screenshots = ScreenshotFolder / "protection-road" / part;
            fs::remove_all(screenshots);
            const std::optional<int> road = RunScript(
                BrowserTestFolder, "protection-road.mjs", folders, addressFile,
                {part, (outside.Path() / "requests").string(), staged.string(), drop.string(), screenshots.string()},
                deadline, ScriptRequests{outside.Path() / "requests", answer});
            ASSERT_TRUE(road) << "the protection road's part " << part << " did not end in time (screenshots in "
                              << screenshots << ")";
            EXPECT_EQ(*road, 0) << "screenshots in " << screenshots;

            // What the part left in the service: everything as it found it.
            EXPECT_TRUE(Direct<Kernel::IRpcRealTimeProtection>().Enabled());
            EXPECT_EQ(DeepScan(), "ok deep-scan=0");
            EXPECT_EQ(WebSmartScan(), "ok smart-scan=1");
            EXPECT_TRUE(Direct<Kernel::IRpcWebProtection>().Enabled());
            EXPECT_EQ(SystemScanOldPostponed(), "ok postponed=0");
            EXPECT_EQ(SystemScanOldIgnored(), "ok ignored=0");
            EXPECT_EQ(ParentalControl(), "ok category-11=0 excluded=0");
            EXPECT_EQ(Firewall(true), "ok firewall=1 table=1");
            EXPECT_EQ(DefaultAction(), defaultActionBefore);
            EXPECT_EQ(FirewallLists(peer.Wire()), listsBefore);
            EXPECT_TRUE(peer.Connects(8000));
            // The PIN a part set guards nothing once the part turned the lock off; the others leave the lock alone.
            if (part.rfind("pin-", 0) == 0)
                EXPECT_FALSE(Direct<Kernel::IRpcPinCode>().Enabled());
            else
                EXPECT_EQ(Direct<Kernel::IRpcPinCode>().Enabled(), lockBefore);
            // The view's thread ends with the desktop's loop: the program ends on request, with success.
            EXPECT_EQ(desktop.Stop(), 0);
        },
        false, TestLimit - 5s);
}

// One test a part of the road (tests/browser/protection-road.mjs), named as there.
TEST(DesktopProtectionBrowserTest, RealTimeProtectionAndDeepScanFollowTheServiceAcrossARestart) {
    RunProtectionRoad("real-time");
}

TEST(DesktopProtectionBrowserTest, TheHistoryShowsADetectionAndWebProtectionAndParentalControlFollowTheService) {
    RunProtectionRoad("history-web-parental");
}

TEST(DesktopProtectionBrowserTest, NetworkProtectionItsDefaultActionZonesAndRulesFollowTheService) {
    RunProtectionRoad("network");
}

TEST(DesktopProtectionBrowserTest, TheOldSystemScanIsPostponedIgnoredAndTakenOffTheIgnoredNotifications) {
    RunProtectionRoad("notifications");
}

TEST(DesktopProtectionBrowserTest, ThePinSetFromTheSettingsGuardsTheRealTimeSwitchOffAfterARestart) {
    RunProtectionRoad("pin-switch-off");
}

TEST(DesktopProtectionBrowserTest, TheNotificationPagesFixSwitchesRealTimeProtectionOnBehindThePinAfterARestart) {
    RunProtectionRoad("pin-fix");
}

}  // namespace
}  // namespace IntegrationTests
