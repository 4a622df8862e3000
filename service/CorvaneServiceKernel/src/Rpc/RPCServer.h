#pragma once

#include "CorvaneServiceKernel/PipeName.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "RCF/RcfServer.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/SecurityTransport.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <functional>
#include <string>
#include <utility>

namespace CorvaneServiceKernel {

// One interface of the kernel, served: the interface's server object (`Object`, bound under the interface's name)
// and the remote-call server on the interface's socket, which routes the programs' callback connections to the
// object. `Data` names the interface (`Data::Interface`) and thereby its socket.
//
// Construction does all the work and the server serves from its end until the interface server goes; there is
// no separate start or stop. `prepare` runs on the new object before the server starts serving, so no call
// reaches an object that has not been handed what it serves (the kernel gives it the module set there).
//
// Threads: the remote-call server's threads run the calls on the object and the callback-connection hook;
// the constructor and the destructor run on the thread that builds or tears down the kernel's servers and join
// those threads (the destructor waits for running calls).
template <class Data, class Object>
class RPCServer {
  public:
    typedef std::function<void(Object&)> Prepare;

    // Throws RCF::Exception when the socket cannot be served (the socket folder is not the service's own or
    // others can write it, another server answers on the socket, ...); nothing stays served then.
    explicit RPCServer(const Prepare& prepare = Prepare()) {
        typedef typename Data::Interface Interface;
        const std::wstring pipeName = PipeName<Interface>();
        const boost::shared_ptr<SecurityTransport<RCF::Win32NamedPipeServerTransport>> transport =
            boost::make_shared<SecurityTransport<RCF::Win32NamedPipeServerTransport>>(pipeName);
        server = boost::make_shared<RCF::RcfServer>();
        if (!server->addServerTransport(transport))
            throw RCF::Exception(RCF::RcfError_ServerTransport,
                                 "the transport of \"" + StringHelper::ToNarrow(pipeName, StringHelper::CodePageUtf8) +
                                     "\" cannot be served");
        impl = boost::make_shared<Object>();
        if (prepare) prepare(*impl);
        // The hook only reads `impl`, which does not change while the server runs; the destructor stops the
        // server (and so every hook call) before it lets the object go.
        server->setOnCallbackConnectionCreated(
            [this](RCF::RcfSessionPtr session, RCF::ClientTransportAutoPtr clientTransport) {
                impl->CallbackConnectionCreated(std::move(session), std::move(clientTransport));
            });
        server->template bind<Interface, Detail::MethodGuard<Interface>>(*impl);
        server->start();
    }

    // Stops serving first: the socket goes, no call or callback connection is accepted any more, and the calls
    // that run finish. Only then does the object go, which the binding and the hook reach by plain reference.
    // Stopping leaves the callback connections that the object recorded open, so an object that has something
    // to tell its programs as it goes (the application's `Close`) still reaches them.
    ~RPCServer() {
        try {
            server->stop();
        } catch (const RCF::Exception& e) {
            CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelError,
                        L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
        }
        impl.reset();
        server.reset();
    }

    RPCServer(const RPCServer&) = delete;
    RPCServer& operator=(const RPCServer&) = delete;

    boost::shared_ptr<Object> Impl() const { return impl; }

  private:
    boost::shared_ptr<RCF::RcfServer> server;
    boost::shared_ptr<Object> impl;
};

}  // namespace CorvaneServiceKernel
