#include "CorvaneTray/Connections.h"

#include "CorvaneCommon/Detail/ApplicationUpdaterServerImpl.h"
#include "CorvaneCommon/Detail/AvcEngineServerImpl.h"
#include "CorvaneCommon/Detail/EmailProtectionServerImpl.h"
#include "CorvaneCommon/Detail/GamingModeServerImpl.h"
#include "CorvaneCommon/Detail/NetworkProtectionServerImpl.h"
#include "CorvaneCommon/Detail/NoticeServerImpl.h"
#include "CorvaneCommon/Detail/NotificationCenterServerImpl.h"
#include "CorvaneCommon/Detail/PinCodeServerImpl.h"
#include "CorvaneCommon/Detail/PromoServerImpl.h"
#include "CorvaneCommon/Detail/RealTimeProtectionServerImpl.h"
#include "CorvaneCommon/Detail/ScannerServerImpl.h"
#include "CorvaneCommon/Detail/WebProtectionServerImpl.h"

namespace CorvaneTray {

CorvaneCommon::ConnectionSet& Connections() {
    using CorvaneCommon::MakeConnectionEntry;
    static CorvaneCommon::ConnectionSet connections(
        {
            MakeConnectionEntry<CorvaneCommon::PinCodeServer>("IRpcPinCode"),
            MakeConnectionEntry<CorvaneCommon::ApplicationUpdaterServer>("IRpcApplicationUpdater"),
            MakeConnectionEntry<CorvaneCommon::RealTimeProtectionServer>("IRpcRealTimeProtection"),
            MakeConnectionEntry<CorvaneCommon::ScannerServer>("IRpcScanner"),
            MakeConnectionEntry<CorvaneCommon::ScannerHistoryServer>("IRpcScannerHistory"),
            MakeConnectionEntry<CorvaneCommon::GamingModeServer>("IRpcGamingMode"),
            MakeConnectionEntry<CorvaneCommon::WebProtectionServer>("IRpcWebProtection"),
            MakeConnectionEntry<CorvaneCommon::EmailProtectionServer>("IRpcEmailProtection"),
            MakeConnectionEntry<CorvaneCommon::NetworkProtectionServer>("IRpcNetworkProtection"),
            MakeConnectionEntry<CorvaneCommon::PromoServer>("IRpcPromo"),
            MakeConnectionEntry<CorvaneCommon::NotificationCenterServer>("IRpcNotificationCenter"),
            MakeConnectionEntry<CorvaneCommon::NoticeServer>("IRpcNotice"),
            MakeConnectionEntry<CorvaneCommon::AvcEngineServer>("IRpcAvcEngine"),
        },
        {"IRpcPinCode", "IRpcApplicationUpdater", "IRpcScanner", "IRpcScannerHistory", "IRpcRealTimeProtection",
         "IRpcGamingMode", "IRpcWebProtection", "IRpcEmailProtection", "IRpcNetworkProtection", "IRpcPromo",
         "IRpcNotificationCenter", "IRpcNotice", "IRpcAvcEngine"},
        {"IRpcApplicationUpdater", "IRpcScanner", "IRpcScannerHistory", "IRpcRealTimeProtection", "IRpcGamingMode",
         "IRpcWebProtection", "IRpcEmailProtection", "IRpcNetworkProtection", "IRpcPromo", "IRpcNotificationCenter",
         "IRpcNotice", "IRpcAvcEngine", "IRpcPinCode"});
    return connections;
}

boost::shared_ptr<CorvaneCommon::ScannerHistoryServer::Stub> ScanHistoryClient() {
    const auto history = CorvaneCommon::ScannerHistoryServer::Instance();
    history->Connect();
    return history->Client();
}

}  // namespace CorvaneTray
