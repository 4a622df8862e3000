#pragma once

#include "CorvaneClient/CorvaneServiceKernel/RPCClient.h"
#include "SingletonHelper/Registry.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneCommon {
namespace Detail {

// What every connection object shares: a process singleton holding the client connection of one interface,
// connected when the object is made and by ConnectAll, disconnected by DisconnectAll and at exit.
//
// Threads: made, used and shut down on the user-interface thread (the program's main thread); the callback server
// of its connection runs threads of its own, which Disconnect and Shutdown stop and join.
template <class Derived, class Data, class CallBackImpl>
class ServerImplBase : public SingletonHelper::RegistryItem<Derived> {
  public:
    typedef CorvaneServiceKernel::RPCClient<Data, CallBackImpl> Connection;
    typedef typename Connection::Stub Stub;

    boost::shared_ptr<Stub> Client() const { return connection_.Client(); }
    boost::shared_ptr<CallBackImpl> CallBack() const { return connection_.CallBack(); }
    void Connect() { connection_.Connect(); }
    bool IsConnected() const { return connection_.IsConnected(); }
    void Disconnect() { connection_.Disconnect(); }

    // Callbacks that arrive from now on are dropped, then the connection goes and the library's
    // initialisation object is let go.
    void Shutdown() override {
        connection_.CallBack()->ClearGuiLoop();
        connection_.Disconnect();
        connection_.ReleaseInit();
    }

  protected:
    ServerImplBase() = default;
    ~ServerImplBase() override = default;

    Connection connection_;
};

}  // namespace Detail
}  // namespace CorvaneCommon
