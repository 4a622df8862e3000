// The notification center through the real service without definitions: what a program's home page reads, a
// postponement that reaches the program as a callback and survives a restart of the service.
#include "InstalledService.h"

#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <sqlitepp/sqlitepp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using ServiceProgramsTestSupport::WaitUntil;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

typedef Kernel::RcfClient<Kernel::IRpcNotificationCenter> CenterClient;

// Identifies once the service serves the interface.
bool Reach(CenterClient& client) {
    // Only RCF's own exceptions mean "not yet" and lead to another try; anything else ends the
    // test. The result is false when the wait runs out.
    return WaitUntil([&] {
        try {
            client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
            return true;
        } catch (const RCF::Exception&) {
            return false;
        }
    });
}

TEST(NotificationCenterIntegration, WithoutDefinitionsTheCenterShowsThemMissingAndKeepsAPostponement) {
    const CorvaneTestSupport::TemporaryFolder folder;
    CopyInstallTree(InstallRoot, folder.Path() / "install");
    const fs::path installFolder = folder.Path() / "install" / InstallFolderName;
    const RCF::RcfInitDeinit framework;
    // An optional lets one test stop the service and start it again on the same install tree,
    // which the check after the restart needs.
    std::optional<RunningService> service;
    service.emplace(installFolder);
    ASSERT_TRUE(service->Started());
    {
        CenterClient client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcNotificationCenter>()));
        ASSERT_TRUE(Reach(client));
        // Atomic because the callback server raises it from a thread of its own while the test
        // reads it.
        std::atomic<int> changed{0};
        RCF::ScriptedServant<Kernel::IRpcNotificationCenterSignal> receiver;
        receiver.on<Kernel::IRpcNotificationCenterSignal::Method::Changed>([&] { ++changed; });
        // Declared after the counter and the receiver, so it is destroyed before them and no
        // callback can reach an object already gone.
        RCF::RcfServer callbacks{RCF::Win32NamedPipeEndpoint()};
        callbacks.bind<Kernel::IRpcNotificationCenterSignal>(receiver);
        callbacks.start();
        RCF::createCallbackConnection(client, callbacks);

        EXPECT_EQ(client.ProtectionStatus(), Kernel::ProtectionStatus::Inactive);
        EXPECT_TRUE(client.Actual(Kernel::NotificationType::NoDefinitions));
        // Kept as the baseline: the postponement must lower the count by exactly one, however
        // often the loop below repeats it.
        const std::uint64_t count = client.ActualNotificationsCount();
        EXPECT_GE(count, 1u);
        // The callback connection is recorded on the service's side shortly after it opens.
        ASSERT_TRUE(WaitUntil([&] {
            client.Action(Kernel::NotificationType::NoDefinitions, Kernel::NotificationAction::Postponed);
            return changed > 0;
        }));
        EXPECT_TRUE(client.Postponed(Kernel::NotificationType::NoDefinitions));
        EXPECT_EQ(client.ActualNotificationsCount(), count - 1);
    }
    // The first service is gone before the second starts, so the postponement read next can only
    // come from what was stored on disk.
    service.reset();

    service.emplace(installFolder);
    ASSERT_TRUE(service->Started());
    {
        CenterClient client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcNotificationCenter>()));
        ASSERT_TRUE(Reach(client));
        EXPECT_TRUE(client.Postponed(Kernel::NotificationType::NoDefinitions));
    }
    service.reset();

    const fs::path database = fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11" / "Options" /
                              "NotificationCenter.db";
    struct stat status {};
    ASSERT_EQ(::stat(database.c_str(), &status), 0);
    // The mask drops the file type bits and keeps the permissions: the owner may read and write,
    // nobody else may do either.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    sqlitepp::session session(database.string(), sqlitepp::open_flags::read_only);
    sqlitepp::statement select(session);
    std::int32_t type = -1, action = -1;
    std::string time;
    select << "select type, action, time from notifications", sqlitepp::into(type), sqlitepp::into(action),
        sqlitepp::into(time);
    ASSERT_TRUE(select.exec());
    EXPECT_EQ(type, 1);
    EXPECT_EQ(action, 2);
    // A time such as "20240131T101500" has 15 characters with the T at index 8. The length is
    // checked first, so a shorter text fails the check instead of being read past its end.
    EXPECT_EQ(time.size() >= 15 ? time[8] : ' ', 'T') << time;
    // A second row would mean that a repeated postponement had been added rather than kept as one.
    EXPECT_FALSE(select.exec());
}

}  // namespace
}  // namespace IntegrationTests
