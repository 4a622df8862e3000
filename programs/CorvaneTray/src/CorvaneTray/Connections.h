#pragma once

#include "CorvaneCommon/ConnectionSet.h"
#include "CorvaneCommon/ServiceConnections.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneTray {

// The tray's twelve service connections besides the application connection and the scan history's: made at
// start in one order, connected on every Connected in another (the scanner before real-time protection), dropped
// on every Disconnected in a third (the PIN code connection last).
CorvaneCommon::ConnectionSet& Connections();

// The scan-history connection, connected at each use: a live one answers the ping and stays, one the service lost
// (by a restart) is made anew, so its user keeps hearing the service. Empty while the service cannot be reached.
boost::shared_ptr<CorvaneCommon::ScannerHistoryServer::Stub> ScanHistoryClient();

}  // namespace CorvaneTray
