// The tray's connection set as the start makes it and the application connection's signals connect and drop it,
// against the fake service.

#include "TrayTestSupport.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneTray/Connections.h"

#include <algorithm>
#include <map>

namespace CorvaneTrayTests {
namespace {

using CorvaneServiceKernel::IRpcApplication;
using FakeService::Record;

class TrayConnectionsTest : public TrayTest {
  protected:
    // The interfaces in the order their Identify reached the fake, each once.
    std::vector<std::string> IdentifyOrder() const {
        std::vector<std::string> order;
        for (const Record& record : fake_->Records()) {
            if (!record.IsIdentify()) continue;
            if (std::find(order.begin(), order.end(), record.interfaceName) == order.end())
                order.push_back(record.interfaceName);
        }
        return order;
    }

    // Every callback of each interface, with default values, sent to the tray's callback connection, whose
    // answers run before the next interface's: how many clients took each, by interface and callback id. A
    // callback the tray's servant refused, or one whose connection went, reaches none.
    template <class... Interfaces>
    void EmitEveryCallback(std::map<std::string, std::map<int, std::size_t>>& delivered) {
        (..., [&] {
            ASSERT_TRUE(fake_->WaitForCallbackClients<Interfaces>(1)) << Interfaces::getInterfaceName();
            delivered[Interfaces::getInterfaceName()] = fake_->EmitEachDefault<Interfaces>();
            RunUntilIdle();
        }());
    }
};

const std::vector<std::string> CreationOrder = {"IRpcPinCode",       "IRpcApplicationUpdater", "IRpcRealTimeProtection",
                                                "IRpcScanner",       "IRpcScannerHistory",     "IRpcGamingMode",
                                                "IRpcWebProtection", "IRpcEmailProtection",    "IRpcNetworkProtection",
                                                "IRpcPromo",         "IRpcNotificationCenter", "IRpcNotice",
                                                "IRpcAvcEngine"};
const std::vector<std::string> ConnectOrder = {"IRpcPinCode",        "IRpcApplicationUpdater", "IRpcScanner",
                                               "IRpcScannerHistory", "IRpcRealTimeProtection", "IRpcGamingMode",
                                               "IRpcWebProtection",  "IRpcEmailProtection",    "IRpcNetworkProtection",
                                               "IRpcPromo",          "IRpcNotificationCenter", "IRpcNotice",
                                               "IRpcAvcEngine"};
const std::vector<std::string> DisconnectOrder = {"IRpcApplicationUpdater",
                                                  "IRpcScanner",
                                                  "IRpcScannerHistory",
                                                  "IRpcRealTimeProtection",
                                                  "IRpcGamingMode",
                                                  "IRpcWebProtection",
                                                  "IRpcEmailProtection",
                                                  "IRpcNetworkProtection",
                                                  "IRpcPromo",
                                                  "IRpcNotificationCenter",
                                                  "IRpcNotice",
                                                  "IRpcAvcEngine",
                                                  "IRpcPinCode"};

TEST_F(TrayConnectionsTest, UpAtStartFourteenConnectionsOneStartAndTheThirteenConnectedInTheirOrder) {
    auto& set = CorvaneTray::Connections();
    EXPECT_EQ(set.CreationOrder(), CreationOrder);
    EXPECT_EQ(set.ConnectOrder(), ConnectOrder);
    EXPECT_EQ(set.DisconnectOrder(), DisconnectOrder);
    std::vector<std::string> connected;
    set.SetConnectObserverForTesting([&](const std::string& name) { connected.push_back(name); });
    std::vector<std::string> order;
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    application->OnConnected([&] { order.push_back("Connected"); });
    application->OnStarted([&] { order.push_back("Started"); });
    Open();
    std::vector<std::string> expected = {"IRpcApplication"};
    expected.insert(expected.end(), CreationOrder.begin(), CreationOrder.end());
    EXPECT_EQ(IdentifyOrder(), expected);
    EXPECT_EQ(set.ConnectedCount(), 13u);
    EXPECT_EQ(CountCalls<IRpcApplication::Method::Start>(), 1u);
    // The live connections answered their pings: remade in the connect order, none made anew.
    EXPECT_EQ(connected, ConnectOrder);
    EXPECT_EQ(IdentifyOrder(), expected);
    EXPECT_EQ(order, (std::vector<std::string>{"Connected", "Started"}));
    EXPECT_EQ(logger_->Count(4000, L""), 0u);
    set.SetConnectObserverForTesting(nullptr);
}

TEST_F(TrayConnectionsTest, DownAtStartFourteenFailureLinesThenTheWholeOrderWhenTheServiceComes) {
    fake_->Stop();
    Open();
    std::size_t failures = 0;
    for (const LoggerTests::RecordedLine& line : logger_->Lines()) failures += line.level == 4000 ? 1 : 0;
    // The application connection's at creation and at the first ping step, and the thirteen others' at creation.
    EXPECT_GE(failures, 14u);
    EXPECT_EQ(CorvaneTray::Connections().ConnectedCount(), 0u);
    EXPECT_EQ(Icon().iconId, CorvaneTray::View::ITray::DisabledIcon);

    fake_->ClearRecords();
    fake_->Start();
    Ping();
    std::vector<std::string> expected = {"IRpcApplication"};
    expected.insert(expected.end(), ConnectOrder.begin(), ConnectOrder.end());
    EXPECT_EQ(IdentifyOrder(), expected);
    EXPECT_EQ(CountCalls<IRpcApplication::Method::Start>(), 1u);
    EXPECT_EQ(Icon().iconId, CorvaneTray::View::ITray::ActiveIcon);
}

TEST_F(TrayConnectionsTest, AStopDropsTheThirteenBeforeTheIconTurnsAndARestartKeepsEverySubscription) {
    Open();
    auto& set = CorvaneTray::Connections();
    const std::vector<const void*> callBacks = set.CallBacks();
    std::vector<std::string> dropped;
    set.SetDisconnectObserverForTesting([&](const std::string& name) {
        // The icon still shows the service: the set goes first.
        dropped.push_back(name + (Icon().iconId == CorvaneTray::View::ITray::ActiveIcon ? "" : " (icon turned)"));
    });
    fake_->Stop();
    Ping();
    EXPECT_EQ(dropped, DisconnectOrder);
    EXPECT_EQ(set.ConnectedCount(), 0u);
    EXPECT_EQ(Icon().iconId, CorvaneTray::View::ITray::DisabledIcon);
    EXPECT_EQ(logger_->Count(2000, L"service disconnected. set disabled icon"), 1u);
    set.SetDisconnectObserverForTesting(nullptr);

    fake_->Start();
    Ping();
    EXPECT_EQ(set.ConnectedCount(), 13u);
    EXPECT_EQ(set.CallBacks(), callBacks);
    EXPECT_EQ(Icon().iconId, CorvaneTray::View::ITray::ActiveIcon);
    EXPECT_EQ(CountCalls<IRpcApplication::Method::Start>(), 2u);
    // A subscription made before the restart hears the service after it.
    fake_->Reply<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->Reply<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Enabled>(true);
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::Enabled>(true);
    EXPECT_EQ(MenuItem(L"#popup-menu-realtime-protection")->GetAttribute("enable"), L"true");
}

TEST_F(TrayConnectionsTest, TheScanHistoryConnectionComesBackAtItsNextUseAfterARestart) {
    Open();
    const auto first = CorvaneTray::ScanHistoryClient();
    ASSERT_TRUE(first);
    // In use again while alive: the same connection.
    EXPECT_EQ(CorvaneTray::ScanHistoryClient(), first);
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    const auto second = CorvaneTray::ScanHistoryClient();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The new connection's callback side is taken over right after it was asked for, not at once.
    ASSERT_TRUE(fake_->WaitForCallbackClients<CorvaneServiceKernel::IRpcScannerHistory>(1));
    EXPECT_EQ((fake_->Emit<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::ReportAdded>(std::uint64_t{5})), 1u);
}

TEST_F(TrayConnectionsTest, TheScanHistoryConnectionFirstUsedWhileTheServiceIsDownIsEmpty) {
    fake_->Stop();
    Open();
    EXPECT_FALSE(CorvaneTray::ScanHistoryClient());
    fake_->Start();
    Ping();
    EXPECT_TRUE(CorvaneTray::ScanHistoryClient());
}

TEST_F(TrayConnectionsTest, EveryCallbackOfTheFourteenInterfacesIsAccepted) {
    namespace Kernel = CorvaneServiceKernel;
    Open();
    ASSERT_TRUE(CorvaneTray::ScanHistoryClient());
    std::map<std::string, std::map<int, std::size_t>> delivered;
    // The application's last: its Close and requests follow every other callback.
    EmitEveryCallback<Kernel::IRpcPinCode, Kernel::IRpcApplicationUpdater, Kernel::IRpcRealTimeProtection,
                      Kernel::IRpcScanner, Kernel::IRpcGamingMode, Kernel::IRpcWebProtection,
                      Kernel::IRpcEmailProtection, Kernel::IRpcNetworkProtection, Kernel::IRpcPromo,
                      Kernel::IRpcNotificationCenter, Kernel::IRpcNotice, Kernel::IRpcAvcEngine,
                      Kernel::IRpcScannerHistory, IRpcApplication>(delivered);
    ASSERT_EQ(delivered.size(), 14u);
    std::size_t callbacks = 0;
    for (const auto& [name, ids] : delivered) {
        EXPECT_FALSE(ids.empty()) << name;
        for (const auto& [id, reached] : ids) {
            EXPECT_EQ(reached, 1u) << name << " callback " << id;
            ++callbacks;
        }
    }
    EXPECT_GT(callbacks, 100u);
    // None dropped on the way, and nothing the tray did in answer failed.
    EXPECT_EQ(fake_->CallbackClients<Kernel::IRpcScanner>(), 1u);
    EXPECT_EQ(fake_->CallbackClients<IRpcApplication>(), 1u);
    EXPECT_EQ(logger_->Count(4000, L""), 0u);
    EXPECT_EQ(CorvaneTray::Connections().ConnectedCount(), 13u);
}

}  // namespace
}  // namespace CorvaneTrayTests
