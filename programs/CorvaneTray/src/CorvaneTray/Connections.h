#pragma once

#include "CorvaneClient/CorvaneCommon/ConnectionSet.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneTray {

// The tray's thirteen service connections besides the application connection: made at start in one order,
// connected on every Connected in another (the scanner and its history before real-time protection), dropped on
// every Disconnected in a third (the PIN code connection last). The scan history's is among them for the judgement
// of the protection state, which counts the threats every report of the user's still holds.
CorvaneCommon::ConnectionSet& Connections();

// The scan-history connection, connected again at each use besides the set's Connected: a live one answers the
// ping and stays, one the service lost (by a restart) is made anew, so its user keeps hearing the service. Empty
// while the service cannot be reached.
boost::shared_ptr<CorvaneCommon::ScannerHistoryServer::Stub> ScanHistoryClient();

}  // namespace CorvaneTray
