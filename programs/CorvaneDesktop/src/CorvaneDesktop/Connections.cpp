#include "CorvaneDesktop/Connections.h"

#include "CorvaneCommon/Detail/ApplicationServerImpl.h"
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

#include "CorvaneCommon/ConnectionSet.h"

#include <utility>

namespace CorvaneDesktop {
namespace {

using CorvaneCommon::MakeConnectionEntry;

// The PIN code connection comes first and goes last: the others' protected calls rely on it.
CorvaneCommon::ConnectionSet& Connections() {
    static CorvaneCommon::ConnectionSet connections = [] {
        std::vector<CorvaneCommon::ConnectionEntry> entries = {
            MakeConnectionEntry<CorvaneCommon::PinCodeServer>("IRpcPinCode"),
            MakeConnectionEntry<CorvaneCommon::ApplicationUpdaterServer>("IRpcApplicationUpdater"),
            MakeConnectionEntry<CorvaneCommon::DefinitionsUpdaterServer>("IRpcDefinitionsUpdater"),
            MakeConnectionEntry<CorvaneCommon::DefinitionsUpdaterSchedulerServer>("IRpcDefinitionsUpdaterScheduler"),
            MakeConnectionEntry<CorvaneCommon::EmailProtectionServer>("IRpcEmailProtection"),
            MakeConnectionEntry<CorvaneCommon::GamingModeServer>("IRpcGamingMode"),
            MakeConnectionEntry<CorvaneCommon::IgnoreListServer>("IRpcIgnoreList"),
            MakeConnectionEntry<CorvaneCommon::IncompatiblesServer>("IRpcIncompatibles"),
            MakeConnectionEntry<CorvaneCommon::NetworkProtectionServer>("IRpcNetworkProtection"),
            MakeConnectionEntry<CorvaneCommon::QuarantineServer>("IRpcQuarantine"),
            MakeConnectionEntry<CorvaneCommon::RealTimeProtectionServer>("IRpcRealTimeProtection"),
            MakeConnectionEntry<CorvaneCommon::ResetServer>("IRpcReset"),
            MakeConnectionEntry<CorvaneCommon::ScannerServer>("IRpcScanner"),
            MakeConnectionEntry<CorvaneCommon::ScannerHistoryServer>("IRpcScannerHistory"),
            MakeConnectionEntry<CorvaneCommon::ScannerSchedulerServer>("IRpcScannerScheduler"),
            MakeConnectionEntry<CorvaneCommon::WebProtectionServer>("IRpcWebProtection"),
            MakeConnectionEntry<CorvaneCommon::PromoServer>("IRpcPromo"),
            MakeConnectionEntry<CorvaneCommon::NotificationCenterServer>("IRpcNotificationCenter"),
            MakeConnectionEntry<CorvaneCommon::FeedbackServer>("IRpcFeedback"),
            MakeConnectionEntry<CorvaneCommon::HalvenetServer>("IRpcHalvenet"),
            MakeConnectionEntry<CorvaneCommon::NoticeServer>("IRpcNotice"),
            MakeConnectionEntry<CorvaneCommon::AvcEngineServer>("IRpcAvcEngine"),
            MakeConnectionEntry<CorvaneCommon::RealTimeProtectionHistoryServer>("IRpcRealTimeProtectionHistory"),
        };
        std::vector<std::string> names;
        for (const CorvaneCommon::ConnectionEntry& entry : entries) names.push_back(entry.interfaceName);
        std::vector<std::string> pinLast(names.begin() + 1, names.end());
        pinLast.push_back(names.front());
        return CorvaneCommon::ConnectionSet(std::move(entries), names, pinLast);
    }();
    return connections;
}

}  // namespace

const std::vector<std::string>& ConnectionOrder() { return Connections().CreationOrder(); }

void CreateConnections() { Connections().Create(); }

void ConnectAll() { Connections().Connect(); }

void DisconnectAll() { Connections().Disconnect(); }

void EndConnectionsForTesting() {
    Connections().RenewForTesting();
    CorvaneCommon::ApplicationServer::RenewForTesting();
}

void SetDisconnectObserverForTesting(std::function<void(const std::string& interfaceName)> observer) {
    Connections().SetDisconnectObserverForTesting(std::move(observer));
}

std::size_t ConnectedCountForTesting() { return Connections().ConnectedCount(); }

std::vector<const void*> CallBacksForTesting() { return Connections().CallBacks(); }

}  // namespace CorvaneDesktop
