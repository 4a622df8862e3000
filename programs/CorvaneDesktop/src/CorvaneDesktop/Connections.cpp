/*
 * Forwards the free functions declared in the header to one shared set of connections, which is
 * built by whichever of them is called first. Asking for the order therefore makes the set but no
 * connection object. The application's own connection stays outside the set and is touched here
 * only by the teardown for tests.
 */
#include "CorvaneDesktop/Connections.h"

#include "CorvaneClient/CorvaneCommon/ConnectionSet.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"

#include <utility>

namespace CorvaneDesktop {
namespace {

// The desktop's connections besides the application's, in the order it makes and connects them. The PIN code
// connection comes first and goes last: the others' protected calls rely on it.
CorvaneCommon::ConnectionSet& Connections() {
    using namespace CorvaneCommon;
    // The lambda runs once, on the first call, and the language makes that initialisation
    // thread-safe.
    static ConnectionSet connections = [] {
        std::vector<ConnectionEntry> entries = MakeConnectionEntries<
            PinCodeServer, ApplicationUpdaterServer, DefinitionsUpdaterServer, DefinitionsUpdaterSchedulerServer,
            EmailProtectionServer, GamingModeServer, IgnoreListServer, IncompatiblesServer, NetworkProtectionServer,
            QuarantineServer, RealTimeProtectionServer, ResetServer, ScannerServer, ScannerHistoryServer,
            ScannerSchedulerServer, WebProtectionServer, PromoServer, NotificationCenterServer, FeedbackServer,
            HalvenetServer, NoticeServer, AvcEngineServer, RealTimeProtectionHistoryServer>();
        // The names are copied out before the entries are moved into the set, as the moved-from
        // vector can no longer be relied on for them.
        std::vector<std::string> order;
        for (const ConnectionEntry& entry : entries) order.push_back(entry.interfaceName);
        // The third argument is the order of disconnecting: for A, B, C it is B, C, A.
        return ConnectionSet(std::move(entries), order, FirstMovedLast(order));
    }();
    return connections;
}

}  // namespace

const std::vector<std::string>& ConnectionOrder() { return Connections().CreationOrder(); }

void CreateConnections() { Connections().Create(); }

void ConnectAll() { Connections().Connect(); }

void DisconnectAll() { Connections().Disconnect(); }

void EndConnectionsForTesting() {
    // The set is renewed while the application connection still exists; that one goes last.
    Connections().RenewForTesting();
    CorvaneCommon::ApplicationServer::RenewForTesting();
}

void SetDisconnectObserverForTesting(std::function<void(const std::string& interfaceName)> observer) {
    Connections().SetDisconnectObserverForTesting(std::move(observer));
}

std::size_t ConnectedCountForTesting() { return Connections().ConnectedCount(); }

std::vector<const void*> CallBacksForTesting() { return Connections().CallBacks(); }

}  // namespace CorvaneDesktop
