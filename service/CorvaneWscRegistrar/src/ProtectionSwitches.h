#pragma once

namespace CorvaneWscRegistrar {

// Each makes one remote call into the running service, without identifying itself and without callbacks, and
// returns whether the service took it. A remote-call failure is logged and ends the operation quietly (false); a
// service whose build has no such feature is told apart, in the log and on standard error. The outcome of the
// switch itself is the service's business.

// Real-time protection on: IRpcRealTimeProtection::Enable(true).
bool EnableAp();
// The firewall (network protection) on: IRpcNetworkProtection::Enable(true).
bool EnableFv();
// A definitions update: IRpcDefinitionsUpdater::Start().
bool UpdateAv();

}  // namespace CorvaneWscRegistrar
