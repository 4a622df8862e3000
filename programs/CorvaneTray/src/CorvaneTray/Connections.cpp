#include "CorvaneTray/Connections.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"

namespace CorvaneTray {

// The tray's connections, in the order it makes them and in the order it connects them (the scanner's before
// real-time protection's). The PIN code connection comes first and goes last: the others' protected calls rely on
// it.
CorvaneCommon::ConnectionSet& Connections() {
    using namespace CorvaneCommon;
    static ConnectionSet connections = [] {
        const std::vector<std::string> connectOrder =
            InterfaceNames<PinCodeServer, ApplicationUpdaterServer, ScannerServer, ScannerHistoryServer,
                           RealTimeProtectionServer, GamingModeServer, WebProtectionServer, EmailProtectionServer,
                           NetworkProtectionServer, PromoServer, NotificationCenterServer, NoticeServer,
                           AvcEngineServer>();
        return ConnectionSet(
            MakeConnectionEntries<PinCodeServer, ApplicationUpdaterServer, RealTimeProtectionServer, ScannerServer,
                                  ScannerHistoryServer, GamingModeServer, WebProtectionServer, EmailProtectionServer,
                                  NetworkProtectionServer, PromoServer, NotificationCenterServer, NoticeServer,
                                  AvcEngineServer>(),
            connectOrder, FirstMovedLast(connectOrder));
    }();
    return connections;
}

boost::shared_ptr<CorvaneCommon::ScannerHistoryServer::Stub> ScanHistoryClient() {
    const auto history = CorvaneCommon::ScannerHistoryServer::Instance();
    history->Connect();
    return history->Client();
}

}  // namespace CorvaneTray
