#include "CorvaneDesktop/Connections.h"

#include "CorvaneCommon/Detail/ApplicationUpdaterServerImpl.h"
#include "CorvaneCommon/Detail/AvcEngineServerImpl.h"
#include "CorvaneCommon/Detail/DefinitionsUpdaterSchedulerServerImpl.h"
#include "CorvaneCommon/Detail/DefinitionsUpdaterServerImpl.h"
#include "CorvaneCommon/Detail/EmailProtectionServerImpl.h"
#include "CorvaneCommon/Detail/FeedbackServerImpl.h"
#include "CorvaneCommon/Detail/GamingModeServerImpl.h"
#include "CorvaneCommon/Detail/HalvenetServerImpl.h"
#include "CorvaneCommon/Detail/IgnoreListServerImpl.h"
#include "CorvaneCommon/Detail/IncompatiblesServerImpl.h"
#include "CorvaneCommon/Detail/NetworkProtectionServerImpl.h"
#include "CorvaneCommon/Detail/NoticeServerImpl.h"
#include "CorvaneCommon/Detail/NotificationCenterServerImpl.h"
#include "CorvaneCommon/Detail/PinCodeServerImpl.h"
#include "CorvaneCommon/Detail/PromoServerImpl.h"
#include "CorvaneCommon/Detail/QuarantineServerImpl.h"
#include "CorvaneCommon/Detail/RealTimeProtectionHistoryServerImpl.h"
#include "CorvaneCommon/Detail/RealTimeProtectionServerImpl.h"
#include "CorvaneCommon/Detail/ResetServerImpl.h"
#include "CorvaneCommon/Detail/ScannerHistoryServerImpl.h"
#include "CorvaneCommon/Detail/ScannerSchedulerServerImpl.h"
#include "CorvaneCommon/Detail/ScannerServerImpl.h"
#include "CorvaneCommon/Detail/WebProtectionServerImpl.h"

#include <utility>

namespace CorvaneDesktop {
namespace {

struct Connection {
    std::string interfaceName;
    void (*create)();
    void (*connect)();
    void (*disconnect)();
    bool (*connected)();
    const void* (*callBack)();
};

template <class Server>
Connection Entry(const char* interfaceName) {
    return Connection{interfaceName,
                      [] { Server::Instance(); },
                      [] { Server::Instance()->Connect(); },
                      [] { Server::Instance()->Disconnect(); },
                      [] { return static_cast<bool>(Server::Instance()->Client()); },
                      []() -> const void* { return Server::Instance()->CallBack().get(); }};
}

const std::vector<Connection>& Connections() {
    static const std::vector<Connection> connections = {
        Entry<CorvaneCommon::PinCodeServer>("IRpcPinCode"),
        Entry<CorvaneCommon::ApplicationUpdaterServer>("IRpcApplicationUpdater"),
        Entry<CorvaneCommon::DefinitionsUpdaterServer>("IRpcDefinitionsUpdater"),
        Entry<CorvaneCommon::DefinitionsUpdaterSchedulerServer>("IRpcDefinitionsUpdaterScheduler"),
        Entry<CorvaneCommon::EmailProtectionServer>("IRpcEmailProtection"),
        Entry<CorvaneCommon::GamingModeServer>("IRpcGamingMode"),
        Entry<CorvaneCommon::IgnoreListServer>("IRpcIgnoreList"),
        Entry<CorvaneCommon::IncompatiblesServer>("IRpcIncompatibles"),
        Entry<CorvaneCommon::NetworkProtectionServer>("IRpcNetworkProtection"),
        Entry<CorvaneCommon::QuarantineServer>("IRpcQuarantine"),
        Entry<CorvaneCommon::RealTimeProtectionServer>("IRpcRealTimeProtection"),
        Entry<CorvaneCommon::ResetServer>("IRpcReset"),
        Entry<CorvaneCommon::ScannerServer>("IRpcScanner"),
        Entry<CorvaneCommon::ScannerHistoryServer>("IRpcScannerHistory"),
        Entry<CorvaneCommon::ScannerSchedulerServer>("IRpcScannerScheduler"),
        Entry<CorvaneCommon::WebProtectionServer>("IRpcWebProtection"),
        Entry<CorvaneCommon::PromoServer>("IRpcPromo"),
        Entry<CorvaneCommon::NotificationCenterServer>("IRpcNotificationCenter"),
        Entry<CorvaneCommon::FeedbackServer>("IRpcFeedback"),
        Entry<CorvaneCommon::HalvenetServer>("IRpcHalvenet"),
        Entry<CorvaneCommon::NoticeServer>("IRpcNotice"),
        Entry<CorvaneCommon::AvcEngineServer>("IRpcAvcEngine"),
        Entry<CorvaneCommon::RealTimeProtectionHistoryServer>("IRpcRealTimeProtectionHistory"),
    };
    return connections;
}

// Set by tests on the user-interface thread before the loop runs.
std::function<void(const std::string&)>& DisconnectObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

void Disconnect(const Connection& connection) {
    if (DisconnectObserver()) DisconnectObserver()(connection.interfaceName);
    connection.disconnect();
}

}  // namespace

const std::vector<std::string>& ConnectionOrder() {
    static const std::vector<std::string> order = [] {
        std::vector<std::string> names;
        for (const Connection& connection : Connections()) names.push_back(connection.interfaceName);
        return names;
    }();
    return order;
}

void CreateConnections() {
    for (const Connection& connection : Connections()) connection.create();
}

void ConnectAll() {
    for (const Connection& connection : Connections()) connection.connect();
}

void DisconnectAll() {
    const std::vector<Connection>& connections = Connections();
    for (std::size_t row = 1; row < connections.size(); ++row) Disconnect(connections[row]);
    Disconnect(connections.front());
}

void SetDisconnectObserverForTesting(std::function<void(const std::string& interfaceName)> observer) {
    DisconnectObserver() = std::move(observer);
}

std::size_t ConnectedCountForTesting() {
    std::size_t count = 0;
    for (const Connection& connection : Connections()) count += connection.connected() ? 1 : 0;
    return count;
}

std::vector<const void*> CallBacksForTesting() {
    std::vector<const void*> callBacks;
    for (const Connection& connection : Connections()) callBacks.push_back(connection.callBack());
    return callBacks;
}

}  // namespace CorvaneDesktop
