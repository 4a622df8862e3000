// End to end: the real service from a copy of the install tree and the real tray on a session bus of the test's own,
// used through the test panel as the session's panel would.

#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"
#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestPanel.h"
#include "InstallCopy.h"
#include "InstalledService.h"
#include "RCF/Exception.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <csignal>
#include <optional>
#include <string>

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

class TrayServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CorvaneTrayTests::CopyInstallTreeWithSkin(InstallRoot, installRoot_);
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
    const fs::path installRoot_ = folder_.Path() / "install";
    std::unique_ptr<CorvaneTestSupport::PrivateSessionBus> bus_ = std::make_unique<CorvaneTestSupport::PrivateSessionBus>();
    std::unique_ptr<CorvaneTestSupport::TestPanel> panel_ = std::make_unique<CorvaneTestSupport::TestPanel>(bus_->Address());
};

TEST_F(TrayServiceTest, TheTrayFollowsTheRealServiceAndItsSwitchChangesTheService) {
    std::optional<IntegrationTests::RunningService> service(std::in_place, Folder());
    ASSERT_TRUE(service->Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));
    Platform::Processes::Child tray = ServiceProgramsTestSupport::StartProgram(
        Folder() / "CorvaneTray", {}, {"DBUS_SESSION_BUS_ADDRESS=" + bus_->Address()});
    const std::string item = "org.kde.StatusNotifierItem-" + std::to_string(tray.Pid()) + "-1";
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    ASSERT_TRUE(WaitUntil([&] { return panel_->ItemString(item, "IconName") == "corvane-tray-active"; }, 30s));

    // Gaming mode from the panel: the service's own answer follows, then the menu shows it.
    const bool before = Client<Kernel::IRpcGamingMode>().Enabled();
    const auto gaming = Item(item, "Gaming mode", [&](const PanelMenuItem& entry) {
        return entry.enabled && entry.toggleState == (before ? 1 : 0);
    });
    ASSERT_TRUE(gaming);
    panel_->MenuEvent(item, "/MenuBar", gaming->id, "clicked");
    EXPECT_TRUE(WaitUntil([&] { return Client<Kernel::IRpcGamingMode>().Enabled() == !before; }, 30s));
    EXPECT_TRUE(Item(item, "Gaming mode", [&](const PanelMenuItem& entry) { return entry.toggleState == (before ? 0 : 1); }));

    // The service stops: the disabled icon and the start item; it comes back: the active icon.
    service.reset();
    EXPECT_TRUE(WaitUntil([&] { return panel_->ItemString(item, "IconName") == "corvane-tray-inactive"; }, 30s));
    EXPECT_TRUE(Item(item, "Start service", [](const PanelMenuItem& entry) { return entry.visible; }));
    service.emplace(Folder());
    ASSERT_TRUE(service->Started());
    EXPECT_TRUE(WaitUntil([&] { return panel_->ItemString(item, "IconName") == "corvane-tray-active"; }, 30s));

    // The session's bus goes: the tray ends with 0.
    panel_.reset();
    bus_.reset();
    EXPECT_EQ(ServiceProgramsTestSupport::WaitForExit(tray), 0);
}

}  // namespace
