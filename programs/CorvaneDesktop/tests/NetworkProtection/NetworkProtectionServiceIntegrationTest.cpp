// The network protection pages in this process's page tree against the real service with the firewall module,
// started from a copy of the install tree, as root in the program's own network namespace (the only packet filter
// it changes), with a second host on a veth pair listening on TCP 8000-8002.

#include "NetworkProtectionTestSupport.h"

#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcReset.h"
#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "FileSystemHelper/Descriptor.h"
#include "InstalledService.h"
#include "MarkupFrame/ISelectElement.h"
#include "NobodyProgram.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceClient.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace CorvaneDesktopTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using namespace std::chrono_literals;
using CorvaneNetworkProtection::Action;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const std::vector<const wchar_t*> FourStates = {L"on",      L"off",     L"not-installed", L"not-initialized",
                                                L"enabled", L"disabled"};
const std::vector<const wchar_t*> ThreeStates = {L"on", L"off", L"not-initialized", L"enabled", L"disabled"};
const std::wstring Settings = L"NetworkProtectionAdvancedSettings";
const std::wstring SettingsPrefix = L"#network-protection-advanced-settings-";

bool TableListed() { return CorvaneTestSupport::RunProgram({"nft", "list", "table", "inet", "corvane_firewall"}) == 0; }

class NetworkProtectionServiceTest : public NetworkProtectionPageTest {
  protected:
    void SetUp() override {
        CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
        peer_ = std::make_unique<CorvaneTestSupport::PeerNamespace>();
        ASSERT_TRUE(peer_->Ready()) << peer_->Failure();
        for (const unsigned short port : {8000, 8001, 8002}) {
            servers_.emplace_back(CorvaneTestSupport::ListenTcp(peer_->Socket(AF_INET, SOCK_STREAM), "0.0.0.0", port));
            ASSERT_GE(servers_.back().Get(), 0);
        }
        IntegrationTests::CopyInstallTree(InstallRoot, installRoot_);
        PageTree::SetUp();
        set_ = true;
        // The real service serves the sockets here.
        fake_.reset();
    }
    void TearDown() override {
        service_.reset();
        if (set_) PageTree::TearDown();
    }

    // The service started with its PIN lock (a change sent before the kernel hands the servers the lock is
    // dropped) and the firewall initialised; false after a minute.
    bool StartService() {
        service_.emplace(installRoot_ / IntegrationTests::InstallFolderName);
        if (!service_->Started() || !IntegrationTests::MarkPinSetUpCompleted()) return false;
        auto client = Kernel::RcfClient<Kernel::IRpcNetworkProtection>(
            RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcNetworkProtection>()));
        if (!IntegrationTests::IdentifiedOnceServed(client)) return false;
        return ServiceProgramsTestSupport::WaitUntil(
            [] {
                try {
                    return Direct<Kernel::IRpcNetworkProtection>().Initialized() &&
                           Direct<Kernel::IRpcPinCode>().Initialized();
                } catch (const std::exception&) {
                    return false;
                }
            },
            60s);
    }
    bool Connects(unsigned short port) {
        const FileSystemHelper::Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        return CorvaneTestSupport::ConnectTcp(socket.Get(), peer_->PeerAddress(), port, 2000);
    }
    bool Shows(const std::wstring& page, const std::wstring& prefix, const std::vector<const wchar_t*>& suffixes,
               const std::string& drawn) {
        return driver_->RunUntil([&] { return DrawnOf(page, prefix, suffixes) == drawn; }, 60s);
    }
    std::string Main() { return DrawnOf(L"NetworkProtection", L"#network-protection", FourStates); }
    std::int32_t ListedAction() {
        return Element(Settings, SettingsPrefix + L"default-action")->AsSelect()->SelectedValue();
    }
    using NetworkProtectionPageTest::Choose;
    bool Choose(Action::Enum action) {
        const bool chosen = driver_->Select(Element(Settings, SettingsPrefix + L"default-action"), action);
        RunUntilIdle();
        return chosen;
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const RCF::RcfInitDeinit framework_;
    std::unique_ptr<CorvaneTestSupport::PeerNamespace> peer_;
    std::vector<FileSystemHelper::Descriptor> servers_;
    std::optional<IntegrationTests::RunningService> service_;
    bool set_ = false;
};

TEST_F(NetworkProtectionServiceTest, ThePagesSwitchTheFirewallChangeItsSettingsAndComeBackAfterAReset) {
    ASSERT_TRUE(StartService());
    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-network-protection"));
    // After Started the main page shows the firewall as the service has it.
    const bool wasOn = Direct<Kernel::IRpcNetworkProtection>().Enabled();
    ASSERT_TRUE(Shows(L"NetworkProtection", L"#network-protection", FourStates, wasOn ? "on enabled" : "off disabled"))
        << Main();
    if (!wasOn) {
        ASSERT_TRUE(PageTree::Click(L"NetworkProtection", L"#network-protection-disabled"));
        ASSERT_TRUE(Shows(L"NetworkProtection", L"#network-protection", FourStates, "on enabled")) << Main();
    }
    ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil(TableListed));

    // Switched off from the page: the engine's table leaves the namespace; switched on, it comes back.
    ASSERT_TRUE(PageTree::Click(L"NetworkProtection", L"#network-protection-enabled"));
    ASSERT_TRUE(Shows(L"NetworkProtection", L"#network-protection", FourStates, "off disabled")) << Main();
    EXPECT_FALSE(Direct<Kernel::IRpcNetworkProtection>().Enabled());
    EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil([] { return !TableListed(); }));
    EXPECT_TRUE(Element(L"NetworkProtection", L"#network-protection-advanced-settings")->IsDisabled());
    ASSERT_TRUE(PageTree::Click(L"NetworkProtection", L"#network-protection-disabled"));
    ASSERT_TRUE(Shows(L"NetworkProtection", L"#network-protection", FourStates, "on enabled")) << Main();
    EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil(TableListed));

    // The advanced settings: the default action Deny refuses a connection to the peer's port, Allow lets it pass.
    ASSERT_TRUE(PageTree::Click(L"NetworkProtection", L"#network-protection-advanced-settings"));
    ASSERT_TRUE(IsShown(Settings));
    const Action::Enum before = Direct<Kernel::IRpcNetworkProtection>().DefaultAction();
    ASSERT_TRUE(driver_->RunUntil([&] { return ListedAction() == before; }, 60s)) << ListedAction();
    ASSERT_TRUE(Connects(8000));
    ASSERT_TRUE(Choose(Action::Deny));
    EXPECT_TRUE(driver_->RunUntil([&] { return ListedAction() == Action::Deny; }, 60s));
    EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil([this] { return !Connects(8000); }, 30s));
    ASSERT_TRUE(Choose(Action::Allow));
    EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil([this] { return Connects(8000); }, 30s));
    EXPECT_EQ(Direct<Kernel::IRpcNetworkProtection>().DefaultAction(), Action::Allow);

    // Port-scan blocking switched off and on: each time the service's callback brings the page's new state.
    const std::wstring portScans = SettingsPrefix + L"block-port-scans";
    const bool blocking = Direct<Kernel::IRpcNetworkProtection>().EnabledBlockPortScans();
    ASSERT_TRUE(Shows(Settings, portScans, ThreeStates, blocking ? "on enabled" : "off disabled"));
    for (const bool on : {!blocking, blocking}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(PageTree::Click(Settings, portScans + (on ? L"-disabled" : L"-enabled")));
        EXPECT_TRUE(Shows(Settings, portScans, ThreeStates, on ? "on enabled" : "off disabled"))
            << DrawnOf(Settings, portScans, ThreeStates);
        EXPECT_EQ(Direct<Kernel::IRpcNetworkProtection>().EnabledBlockPortScans(), on);
    }

    // A reset of all settings from the test's own client: the section back on its main page.
    ASSERT_TRUE(IsShown(Settings));
    Direct<Kernel::IRpcReset>().Reset();
    EXPECT_TRUE(driver_->RunUntil([&] { return IsShown(L"NetworkProtection"); }, 60s));
    EXPECT_FALSE(IsShown(Settings));
    // No call of the section's pages failed.
    for (const auto& line : logger_->Find(4000, L"RCF::"))
        EXPECT_EQ(line.function.find("CorvaneDesktop::Presenter::NetworkProtection"), std::string::npos)
            << line.function << ": " << StringHelper::ToNarrow(line.message);
}

fs::path DataFolder() { return fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11"; }

std::int64_t StoredRules() {
    sqlitepp::session store((DataFolder() / "Options" / "NetworkProtection.db").string());
    std::int64_t count = -1;
    sqlitepp::statement statement(store);
    statement << "select count(*) from rules", sqlitepp::into(count);
    statement.exec();
    return count;
}

TEST_F(NetworkProtectionServiceTest, ZonesAndRulesFromThePagesChangeWhatReachesThePeer) {
    // The veth end's friendly name is its alias, given in this program's own namespace.
    ASSERT_EQ(CorvaneTestSupport::RunProgram({"ip", "link", "set", peer_->LocalName(), "alias", "Corvane test wire"}),
              0);
    ASSERT_TRUE(StartService());
    if (!Direct<Kernel::IRpcNetworkProtection>().Enabled()) Direct<Kernel::IRpcNetworkProtection>().Enable(true);
    Direct<Kernel::IRpcNetworkProtection>().DefaultAction(Action::Allow);
    ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil([] {
        return Direct<Kernel::IRpcNetworkProtection>().Enabled() &&
               Direct<Kernel::IRpcNetworkProtection>().DefaultAction() == Action::Allow && TableListed();
    }));
    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-network-protection"));
    auto& section = Page<CorvaneDesktop::View::INetworkProtectionCoordinator>(L"NetworkProtectionCoordinator");

    // The adapters: the veth end by its friendly name, and the loopback.
    section.ShowAdaptersSettings();
    const std::wstring adapters = L"#network-protection-adapters-settings-adapters-table";
    const auto rowOf = [&](const std::string& name) -> std::size_t {
        for (std::size_t i = 1; i < 9; ++i)
            if (RowOf(L"NetworkProtectionAdaptersSettings", adapters, i, "adapter-index", 2).find("|" + name + "|") !=
                std::string::npos)
                return i;
        return 0;
    };
    ASSERT_TRUE(driver_->RunUntil([&] { return rowOf("Corvane test wire") && rowOf("lo"); }, 60s));
    EXPECT_NE(RowOf(L"NetworkProtectionAdaptersSettings", adapters, rowOf("Corvane test wire"), "adapter-index", 2)
                  .find("|veth"),
              std::string::npos);
    ASSERT_TRUE(driver_->Click(Element(L"NetworkProtectionAdaptersSettings", adapters)
                                   ->AsTable()
                                   ->Row(rowOf("Corvane test wire"))
                                   ->QuerySelector(L"button")));
    RunUntilIdle();
    ASSERT_TRUE(IsShown(L"NetworkProtectionAdapterSettings"));

    // A zone denying the peer: shown once the service reports it, and the peer is refused; removed, it passes.
    const std::wstring zones = L"#network-protection-adapter-settings-zones";
    const std::string peer = peer_->PeerAddress();
    ASSERT_TRUE(Connects(8000));
    // The service here has no definitions: the window's offer to get them would cover the boxes.
    Window().HideAllLightBoxes();
    ASSERT_TRUE(PageTree::Click(L"NetworkProtectionAdapterSettings", L"#network-protection-adapter-settings-add-zone"));
    ASSERT_TRUE(Type(L"NetworkProtectionAddZone", L"#network-protection-add-zone-ip", StringHelper::ToWide(peer)))
        << ShownLightBox();
    ASSERT_TRUE(Choose(L"NetworkProtectionAddZone", L"#network-protection-add-zone-action", Action::Deny));
    ASSERT_TRUE(PageTree::Click(L"NetworkProtectionAddZone", L"#network-protection-add-zone-save"));
    EXPECT_TRUE(driver_->RunUntil(
        [&] {
            return RowOf(L"NetworkProtectionAdapterSettings", zones, 1, "zone-index", 2) ==
                   "0|" + peer + "|Deny checked";
        },
        60s))
        << RowOf(L"NetworkProtectionAdapterSettings", zones, 1, "zone-index", 2);
    EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil([this] { return !Connects(8000); }, 30s));
    ASSERT_TRUE(
        PageTree::Click(L"NetworkProtectionAdapterSettings", L"#network-protection-adapter-settings-remove-zone"));
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-left"));
    EXPECT_TRUE(driver_->RunUntil(
        [&] { return RowOf(L"NetworkProtectionAdapterSettings", zones, 1, "zone-index", 2) == "-|| disabled"; }, 60s));
    EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil([this] { return Connects(8000); }, 30s));

    // A rule for this program through the form: TCP to the peer's port 8001, denied.
    section.ShowApplicationsRules();
    const std::wstring rules = L"#network-protection-applications-rules-table";
    const std::wstring form = L"#network-protection-add-rule-";
    const std::wstring program = fs::read_symlink("/proc/self/exe").wstring();
    const std::int64_t storedBefore = StoredRules();
    ASSERT_TRUE(Connects(8001));
    ASSERT_TRUE(
        PageTree::Click(L"NetworkProtectionApplicationsRules", L"#network-protection-applications-rules-add-rule"));
    ASSERT_TRUE(Type(L"NetworkProtectionAddRule", form + L"program-path", program));
    ASSERT_TRUE(PageTree::Click(L"NetworkProtectionAddRule", form + L"protocol-tcp"));
    ASSERT_TRUE(PageTree::Click(L"NetworkProtectionAddRule", form + L"remote-address-specific"));
    ASSERT_TRUE(Type(L"NetworkProtectionAddRule", form + L"remote-address-ip", StringHelper::ToWide(peer)));
    ASSERT_TRUE(Type(L"NetworkProtectionAddRule", form + L"remote-address-port", L"8001"));
    ASSERT_TRUE(Choose(L"NetworkProtectionAddRule", form + L"permission", Action::Deny));
    ASSERT_TRUE(PageTree::Click(L"NetworkProtectionAddRule", form + L"save"));
    const std::string shown = StringHelper::ToNarrow(program);
    const auto ruleRow = [&] { return RowOf(L"NetworkProtectionApplicationsRules", rules, 1, "rule-index", 3); };
    EXPECT_TRUE(driver_->RunUntil([&] { return ruleRow() == "0|" + shown + "|TCP|Deny checked"; }, 60s)) << ruleRow();
    EXPECT_EQ(StoredRules(), storedBefore + 1);
    EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil([this] { return !Connects(8001); }, 30s));
    EXPECT_TRUE(Connects(8000));

    // Edited to Allow, 8001 passes; removed, the rule leaves the store.
    ASSERT_TRUE(
        PageTree::Click(L"NetworkProtectionApplicationsRules", L"#network-protection-applications-rules-edit-rule"));
    ASSERT_TRUE(Choose(L"NetworkProtectionAddRule", form + L"permission", Action::Allow));
    ASSERT_TRUE(PageTree::Click(L"NetworkProtectionAddRule", form + L"save"));
    EXPECT_TRUE(driver_->RunUntil([&] { return ruleRow() == "0|" + shown + "|TCP|Allow checked"; }, 60s)) << ruleRow();
    EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil([this] { return Connects(8001); }, 30s));
    ASSERT_TRUE(
        PageTree::Click(L"NetworkProtectionApplicationsRules", L"#network-protection-applications-rules-remove-rule"));
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-left"));
    EXPECT_TRUE(driver_->RunUntil([&] { return ruleRow() == "-||| disabled"; }, 60s)) << ruleRow();
    EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil([&] { return StoredRules() == storedBefore; }, 30s));

    // A reversed range from this test's own client: refused with its reason, the store as it was.
    Kernel::Rule reversed;
    reversed.Protocol = 6;
    reversed.RemotePorts = {{9000, 8000}};
    try {
        Direct<Kernel::IRpcNetworkProtection>().AddRule(reversed);
        ADD_FAILURE() << "accepted";
    } catch (const RCF::RemoteException& error) {
        EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException);
        EXPECT_EQ(error.getErrorString(), "a port range from 9000 down to 8000");
    }
    EXPECT_EQ(StoredRules(), storedBefore);
    for (const auto& line : logger_->Find(4000, L"RCF::"))
        EXPECT_EQ(line.function.find("CorvaneDesktop::Presenter::NetworkProtection"), std::string::npos)
            << line.function << ": " << StringHelper::ToNarrow(line.message);
}

// Where the refusal's program, run as `nobody` by the test below, finds the running service's sockets.
const char* const ServiceSockets = "CORVANE_TEST_NETWORK_REFUSAL_RPC_DIR";

TEST_F(NetworkProtectionServiceTest, AUserOutsideTheAdministratorsIsOfferedNoSwitchOffAndTheFirewallStaysOn) {
    CORVANE_SKIP_UNLESS_NOBODY_MAY_RUN_THIS_PROGRAM();
    ASSERT_TRUE(StartService());
    if (!Direct<Kernel::IRpcNetworkProtection>().Enabled()) Direct<Kernel::IRpcNetworkProtection>().Enable(true);
    ASSERT_TRUE(
        ServiceProgramsTestSupport::WaitUntil([] { return Direct<Kernel::IRpcNetworkProtection>().Enabled(); }));
    ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil(TableListed));
    ExpectPassedAsNobody(ServiceSockets, "NetworkProtectionRefusalProgram.*");
    EXPECT_TRUE(Direct<Kernel::IRpcNetworkProtection>().Enabled());
    EXPECT_TRUE(TableListed());
}

// The program the test above runs as `nobody`: the page tree against the service it started, whose standing of the
// caller disables the firewall's way off, with the line saying who may; a click on it does nothing. Skipped unless
// run so.
class NetworkProtectionRefusalProgram : public NobodyProgram<NetworkProtectionPageTest> {
  protected:
    NetworkProtectionRefusalProgram() : NobodyProgram(ServiceSockets) {}
};

TEST_F(NetworkProtectionRefusalProgram, TheFirewallOffIsNotOffered) {
    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    // Without definitions the dashboard asks for them in a light box of its own, which the refusal would wait
    // behind.
    Window().HideAllLightBoxes();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-network-protection"));
    const auto shown = [&] { return DrawnOf(L"NetworkProtection", L"#network-protection", FourStates); };
    ASSERT_TRUE(driver_->RunUntil([&] { return shown() == "on enabled"; }, 60s)) << shown();
    const std::wstring switchOff = L"#network-protection-enabled";
    EXPECT_TRUE(Element(L"NetworkProtection", switchOff)->IsDisabled());
    EXPECT_EQ(Element(L"NetworkProtection", L"#network-protection-administrator-only")->GetText(),
              L"Only an administrator of this computer can turn off network protection.");
    EXPECT_FALSE(PageTree::Click(L"NetworkProtection", switchOff));
    driver_->RunUntil([] { return false; }, 1s);
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(shown(), "on enabled");
    EXPECT_EQ(logger_->Count(3000, L"refused: "), 0u);
}

}  // namespace
}  // namespace CorvaneDesktopTests
