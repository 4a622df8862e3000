// The firewall's question end to end, in a network namespace of the test's own with a second host on a veth pair:
// the real service asks about traffic no rule matches (its default action is to ask), the real tray puts the
// question to the session's notification server, and the user's Block through it becomes a rule the firewall
// enforces.

#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestNotificationServer.h"
#include "CorvaneTestSupport/TestPanel.h"
#include "InstallCopy.h"
#include "InstalledService.h"
#include "NetworkProtectionStore.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <csignal>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;
using ServiceProgramsTestSupport::WaitUntil;

fs::path DataFolder() { return fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11"; }

// The store of a firewall that is on and asks about every program no rule names.
void StoreAskingFirewall() {
    const fs::path options = DataFolder() / "Options";
    fs::create_directories(options);
    sqlitepp::session store((options / "NetworkProtection.db").string());
    IntegrationTests::CreateNetworkProtectionStore(store, 2);
}

std::string RuleActionsOf(const std::string& program) {
    sqlitepp::session store((DataFolder() / "Options" / "NetworkProtection.db").string());
    std::optional<std::string> value;
    std::string all;
    sqlitepp::statement statement(store);
    statement << "select action from rules where process_path = :path", sqlitepp::into(value),
        sqlitepp::use(fs::path(program).wstring());
    while (statement.exec()) all += (all.empty() ? "" : ";") + value.value_or("NULL");
    return all;
}

TEST(TrayNetworkRule, AProgramsTrafficIsAskedAboutAndBlockThroughTheNotificationIsEnforced) {
    CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    const CorvaneTestSupport::TemporaryFolder data;
    const CorvaneTestSupport::ScopedEnvironment appData("CORVANE_COMMON_APPDATA", data.Path().string());
    CorvaneTestSupport::PeerNamespace peer;
    ASSERT_TRUE(peer.Ready()) << peer.Failure();
    const int server = CorvaneTestSupport::ListenTcp(peer.Socket(AF_INET, SOCK_STREAM), "0.0.0.0", 8000);
    ASSERT_GE(server, 0);
    const CorvaneTestSupport::TemporaryFolder root;
    const fs::path folder = CorvaneTrayTests::CopyInstallTreeWithSkin(CORVANE_INSTALL_ROOT, root.Path());
    const fs::path probe = root.Path() / "programs" / "asker" / "probe";
    fs::create_directories(probe.parent_path());
    fs::copy_file(CONNECT_PROBE, probe);
    const auto connects = [&] {
        return CorvaneTestSupport::RunProgram({probe.string(), peer.PeerAddress(), "8000"}) == 0;
    };
    StoreAskingFirewall();

    IntegrationTests::RunningService service(folder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(WaitUntil(
        [] { return CorvaneTestSupport::RunProgram({"nft", "list", "table", "inet", "corvane_firewall"}) == 0; }));
    CorvaneTestSupport::PrivateSessionBus bus;
    CorvaneTestSupport::TestNotificationServer notifications(bus.Address(), {"body", "actions"});
    CorvaneTestSupport::TestPanel panel(bus.Address());
    Platform::Processes::Child tray = ServiceProgramsTestSupport::StartProgram(
        folder / "CorvaneTray", {}, {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()});
    const std::string item = "org.kde.StatusNotifierItem-" + std::to_string(tray.Pid()) + "-1";
    ASSERT_TRUE(panel.WaitForRegistrations(1));
    ASSERT_TRUE(WaitUntil([&] { return CorvaneTrayTests::ReachableIcon(panel.ItemString(item, "IconName")); }, 60s));

    // The program's traffic waits for a verdict; the tray asks.
    auto first = std::async(std::launch::async, connects);
    std::optional<CorvaneTestSupport::RecordedNotification> question;
    ASSERT_TRUE(WaitUntil([&] {
        for (const CorvaneTestSupport::RecordedNotification& one : notifications.Notifications())
            if (one.body == probe.string()) question = one;
        return question.has_value();
    }, 60s));
    first.wait();
    EXPECT_EQ(question->summary, "Allow this program to reach the network?");

    // Block, as the user presses it on the notification: a rule of the program that the firewall enforces.
    notifications.Invoke(question->id, "network-protection-rule-deny");
    EXPECT_TRUE(WaitUntil([&] { return RuleActionsOf(probe.string()) == "1"; }, 30s)) << RuleActionsOf(probe.string());
    EXPECT_TRUE(WaitUntil([&] { return !connects(); }, 30s));

    ::kill(tray.Pid(), SIGTERM);
    EXPECT_EQ(ServiceProgramsTestSupport::WaitForExit(tray), 0);
    ::close(server);
}

}  // namespace
