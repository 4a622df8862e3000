#pragma once

#include "CorvaneServiceKernel/RemoteInterfaces.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneServiceKernel {

class Modules;
template <class Data, class Object>
class RPCServer;

#define CORVANE_RPC_HANDLES_DECLARE(Name, member, attach, creator) \
    struct Rpc##Name##Data;                                        \
    class Rpc##Name;
CORVANE_REMOTE_INTERFACES(CORVANE_RPC_HANDLES_DECLARE)
#undef CORVANE_RPC_HANDLES_DECLARE

// The kernel's 25 interface servers. Constructing the set brings the interfaces up one by one, in a fixed order
// that ends with the application interface: a program that reaches it finds every other interface served.
// Destroying it takes the application interface down first (its server object tells the connected programs
// that the service closes) and the PIN code interface last. Each server object gets the module set before its
// interface is served.
//
// Threads: built and destroyed on the thread that builds or tears down the kernel's remote-call servers. The
// members are set by the constructor and cleared by the destructor only, so the kernel reads them without a
// lock while the set exists.
class RpcHandles {
  public:
    // An empty module set is a missing one: every interface is still served, each answering as for a missing
    // module. Throws what the start of a server throws (RCF::Exception); the servers already made are taken
    // down again first.
    explicit RpcHandles(boost::shared_ptr<Modules> modules);
    ~RpcHandles();

    RpcHandles(const RpcHandles&) = delete;
    RpcHandles& operator=(const RpcHandles&) = delete;

    // One member per row of the interface table, `<x>Rpc`, in row order.
#define CORVANE_RPC_HANDLES_MEMBER(Name, member, attach, creator) \
    boost::shared_ptr<RPCServer<Rpc##Name##Data, Rpc##Name>> member;
    CORVANE_REMOTE_INTERFACES(CORVANE_RPC_HANDLES_MEMBER)
#undef CORVANE_RPC_HANDLES_MEMBER
    boost::shared_ptr<Modules> modules;

  private:
    // Serve<Name>() makes the interface's server and logs it; Stop<Name>() takes it down (RpcHandles.cpp).
#define CORVANE_RPC_HANDLES_STEPS(Name, member, attach, creator) \
    void Serve##Name();                                          \
    void Stop##Name();
    CORVANE_REMOTE_INTERFACES(CORVANE_RPC_HANDLES_STEPS)
#undef CORVANE_RPC_HANDLES_STEPS
};

}  // namespace CorvaneServiceKernel
