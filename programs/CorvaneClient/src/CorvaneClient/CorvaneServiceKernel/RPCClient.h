#pragma once

#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "Logger/Log.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "RCF/ClientStub.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

#include <unistd.h>

namespace CorvaneServiceKernel {

// The names a client connection logs under, made from its interface's name: "IRpcScanner" gives
// "CorvaneServiceKernel::RPCClient<struct CorvaneServiceKernel::RpcScannerData,class
// CorvaneCommon::Detail::ScannerServerCallBackImpl<class CorvaneCommon::Detail::ScannerCallBackImplTag> >::Connect".
// Every callback tag is "<X>CallBackImplTag" but the application's, "ApplicationServerCallBackImplTag".
struct RpcClientNames {
    static std::string Function(const std::string& interfaceName, const char* member) {
        const std::string x = interfaceName.rfind("IRpc", 0) == 0 ? interfaceName.substr(4) : interfaceName;
        const std::string tag = x == "Application" ? "ApplicationServerCallBackImplTag" : x + "CallBackImplTag";
        return "CorvaneServiceKernel::RPCClient<struct CorvaneServiceKernel::Rpc" + x +
               "Data,class CorvaneCommon::Detail::" + x + "ServerCallBackImpl<class CorvaneCommon::Detail::" + tag +
               "> >::" + member;
    }
};

// One client connection to an interface of the service: the client stub that carries the pages' calls, and a
// callback server on the same socket connection that takes the service's events for the callback object. The
// callback object is made once and outlives every reconnection, so subscriptions to its signals stay valid.
//
// Threads: no lock. Connect, IsConnected and Disconnect run on the user-interface thread; Client and CallBack may
// be called from there too, and each caller works on its own copy of the stub pointer. The callback server runs
// its own threads (one per connection); Disconnect stops and joins them, so once it returned no callback of this
// connection runs any more. The owner disconnects before it lets the connection go, as the callback server holds
// the callback object by reference.
template <class Data, class CallBackImpl>
class RPCClient {
  public:
    typedef typename Data::Interface Interface;
    typedef typename Data::Signal Signal;
    typedef typename Interface::RcfClientT Stub;

    RPCClient();
    ~RPCClient();
    RPCClient(const RPCClient&) = delete;
    RPCClient& operator=(const RPCClient&) = delete;

    // Connects when the connection does not answer a ping. Never lets a remote-call error out: it is logged and
    // the connection is left disconnected.
    void Connect();

    // True when there is a stub and the service answers its ping. Changes nothing.
    bool IsConnected() const;

    // Drops the stub, then stops the callback server (joining its threads) and drops it. Throws nothing.
    void Disconnect();

    // The stub, empty while disconnected; callers test it and make no call when it is empty.
    boost::shared_ptr<Stub> Client() const { return client_; }
    boost::shared_ptr<CallBackImpl> CallBack() const { return callBack_; }

    // Lets go of the library's initialisation object (the connection object's shut-down, after Disconnect).
    void ReleaseInit() { rcfInit_.reset(); }

    // A ping on the stub's own connection. The stub would open a new connection for a ping when its old one was
    // closed, and a service that restarted would then answer although it knows neither this program nor its
    // callback channel: a closed connection counts as a failed ping.
    static void Ping(RCF::ClientStub& stub) {
        if (!stub.isConnected())
            throw RCF::Exception(RCF::RcfError_PeerDisconnect, "the service closed the connection", 232);
        stub.ping();
    }

    static std::string FunctionName(const char* member) {
        return RpcClientNames::Function(Interface::getInterfaceName(), member);
    }

  private:
    void StopCallbackServer();

    boost::shared_ptr<RCF::RcfInitDeinit> rcfInit_;
    boost::shared_ptr<RCF::RcfServer> callbackServer_;
    boost::shared_ptr<Stub> client_;
    boost::shared_ptr<CallBackImpl> callBack_;
};

// The members that make and drop the connection are defined apart from the class: binding the callback object
// instantiates the dispatch of every callback, seconds of compiling per interface. Every connection's client is an
// explicit instantiation (extern template in CorvaneCommon/ServiceConnections.h, the one definition in the files the
// build writes from the interface table), so a file that only uses a connection does not compile them again.

template <class Data, class CallBackImpl>
RPCClient<Data, CallBackImpl>::RPCClient()
    : rcfInit_(boost::make_shared<RCF::RcfInitDeinit>()), callBack_(boost::make_shared<CallBackImpl>()) {
    Connect();
}

template <class Data, class CallBackImpl>
RPCClient<Data, CallBackImpl>::~RPCClient() {
    Disconnect();
}

template <class Data, class CallBackImpl>
void RPCClient<Data, CallBackImpl>::Connect() {
    try {
        if (IsConnected()) return;
        boost::shared_ptr<Stub> client = boost::make_shared<Stub>(RCF::Win32NamedPipeEndpoint(PipeName<Interface>()));
        client_ = client;
        // A failed connect throws on our transport, so a stub is never left without a connection here.
        client->getClientStub().connect();
        if (!client->getClientStub().isConnected()) return;
        boost::shared_ptr<RCF::RcfServer> server = boost::make_shared<RCF::RcfServer>(RCF::Win32NamedPipeEndpoint());
        StopCallbackServer();
        callbackServer_ = server;
        const std::uint32_t processId = static_cast<std::uint32_t>(::getpid());
        const std::wstring path = StringHelper::ToWide(ProcessHelper::Process::ExecutablePath().string());
        client->Identify(processId, path);
        server->template bind<Signal>(*callBack_);
        server->start();
        // The connection opened above becomes the service's callback channel; the next call opens a fresh
        // one, which the second Identify names.
        RCF::createCallbackConnection(*client, *server);
        client->Identify(processId, path);
    } catch (const RCF::RemoteException& e) {
        CORVANE_LOG_FUNCTION(CorvaneCommon::LogComponent(), FunctionName("Connect"), Logger::LevelError,
                             L"RCF::RemoteException:" << StringHelper::ToWide(e.getErrorString()));
        Disconnect();
    } catch (const RCF::Exception& e) {
        CORVANE_LOG_FUNCTION(CorvaneCommon::LogComponent(), FunctionName("Connect"), Logger::LevelError,
                             L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
        Disconnect();
    }
}

template <class Data, class CallBackImpl>
bool RPCClient<Data, CallBackImpl>::IsConnected() const {
    const boost::shared_ptr<Stub> client = client_;
    if (!client) return false;
    try {
        Ping(client->getClientStub());
        return true;
    } catch (const RCF::RemoteException& e) {
        CORVANE_LOG_FUNCTION(CorvaneCommon::LogComponent(), FunctionName("IsConnected"), Logger::LevelError,
                             L"RCF::RemoteException:" << StringHelper::ToWide(e.getErrorString()));
    } catch (const RCF::Exception& e) {
        CORVANE_LOG_FUNCTION(CorvaneCommon::LogComponent(), FunctionName("IsConnected"), Logger::LevelError,
                             L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
    }
    return false;
}

template <class Data, class CallBackImpl>
void RPCClient<Data, CallBackImpl>::Disconnect() {
    client_.reset();
    StopCallbackServer();
}

template <class Data, class CallBackImpl>
void RPCClient<Data, CallBackImpl>::StopCallbackServer() {
    const boost::shared_ptr<RCF::RcfServer> server = callbackServer_;
    callbackServer_.reset();
    if (!server) return;
    try {
        server->stop();
    } catch (const RCF::Exception&) {
        // Only when called from one of its own calls, which Disconnect never is.
    }
}

}  // namespace CorvaneServiceKernel
