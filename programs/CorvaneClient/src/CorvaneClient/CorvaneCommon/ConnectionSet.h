#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace CorvaneCommon {

// One service connection of a program, reached through its process singleton (`Instance` of the connection
// class), by interface name.
struct ConnectionEntry {
    std::string interfaceName;
    void (*create)();
    void (*connect)();
    void (*disconnect)();
    bool (*connected)();
    const void* (*callBack)();
    void (*renewForTesting)();
};

template <class Server>
ConnectionEntry MakeConnectionEntry() {
    return ConnectionEntry{Server::Connection::Interface::getInterfaceName(),
                           [] { Server::Instance(); },
                           [] { Server::Instance()->Connect(); },
                           [] { Server::Instance()->Disconnect(); },
                           [] { return static_cast<bool>(Server::Instance()->Client()); },
                           []() -> const void* { return Server::Instance()->CallBack().get(); },
                           [] { Server::RenewForTesting(); }};
}

// The entries of the given connection classes (`CorvaneCommon::<Name>Server`), in that order.
template <class... Servers>
std::vector<ConnectionEntry> MakeConnectionEntries() {
    return {MakeConnectionEntry<Servers>()...};
}

// The interface names of the given connection classes, in that order.
template <class... Servers>
std::vector<std::string> InterfaceNames() {
    return {Servers::Connection::Interface::getInterfaceName()...};
}

// An order of connections with its first moved to the end: the programs make and connect the PIN code
// connection first and drop it last, as the others' protected calls rely on it.
std::vector<std::string> FirstMovedLast(std::vector<std::string> order);

// The service connections a program makes besides the application connection, and the three orders in which it
// makes them, connects them (each answering a ping stays, a dropped one connects anew) and drops them. The desktop
// and the tray differ only in their tables. For the user-interface thread only.
class ConnectionSet {
  public:
    typedef std::function<void(const std::string& interfaceName)> Observer;

    // The entries in creation order; the other two orders name entries of them. Throws std::logic_error for a
    // name that is not an entry's.
    ConnectionSet(std::vector<ConnectionEntry> entries, std::vector<std::string> connectOrder,
                  std::vector<std::string> disconnectOrder);

    const std::vector<std::string>& CreationOrder() const { return creationOrder_; }
    const std::vector<std::string>& ConnectOrder() const { return connectOrder_; }
    const std::vector<std::string>& DisconnectOrder() const { return disconnectOrder_; }

    void Create() const;
    void Connect() const;
    void Disconnect() const;

    // Told the interface name of each connection Connect or Disconnect reaches, in order; empty to stop.
    void SetConnectObserverForTesting(Observer observer) { connectObserver_ = std::move(observer); }
    void SetDisconnectObserverForTesting(Observer observer) { disconnectObserver_ = std::move(observer); }

    // Shuts every connection object down in the order Disconnect drops them, as the program's end would, and lets
    // the registry forget each: the next use makes it anew, as in a new program (SingletonHelper::RegistryItem).
    // For tests that run several cases in one process.
    void RenewForTesting() const;

    // How many connections hold a stub, and their callback objects in creation order.
    std::size_t ConnectedCount() const;
    std::vector<const void*> CallBacks() const;

  private:
    std::vector<std::size_t> Positions(const std::vector<std::string>& names) const;

    std::vector<ConnectionEntry> entries_;
    std::vector<std::string> creationOrder_;
    std::vector<std::string> connectOrder_;
    std::vector<std::string> disconnectOrder_;
    std::vector<std::size_t> connectPositions_;
    std::vector<std::size_t> disconnectPositions_;
    Observer connectObserver_;
    Observer disconnectObserver_;
};

}  // namespace CorvaneCommon
