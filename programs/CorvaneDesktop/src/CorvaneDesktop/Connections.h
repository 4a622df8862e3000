#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktop {

// The 23 connection objects other than the application's, in the order the start-up makes them and ConnectAll
// connects them (the PIN code connection first), by interface name.
const std::vector<std::string>& ConnectionOrder();

// Makes every connection object once, in that order; one made here connects at once.
void CreateConnections();

// Connect on every connection object in that order: a live one answers a ping, a dropped one connects anew.
// Subscribed to the application connection's connected signal.
void ConnectAll();

// Disconnect on every connection object from the second to the last, then the PIN code connection. Subscribed to
// the application connection's disconnected signal. Afterwards every stub of the program is empty.
void DisconnectAll();

// As the program's end: every connection object shut down in DisconnectAll's order, then the application
// connection, each forgotten by the registry so that the next use makes it anew, as in a new program. For tests
// that run several cases in one process: the application connection's shut-down joins its ping worker for good,
// and the next case would otherwise find this case's connections, callback objects and subscriptions.
void EndConnectionsForTesting();

// Told the interface name of each connection DisconnectAll disconnects, in order; empty to stop.
void SetDisconnectObserverForTesting(std::function<void(const std::string& interfaceName)> observer);

// How many of those connections hold a stub, and their callback objects in that order.
std::size_t ConnectedCountForTesting();
std::vector<const void*> CallBacksForTesting();

}  // namespace CorvaneDesktop
